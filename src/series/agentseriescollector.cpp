/*
 * Walks a recording's frames once, feeding one agent's emotions, goals or beliefs to a
 * SeriesCollector, and hands the points back as plot series. The count of gathered frames survives
 * between calls, so a later call resumes where the last one stopped. Bare names serve as keys
 * until the end, when colours or levels are looked up.
 */
#include "agentseriescollector.h"

#include "agent.h"
#include "emotion.h"
#include "frame.h"

AgentSeriesCollector::AgentSeriesCollector(SeriesOperations::Kind kind, int number,
                                           const QString &agentId, const EmotionPalette &palette,
                                           int firstLevel)
    : kind(kind), number(number), agentId(agentId), palette(palette), nextLevel(firstLevel)
{
}

QList<PlotSeries> AgentSeriesCollector::collect(const QList<Frame *> &frames, qsizetype end,
                                                QList<PlotLevel> *levels)
{
    for (; gathered < end && gathered < frames.size(); ++gathered) {
        const Frame *frame = frames.at(gathered);
        collector.beginFrame(frame->getTime());
        // A frame without the agent still gets its beginFrame and endFrame, so the collector
        // learns of the gap.
        if (const Agent *agent = frame->agentNumbered(number)) {
            if (kind == SeriesOperations::Kind::Emotions) {
                for (const Emotion *emotion : agent->getEmotions())
                    collector.add(emotion->getName(), emotion->getIntensity());
            } else {
                const QStringList &texts =
                    kind == SeriesOperations::Kind::Goals ? agent->getGoals() : agent->getBeliefs();
                for (const QString &text : texts) {
                    // Each description keeps one level for the whole plot.
                    auto found = levelOf.constFind(text);
                    if (found == levelOf.constEnd())
                        found = levelOf.insert(text, SeriesOperations::level(nextLevel++));
                    collector.add(text, found.value());
                }
            }
        }
        collector.endFrame();
    }
    QList<PlotSeries> series = collector.takePoints();
    for (PlotSeries &one : series) {
        if (kind == SeriesOperations::Kind::Emotions)
            one.color = palette.color(one.name);
        else if (levels)
            levels->append(PlotLevel{levelOf.value(one.name), one.name});
        // Replaces the bare name last, as the colour and level lookups above need it.
        one.name = SeriesOperations::legendName(one.name, agentId);
    }
    return series;
}

void AgentSeriesCollector::setNextLevel(int level)
{
    // Never goes back: with nextLevel at 5, a call with 3 leaves 5, so levels already given out
    // are not given again.
    nextLevel = std::max(nextLevel, level);
}
