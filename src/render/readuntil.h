#ifndef READUNTIL_H
#define READUNTIL_H

#include <QString>

#include <memory>

class MappingRawData;

// The start of a recording, read only as far as a picture at one time
// needs: up to the first frame after that time, once a frame at or before
// it was read. The map shows the latest frame at or before a time, so a
// recording whose times rise gives the frame a whole read gives; frames
// whose times fall back are taken into account as far as they were read,
// and what comes after is not looked at: a later frame, a content problem or
// a syntax error there does not change the picture. Anything that would
// make the two reads differ in what was read (a problem in the file or its
// content, a time before the first frame's, the end of the file) gives no
// model: the caller reads the whole file, which says what is wrong as it
// always does.
class ReadUntil
{
public:
    static std::unique_ptr<MappingRawData> time(const QString &fileName, double time);
};

#endif
