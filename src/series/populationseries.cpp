/*
 * Builds series of emotion shares and averages over time, for all agents or for a group. Shares
 * over all agents read the counts of a FrameAggregates, while the group variants go through
 * walkGroup, which sums one frame at a time and hands the sums to a callback that appends a point
 * to each series. Calls over the whole recording take names and colours from its own aggregates
 * and palette; those that start at a later frame count afresh from there and build a palette from
 * the names found.
 */
#include "populationseries.h"

#include "agent.h"
#include "agentgroup.h"
#include "emotion.h"
#include "frame.h"
#include "frameaggregates.h"
#include "groupexpression.h"
#include "mappingrawdata.h"

#include <QCoreApplication>
#include <QHash>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// One empty series per emotion, then "none" when asked for, each to get
// one point per frame.
QList<PlotSeries> emptySeries(const QStringList &names, const EmotionPalette &palette,
                              qsizetype frames, bool withNone, const QString &groupName)
{
    QList<PlotSeries> series;
    series.reserve(names.size() + 1);
    for (const QString &name : names)
        series.append(
            PlotSeries{PopulationSeries::seriesName(name, groupName), palette.color(name), {}, {}});
    // Must come last: callers reach this series at the index equal to the number of emotions.
    if (withNone)
        series.append(
            PlotSeries{PopulationSeries::seriesName(PopulationSeries::noneName(), groupName),
                       PopulationSeries::noneColor(),
                       {},
                       {}});
    for (PlotSeries &one : series) {
        one.times.reserve(frames);
        one.values.reserve(frames);
    }
    return series;
}

// The group's sums of one frame, per emotion of the recording.
struct GroupFrame
{
    // Each agent of the group adds one either to none or to a single entry of strongest, so those
    // together add up to this number and the shares to 1.
    int agents = 0;
    int none = 0;
    std::vector<int> strongest;
    // How many intensities went into the sum at the same index. This can be less than agents, as
    // not every agent has each emotion.
    std::vector<int> counts;
    std::vector<double> sums;
};

// Whether an agent is one of a group's, asked once per agent number for a
// group of ids: an agent keeps its id, and so its membership, in every frame.
class Membership
{
public:
    explicit Membership(const AgentGroup &group) : group(group) {}

    bool operator()(const Agent &agent)
    {
        const int number = agent.getNumber();
        // An expression is asked again for each agent in each frame, because its answer may change
        // over time. A negative number cannot index the cache, so it is asked directly too.
        if (group.isExpression() || number < 0)
            return group.contains(agent);
        // Grows to the highest number met: number 7 on an empty cache makes eight entries, and 0
        // to 6 stay Unknown until they are asked for.
        if (std::size_t(number) >= known.size())
            known.resize(std::size_t(number) + 1, Unknown);
        signed char &answer = known[std::size_t(number)];
        if (answer == Unknown)
            answer = group.contains(agent) ? 1 : 0;
        return answer == 1;
    }

private:
    // An entry has three states: -1 not asked yet, 0 not a member, 1 a member.
    static constexpr signed char Unknown = -1;
    // Held by reference, so the group must outlive this object.
    const AgentGroup &group;
    std::vector<signed char> known;
};

// Walks the frames and hands each frame's sums over the group's agents to
// take(frameIndex, sums).
template <typename Take>
void walkGroup(const MappingRawData &data, const AgentGroup &group, const QStringList &names,
               qsizetype first, Take take)
{
    // Made once for the whole walk, so that an answer found in one frame serves the later ones.
    Membership isMember(group);
    // From a name to its place in names, which is also the index into the sums and into the
    // caller's series.
    QHash<QString, int> indexOf;
    for (qsizetype i = 0; i < names.size(); ++i)
        indexOf.insert(names.at(i), int(i));
    // One object serves all frames: assign() below resets the vectors while keeping their memory.
    // A take must therefore copy out what it needs before it returns.
    GroupFrame sums;
    const QList<Frame *> &frames = data.getFrames();
    for (qsizetype f = first; f < frames.size(); ++f) {
        sums.agents = 0;
        sums.none = 0;
        sums.strongest.assign(std::size_t(names.size()), 0);
        sums.counts.assign(std::size_t(names.size()), 0);
        sums.sums.assign(std::size_t(names.size()), 0.0);
        for (const Agent *agent : frames.at(f)->getAgents()) {
            if (!isMember(*agent))
                continue;
            ++sums.agents;
            const Emotion *strongest = nullptr;
            for (const Emotion *emotion : agent->getEmotions()) {
                const double intensity = emotion->getIntensity();
                // A single NaN would turn the whole sum, and with it the mean, into NaN.
                if (!std::isnan(intensity)) {
                    const std::size_t index = std::size_t(indexOf.value(emotion->getName()));
                    sums.sums[index] += intensity;
                    ++sums.counts[index];
                }
                // Only a greater intensity replaces the one held, so on a tie the emotion listed
                // first wins: 0.4, 0.7, 0.7 picks the second.
                if (!strongest || intensity > strongest->getIntensity())
                    strongest = emotion;
            }
            if (strongest)
                ++sums.strongest[std::size_t(indexOf.value(strongest->getName()))];
            else
                ++sums.none;
        }
        // f counts from the start of the recording, not from first, so the callback can look up
        // the frame with it directly.
        take(f, sums);
    }
}

void addPoint(PlotSeries &series, double time, double value)
{
    series.times.append(time);
    series.values.append(value);
}

// The shares of the frames SUMS counted, the first of them frame FIRST.
QList<PlotSeries> sharesOf(const MappingRawData &data, const FrameAggregates &sums,
                           const EmotionPalette &palette, qsizetype first)
{
    QList<PlotSeries> series =
        emptySeries(sums.emotions(), palette, sums.frameCount(), true, QString());
    const qsizetype emotions = sums.emotions().size();
    const QList<Frame *> &frames = data.getFrames();
    for (qsizetype f = 0; f < sums.frameCount(); ++f) {
        // Here f counts within sums, so the recording's frame is first + f: with first at 100,
        // point 0 gets the time of frame 100.
        const double time = frames.at(first + f)->getTime();
        const int agents = sums.agents(f);
        // 3 of 12 agents give 0.25; without the cast the integer division would give 0. A frame
        // without agents gives 0 and so stays a point on the line, unlike in groupSharesOf.
        const auto share = [agents](int count) {
            return agents > 0 ? double(count) / agents : 0.0;
        };
        for (qsizetype e = 0; e < emotions; ++e)
            addPoint(series[e], time, share(sums.strongest(f, e)));
        addPoint(series[emotions], time, share(sums.withoutEmotion(f)));
    }
    return series;
}

QList<PlotSeries> groupSharesOf(const MappingRawData &data, const AgentGroup &group,
                                const QString &groupName, qsizetype first, const QStringList &names,
                                const EmotionPalette &palette)
{
    const QList<Frame *> &frames = data.getFrames();
    QList<PlotSeries> series = emptySeries(names, palette, frames.size() - first, true, groupName);
    // The last series is the one for "none", so the emotions are one fewer.
    const qsizetype emotions = series.size() - 1;
    walkGroup(data, group, names, first, [&](qsizetype f, const GroupFrame &sums) {
        const double time = frames.at(f)->getTime();
        // A group may be absent from a frame that has other agents, so no members means a break
        // here and not a share of 0.
        const auto share = [&sums](int count) {
            return sums.agents > 0 ? double(count) / sums.agents : notANumber;
        };
        for (qsizetype e = 0; e < emotions; ++e)
            addPoint(series[e], time, share(sums.strongest[std::size_t(e)]));
        addPoint(series[emotions], time, share(sums.none));
    });
    return series;
}

QList<PlotSeries> groupAverageOf(const MappingRawData &data, const AgentGroup &group,
                                 const QString &groupName, qsizetype first,
                                 const QStringList &names, const EmotionPalette &palette)
{
    const QList<Frame *> &frames = data.getFrames();
    QList<PlotSeries> series = emptySeries(names, palette, frames.size() - first, false, groupName);
    walkGroup(data, group, names, first, [&](qsizetype f, const GroupFrame &sums) {
        const double time = frames.at(f)->getTime();
        // Without a "none" series, the series match the names one to one, and e indexes the sums
        // as well.
        for (qsizetype e = 0; e < series.size(); ++e) {
            // Divides by the agents that have the emotion, not by the group's size: 0.2 and 0.6 in
            // a group of three average 0.4.
            const int count = sums.counts[std::size_t(e)];
            addPoint(series[e], time, count > 0 ? sums.sums[std::size_t(e)] / count : notANumber);
        }
    });
    return series;
}

// What the frames from first on hold, counted afresh: a growing model's
// own counts would be worked out again over every frame.
FrameAggregates countFrom(const MappingRawData &data, qsizetype first)
{
    // Copies only the pointers; the frames themselves stay with the recording.
    const QList<Frame *> &frames = data.getFrames();
    return FrameAggregates(frames.mid(first, frames.size() - first));
}

} // namespace

QList<PlotSeries> PopulationSeries::shares(const MappingRawData &data)
{
    return sharesOf(data, data.getAggregates(), data.getEmotionPalette(), 0);
}

QList<PlotSeries> PopulationSeries::sharesFrom(const MappingRawData &data, qsizetype first)
{
    const FrameAggregates sums = countFrom(data, first);
    // The palette is built from the same names, in the same order, as the series.
    return sharesOf(data, sums, EmotionPalette(data.getEmotionColors(), sums.emotions()), first);
}

QList<PlotSeries> PopulationSeries::groupSharesFrom(const MappingRawData &data,
                                                    const AgentGroup &group,
                                                    const QString &groupName, qsizetype first)
{
    // Counted only for the names; walkGroup does the group's sums. The names come from all agents
    // of these frames, so an emotion that nobody in the group has still gets a series.
    const QStringList names = countFrom(data, first).emotions();
    return groupSharesOf(data, group, groupName, first, names,
                         EmotionPalette(data.getEmotionColors(), names));
}

QList<PlotSeries> PopulationSeries::groupAverageFrom(const MappingRawData &data,
                                                     const AgentGroup &group,
                                                     const QString &groupName, qsizetype first)
{
    // As in groupSharesFrom, an emotion that nobody in the group has gets a series, here made up
    // of breaks alone.
    const QStringList names = countFrom(data, first).emotions();
    return groupAverageOf(data, group, groupName, first, names,
                          EmotionPalette(data.getEmotionColors(), names));
}

QList<PlotSeries> PopulationSeries::groupShares(const MappingRawData &data,
                                                const GroupExpression &expression,
                                                const QString &groupName)
{
    // Wrapping the expression lets both kinds of group share one path. The temporary lasts until
    // the call returns, which covers the reference that Membership holds.
    return groupShares(data, AgentGroup::fromExpression(groupName, expression), groupName);
}

QList<PlotSeries> PopulationSeries::groupAverage(const MappingRawData &data,
                                                 const GroupExpression &expression,
                                                 const QString &groupName)
{
    return groupAverage(data, AgentGroup::fromExpression(groupName, expression), groupName);
}

QList<PlotSeries> PopulationSeries::groupShares(const MappingRawData &data, const AgentGroup &group,
                                                const QString &groupName)
{
    return groupSharesOf(data, group, groupName, 0, data.getAggregates().emotions(),
                         data.getEmotionPalette());
}

QList<PlotSeries> PopulationSeries::groupAverage(const MappingRawData &data,
                                                 const AgentGroup &group, const QString &groupName)
{
    return groupAverageOf(data, group, groupName, 0, data.getAggregates().emotions(),
                          data.getEmotionPalette());
}

QString PopulationSeries::noneName()
{
    return QStringLiteral("none");
}

QColor PopulationSeries::noneColor()
{
    // Saturation 0 makes this a pure grey whatever the hue, at a lightness of 0.35.
    return QColor::fromHslF(0, 0, 0.35f);
}

QString PopulationSeries::seriesName(const QString &name, const QString &groupName)
{
    // "joy" in the group "north" becomes "joy, group 'north'"; without a group name it stays
    // "joy".
    return groupName.isEmpty() ? name : name + QStringLiteral(", group '") + groupName + '\'';
}

QString PopulationSeries::sharesTitle()
{
    // Translations are looked up by this context and the exact source text, so changing either one
    // here loses the existing translation.
    return QCoreApplication::translate("OrvelleMainWindow", "Shares of the Strongest Emotions");
}

QString PopulationSeries::groupAverageTitle(const QString &groupName)
{
    // The name is filled in after the lookup, so the source text stays constant and a translation
    // may place %1 where it likes.
    return QCoreApplication::translate("OrvelleMainWindow",
                                       "Average Emotional Intensity of the group '%1'")
        .arg(groupName);
}

QString PopulationSeries::groupSharesTitle(const QString &groupName)
{
    return QCoreApplication::translate("OrvelleMainWindow",
                                       "Shares of the Strongest Emotions of the group '%1'")
        .arg(groupName);
}
