#ifndef FRAMETIMEINDEX_H
#define FRAMETIMEINDEX_H

#include <QVector>

#include <vector>

// The frames of one run sorted by time, so that the frame on screen at a
// time is found in a number of steps that grows with the logarithm of the
// frames, whatever the order of the times in the file.
class FrameTimeIndex
{
public:
    FrameTimeIndex() = default;
    // Times given in file order.
    explicit FrameTimeIndex(const QVector<double> &frameTimes);

    // The frame on screen at a time: the latest frame at or before it, the
    // later in file order of two at the same time; before the first time (or
    // at a time that is not a number) the frame shown at that first time. A
    // run without finite times shows its first frame; an empty run none (-1).
    int frameAt(double time) const;

private:
    struct Entry
    {
        double time;
        int frame;
    };

    // The finite times, rising; equal times in file order.
    std::vector<Entry> sorted;
    int frames = 0;
};

#endif
