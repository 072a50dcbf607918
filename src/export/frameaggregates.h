#ifndef FRAMEAGGREGATES_H
#define FRAMEAGGREGATES_H

#include <QList>
#include <QStringList>

class MappingRawData;

// What each frame of a recording holds over all its agents, per emotion:
// how many agents have it as their strongest, and its mean intensity over
// the agents that have it. Emotions come in the order of their first
// appearance in the file; intensities that are not a number are left out
// of the means.
class FrameAggregates
{
public:
    struct Row
    {
        int agents = 0;
        // One per emotion, in emotions() order.
        QList<int> strongest;
        // Not a number where no agent of the frame has that emotion.
        QList<double> means;
    };

    explicit FrameAggregates(const MappingRawData &data);

    const QStringList &emotions() const { return names; }
    // One per frame, in file order.
    const QList<Row> &rows() const { return frameRows; }

private:
    QStringList names;
    QList<Row> frameRows;
};

#endif
