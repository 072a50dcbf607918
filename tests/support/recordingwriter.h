#ifndef RECORDINGWRITER_H
#define RECORDINGWRITER_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// Recordings as the tests write them: the document around any content, and
// whole recordings made from a few parameters.
class RecordingWriter
{
public:
    // The XML declaration and the root element of version 1.0 around the
    // given content, one line each.
    static QByteArray document(const QByteArray &content);

    // A clean recording of frames × agents (frame times 0, 1, 2, …), each
    // agent with three emotions, a goal and a belief, so that its size grows
    // exactly with the two numbers; background is the bg element's text
    // (none when null).
    static QByteArray grid(int frames, int agents, const QByteArray &background = QByteArray());

    // A recording written in one line per frame:
    //   "0.5: a happy=0.2 +find_food ~lake_is_near | b fear=1"
    // is the frame at time 0.5 with agent "a" (emotion happy 0.2, goal
    // "find food", belief "lake is near") and agent "b". Underscores in goals
    // and beliefs are spaces. Extra emotion colours come as "name=r,g,b".
    static QByteArray fromFrameLines(const QStringList &frames, const QStringList &colors = {});

    // A recording on one line without an XML declaration, written in pieces
    // by generated and hostile recordings: the root, the area of the given
    // corners (the inside of lower_left and upper_right) with extra elements
    // at its end, and the opening of a frame set in seconds; the frames go
    // between this and compactEnd().
    static QString compactStart(const QString &lowerLeft, const QString &upperRight,
                                const QString &extra = QString());
    static QString compactEnd();
    // One frame in the compact form: agents a0, a1, … each happy at 0.5.
    static QByteArray compactFrame(double time, int agents);
    // Frames at times first, first + 1, … in the compact form.
    static QByteArray compactFrames(int first, int count, int agents = 3);
    // The start of a recording that a simulation is still writing: the
    // compact start over the area from (0, 0) to (100, 100), with no frames.
    static QByteArray growingStart();
};

#endif
