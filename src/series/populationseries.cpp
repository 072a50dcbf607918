#include "populationseries.h"

#include "agent.h"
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
QList<PlotSeries> emptySeries(const MappingRawData &data, bool withNone, const QString &groupName)
{
    const EmotionPalette palette = data.getEmotionPalette();
    const QStringList &names = data.getAggregates().emotions();
    QList<PlotSeries> series;
    series.reserve(names.size() + 1);
    for (const QString &name : names)
        series.append(
            PlotSeries{PopulationSeries::seriesName(name, groupName), palette.color(name), {}, {}});
    if (withNone)
        series.append(
            PlotSeries{PopulationSeries::seriesName(PopulationSeries::noneName(), groupName),
                       PopulationSeries::noneColor(),
                       {},
                       {}});
    const qsizetype frames = data.getFrames().size();
    for (PlotSeries &one : series) {
        one.times.reserve(frames);
        one.values.reserve(frames);
    }
    return series;
}

// The group's sums of one frame, per emotion of the recording.
struct GroupFrame
{
    int agents = 0;
    int none = 0;
    std::vector<int> strongest;
    std::vector<int> counts;
    std::vector<double> sums;
};

// Walks the frames and hands each frame's sums over the group's agents to
// take(frameIndex, sums).
template <typename Take>
void walkGroup(const MappingRawData &data, const GroupExpression &expression, Take take)
{
    const QStringList &names = data.getAggregates().emotions();
    QHash<QString, int> indexOf;
    for (qsizetype i = 0; i < names.size(); ++i)
        indexOf.insert(names.at(i), int(i));
    GroupFrame sums;
    const QList<Frame *> &frames = data.getFrames();
    for (qsizetype f = 0; f < frames.size(); ++f) {
        sums.agents = 0;
        sums.none = 0;
        sums.strongest.assign(std::size_t(names.size()), 0);
        sums.counts.assign(std::size_t(names.size()), 0);
        sums.sums.assign(std::size_t(names.size()), 0.0);
        for (const Agent *agent : frames.at(f)->getAgents()) {
            if (!expression.matches(*agent))
                continue;
            ++sums.agents;
            const Emotion *strongest = nullptr;
            for (const Emotion *emotion : agent->getEmotions()) {
                const double intensity = emotion->getIntensity();
                if (!std::isnan(intensity)) {
                    const std::size_t index = std::size_t(indexOf.value(emotion->getName()));
                    sums.sums[index] += intensity;
                    ++sums.counts[index];
                }
                if (!strongest || intensity > strongest->getIntensity())
                    strongest = emotion;
            }
            if (strongest)
                ++sums.strongest[std::size_t(indexOf.value(strongest->getName()))];
            else
                ++sums.none;
        }
        take(f, sums);
    }
}

void addPoint(PlotSeries &series, double time, double value)
{
    series.times.append(time);
    series.values.append(value);
}

} // namespace

QList<PlotSeries> PopulationSeries::shares(const MappingRawData &data)
{
    QList<PlotSeries> series = emptySeries(data, true, QString());
    const FrameAggregates &sums = data.getAggregates();
    const qsizetype emotions = sums.emotions().size();
    const QList<Frame *> &frames = data.getFrames();
    for (qsizetype f = 0; f < sums.frameCount(); ++f) {
        const double time = frames.at(f)->getTime();
        const int agents = sums.agents(f);
        const auto share = [agents](int count) {
            return agents > 0 ? double(count) / agents : 0.0;
        };
        for (qsizetype e = 0; e < emotions; ++e)
            addPoint(series[e], time, share(sums.strongest(f, e)));
        addPoint(series[emotions], time, share(sums.withoutEmotion(f)));
    }
    return series;
}

QList<PlotSeries> PopulationSeries::groupShares(const MappingRawData &data,
                                                const GroupExpression &expression,
                                                const QString &groupName)
{
    QList<PlotSeries> series = emptySeries(data, true, groupName);
    const qsizetype emotions = series.size() - 1;
    const QList<Frame *> &frames = data.getFrames();
    walkGroup(data, expression, [&](qsizetype f, const GroupFrame &sums) {
        const double time = frames.at(f)->getTime();
        const auto share = [&sums](int count) {
            return sums.agents > 0 ? double(count) / sums.agents : notANumber;
        };
        for (qsizetype e = 0; e < emotions; ++e)
            addPoint(series[e], time, share(sums.strongest[std::size_t(e)]));
        addPoint(series[emotions], time, share(sums.none));
    });
    return series;
}

QList<PlotSeries> PopulationSeries::groupAverage(const MappingRawData &data,
                                                 const GroupExpression &expression,
                                                 const QString &groupName)
{
    QList<PlotSeries> series = emptySeries(data, false, groupName);
    const QList<Frame *> &frames = data.getFrames();
    walkGroup(data, expression, [&](qsizetype f, const GroupFrame &sums) {
        const double time = frames.at(f)->getTime();
        for (qsizetype e = 0; e < series.size(); ++e) {
            const int count = sums.counts[std::size_t(e)];
            addPoint(series[e], time, count > 0 ? sums.sums[std::size_t(e)] / count : notANumber);
        }
    });
    return series;
}

QString PopulationSeries::noneName()
{
    return QStringLiteral("none");
}

QColor PopulationSeries::noneColor()
{
    return QColor::fromHslF(0, 0, 0.35f);
}

QString PopulationSeries::seriesName(const QString &name, const QString &groupName)
{
    return groupName.isEmpty() ? name : name + QStringLiteral(", group '") + groupName + '\'';
}

QString PopulationSeries::sharesTitle()
{
    return QCoreApplication::translate("OrvelleMainWindow", "Shares of the Strongest Emotions");
}

QString PopulationSeries::groupAverageTitle(const QString &groupName)
{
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
