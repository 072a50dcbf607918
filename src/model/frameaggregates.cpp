#include "frameaggregates.h"

#include "agent.h"
#include "emotion.h"
#include "frame.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Per frame, what is known before the number of emotions is: one entry per
// emotion seen so far.
struct FrameSums
{
    std::vector<int> strongest;
    std::vector<int> holders;
    std::vector<int> counts;
    std::vector<double> sums;

    void grow(std::size_t size)
    {
        if (size <= holders.size())
            return;
        strongest.resize(size, 0);
        holders.resize(size, 0);
        counts.resize(size, 0);
        sums.resize(size, 0.0);
    }
};

} // namespace

FrameAggregates::FrameAggregates(const QList<Frame *> &frames)
{
    // The loader shares each name's text between entries, so a name is
    // found by the address of its text first; a hash of the text itself is
    // the fallback for texts not shared.
    QHash<const QChar *, int> byAddress;
    QHash<QString, int> byName;
    const QChar *lastAddress = nullptr;
    int lastIndex = -1;
    const auto emotionIndex = [&](const QString &name) {
        const QChar *address = name.constData();
        if (lastIndex >= 0 && address == lastAddress)
            return lastIndex;
        auto found = byAddress.constFind(address);
        int index;
        if (found != byAddress.constEnd()) {
            index = *found;
        } else {
            auto named = byName.constFind(name);
            if (named == byName.constEnd()) {
                named = byName.insert(name, int(names.size()));
                names.append(name);
            }
            index = *named;
            byAddress.insert(address, index);
        }
        lastAddress = address;
        lastIndex = index;
        return index;
    };

    std::vector<FrameSums> perFrame(std::size_t(frames.size()));
    agentCounts.reserve(std::size_t(frames.size()));
    noneCounts.reserve(std::size_t(frames.size()));
    for (qsizetype f = 0; f < frames.size(); ++f) {
        FrameSums &frameSums = perFrame[std::size_t(f)];
        int none = 0;
        const QList<Agent *> &agents = frames.at(f)->getAgents();
        for (const Agent *agent : agents) {
            // The strongest as the map takes it: the highest intensity, the
            // earliest on a tie.
            const Emotion *strongest = nullptr;
            int strongestIndex = -1;
            for (const Emotion *emotion : agent->getEmotions()) {
                const int index = emotionIndex(emotion->getName());
                frameSums.grow(std::size_t(index) + 1);
                const double intensity = emotion->getIntensity();
                ++frameSums.holders[std::size_t(index)];
                if (!std::isnan(intensity)) {
                    frameSums.sums[std::size_t(index)] += intensity;
                    ++frameSums.counts[std::size_t(index)];
                }
                if (!strongest || intensity > strongest->getIntensity()) {
                    strongest = emotion;
                    strongestIndex = index;
                }
            }
            if (strongest)
                ++frameSums.strongest[std::size_t(strongestIndex)];
            else
                ++none;
        }
        agentCounts.push_back(int(agents.size()));
        noneCounts.push_back(none);
    }

    const std::size_t emotionCount = std::size_t(names.size());
    const std::size_t cells = std::size_t(frames.size()) * emotionCount;
    strongestCounts.assign(cells, 0);
    holderCounts.assign(cells, 0);
    counts.assign(cells, 0);
    sums.assign(cells, 0.0);
    for (std::size_t f = 0; f < perFrame.size(); ++f) {
        const FrameSums &frameSums = perFrame[f];
        const std::size_t base = f * emotionCount;
        std::copy(frameSums.strongest.begin(), frameSums.strongest.end(),
                  strongestCounts.begin() + std::ptrdiff_t(base));
        std::copy(frameSums.holders.begin(), frameSums.holders.end(),
                  holderCounts.begin() + std::ptrdiff_t(base));
        std::copy(frameSums.counts.begin(), frameSums.counts.end(),
                  counts.begin() + std::ptrdiff_t(base));
        std::copy(frameSums.sums.begin(), frameSums.sums.end(),
                  sums.begin() + std::ptrdiff_t(base));
    }
}

double FrameAggregates::mean(qsizetype frame, qsizetype emotion) const
{
    const std::size_t index = at(frame, emotion);
    return counts[index] > 0 ? sums[index] / counts[index]
                             : std::numeric_limits<double>::quiet_NaN();
}
