/*
 * Works in two passes: the first reads the recording, numbers emotion names as they turn up and
 * adds up sums and counts per frame; the second turns these into rows with one entry per emotion.
 * The constructor does all of it, so the accessors only hand out finished lists.
 */
#include "frameaggregates.h"

#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "mappingrawdata.h"

#include <QHash>

#include <cmath>

FrameAggregates::FrameAggregates(const MappingRawData &data)
{
    QHash<QString, int> indexOf;
    const auto emotionIndex = [&](const QString &name) {
        const auto found = indexOf.constFind(name);
        if (found != indexOf.constEnd())
            return *found;
        const int index = int(names.size());
        indexOf.insert(name, index);
        names.append(name);
        return index;
    };

    // Sums per frame first: the number of emotions is known only at the end.
    struct Sums
    {
        int agents = 0;
        QList<int> strongest;
        QList<double> sums;
        QList<int> counts;
    };
    QList<Sums> frames;
    frames.reserve(data.getFrames().size());
    for (const Frame *frame : data.getFrames()) {
        Sums sums;
        sums.agents = int(frame->getAgents().size());
        for (const Agent *agent : frame->getAgents()) {
            for (const Emotion *emotion : agent->getEmotions()) {
                const int index = emotionIndex(emotion->getName());
                // The lists grow only when an emotion turns up, so those of an early frame may be
                // shorter than those of a later one.
                if (index >= sums.sums.size()) {
                    sums.sums.resize(index + 1, 0.0);
                    sums.counts.resize(index + 1, 0);
                }
                // Intensities of 0.2, not a number and 0.6 give a sum of 0.8 over a count of 2, so
                // a mean of 0.4. Added in, the middle one would spoil the whole sum.
                if (!std::isnan(emotion->getIntensity())) {
                    sums.sums[index] += emotion->getIntensity();
                    ++sums.counts[index];
                }
            }
            if (const Emotion *strongest = agent->getDominantEmotion()) {
                const int index = indexOf.value(strongest->getName());
                if (index >= sums.strongest.size())
                    sums.strongest.resize(index + 1, 0);
                ++sums.strongest[index];
            }
        }
        frames.append(std::move(sums));
    }

    const qsizetype emotionCount = names.size();
    frameRows.reserve(frames.size());
    for (const Sums &sums : std::as_const(frames)) {
        Row row;
        row.agents = sums.agents;
        row.strongest = sums.strongest;
        // Makes room for emotions this frame never met: if it knew two and the recording has
        // three, the third gets 0 here and stays not a number in the means.
        row.strongest.resize(emotionCount, 0);
        row.means.resize(emotionCount, std::nan(""));
        for (qsizetype i = 0; i < sums.counts.size(); ++i) {
            if (sums.counts.at(i) > 0)
                row.means[i] = sums.sums.at(i) / sums.counts.at(i);
        }
        frameRows.append(std::move(row));
    }
}
