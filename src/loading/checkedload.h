#ifndef CHECKEDLOAD_H
#define CHECKEDLOAD_H

#include "recordingloader.h"

#include <QString>
#include <QStringList>

// A recording loaded as the renderer and the Python module load it: the
// window's own load on the calling thread, where anything that keeps the
// recording from being opened whole is a problem. The problems are the lines
// orvelle-render --check prints, each naming the file: why the file cannot
// be read, that it is still being written, its parse error (joined on one
// line) or each of its content problems.
class CheckedLoad
{
public:
    enum class Unclosed
    {
        // A file whose root element has not closed is a problem.
        Refuse,
        // Its complete frames are loaded instead, as a model of their own.
        CompleteFrames,
    };

    static CheckedLoad of(const QString &fileName, Unclosed unclosed = Unclosed::Refuse);

    // Without a model whenever there are problems.
    LoadResult result;
    QStringList problems;
    // The model holds the complete frames of a file still being written;
    // result.frameOffsets then is empty.
    bool partial = false;

private:
    void refuse(const QString &line);
    // Reads what was written so far of a file whose root has not closed;
    // false when it turns out to be otherwise.
    bool loadCompleteFrames(const QString &fileName);
};

#endif
