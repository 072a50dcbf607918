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
    // One emotion present in one frame. Only those are kept: a recording
    // whose frames each hold different names must not cost frames times
    // names.
    struct Cell
    {
        int emotion = 0;
        int strongest = 0;
        int holders = 0;
        int count = 0;
        double sum = 0;
    };
    // The counts whole, as an index keeps them: per frame its agents and
    // those without emotion, and its cells, ordered by emotion, from
    // cellStart[frame] up to cellStart[frame + 1].
    struct Parts
    {
        QStringList names;
        std::vector<int> agentCounts;
        std::vector<int> noneCounts;
        std::vector<std::size_t> cellStart{0};
        std::vector<Cell> cells;
    };

    FrameAggregates() = default;
    explicit FrameAggregates(const QList<Frame *> &frames);
    // Counts read back; parts that do not fit together (lengths, cells out
    // of order or naming an emotion past the names) give none.
    explicit FrameAggregates(Parts parts);

    Parts parts() const;

    const QStringList &emotions() const { return names; }
    qsizetype frameCount() const { return agentCounts.size(); }

    int agents(qsizetype frame) const { return agentCounts[std::size_t(frame)]; }
    // Agents of the frame without any emotion.
    int withoutEmotion(qsizetype frame) const { return noneCounts[std::size_t(frame)]; }
    int strongest(qsizetype frame, qsizetype emotion) const;
    // Agents that list the emotion, whatever its intensity.
    int holders(qsizetype frame, qsizetype emotion) const;
    // Intensities of the emotion that are a number, and their sum.
    int count(qsizetype frame, qsizetype emotion) const;
    double sum(qsizetype frame, qsizetype emotion) const;
    // Not a number where no intensity of the emotion in the frame is one.
    double mean(qsizetype frame, qsizetype emotion) const;

private:
    // Null when the emotion is absent from the frame.
    const Cell *find(qsizetype frame, qsizetype emotion) const;
    // A field of the emotion's cell in the frame; zero where it is absent.
    template <typename T> T field(qsizetype frame, qsizetype emotion, T Cell::*member) const
    {
        const Cell *cell = find(frame, emotion);
        return cell ? cell->*member : T();
    }

    QStringList names;
    std::vector<int> agentCounts;
    std::vector<int> noneCounts;
    // The frame's cells, by emotion, start at cellStart[frame].
    std::vector<Cell> cells;
    std::vector<std::size_t> cellStart;
};

#endif
