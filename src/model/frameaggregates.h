#ifndef FRAMEAGGREGATES_H
#define FRAMEAGGREGATES_H

#include <QList>
#include <QStringList>

#include <vector>

class Frame;

// What each frame of a recording holds over all its agents, counted in one
// pass so that the plots and tables of the whole population need not walk
// every agent again: the agents present, and per emotion how many agents
// have it as their strongest (the one the map colours them by), how many
// have it at all, and the sum and count of its intensities that are a
// number. Emotions come in the order of their first appearance.
class FrameAggregates
{
public:
    FrameAggregates() = default;
    explicit FrameAggregates(const QList<Frame *> &frames);

    const QStringList &emotions() const { return names; }
    qsizetype frameCount() const { return agentCounts.size(); }

    int agents(qsizetype frame) const { return agentCounts[frame]; }
    // Agents of the frame without any emotion.
    int withoutEmotion(qsizetype frame) const { return noneCounts[frame]; }
    int strongest(qsizetype frame, qsizetype emotion) const
    {
        return strongestCounts[at(frame, emotion)];
    }
    // Agents that list the emotion, whatever its intensity.
    int holders(qsizetype frame, qsizetype emotion) const
    {
        return holderCounts[at(frame, emotion)];
    }
    // Intensities of the emotion that are a number, and their sum.
    int count(qsizetype frame, qsizetype emotion) const { return counts[at(frame, emotion)]; }
    double sum(qsizetype frame, qsizetype emotion) const { return sums[at(frame, emotion)]; }
    // Not a number where no intensity of the emotion in the frame is one.
    double mean(qsizetype frame, qsizetype emotion) const;

private:
    std::size_t at(qsizetype frame, qsizetype emotion) const
    {
        return std::size_t(frame) * std::size_t(names.size()) + std::size_t(emotion);
    }

    QStringList names;
    std::vector<int> agentCounts;
    std::vector<int> noneCounts;
    // Frame after frame, one per emotion each.
    std::vector<int> strongestCounts;
    std::vector<int> holderCounts;
    std::vector<int> counts;
    std::vector<double> sums;
};

#endif
