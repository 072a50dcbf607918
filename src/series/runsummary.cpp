#include "runsummary.h"

#include "frame.h"
#include "frameaggregates.h"
#include "mappingrawdata.h"
#include "populationseries.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

RunSummary::RunSummary(Measure measure, const QVector<double> &frameTimes,
                       const QStringList &emotions, const QList<QVector<double>> &frameValues)
    : measure(measure), emotions(emotions)
{
    // Frames by time; of frames at one time the later in the file stands.
    std::vector<qsizetype> order;
    order.reserve(std::size_t(frameTimes.size()));
    for (qsizetype f = 0; f < frameTimes.size(); ++f) {
        if (std::isfinite(frameTimes.at(f)))
            order.push_back(f);
    }
    std::stable_sort(order.begin(), order.end(), [&frameTimes](qsizetype a, qsizetype b) {
        return frameTimes.at(a) < frameTimes.at(b);
    });
    std::vector<qsizetype> kept;
    kept.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && frameTimes.at(order[i + 1]) == frameTimes.at(order[i]))
            continue;
        kept.push_back(order[i]);
    }
    times.reserve(qsizetype(kept.size()));
    for (const qsizetype f : kept)
        times.append(frameTimes.at(f));
    values.reserve(emotions.size());
    for (qsizetype e = 0; e < emotions.size(); ++e) {
        const QVector<double> own = frameValues.value(e);
        QVector<double> placed;
        placed.reserve(qsizetype(kept.size()));
        for (const qsizetype f : kept)
            placed.append(f < own.size() ? own.at(f) : notANumber);
        values.append(placed);
    }
}

RunSummary RunSummary::fromModel(const MappingRawData &data, Measure measure,
                                 const GroupExpression *group)
{
    const QList<Frame *> &frames = data.getFrames();
    QVector<double> frameTimes;
    frameTimes.reserve(frames.size());
    for (const Frame *frame : frames)
        frameTimes.append(frame->getTime());

    QStringList names;
    QList<QVector<double>> frameValues;
    if (group) {
        const QList<PlotSeries> series = measure == Measure::Shares
                                             ? PopulationSeries::groupShares(data, *group)
                                             : PopulationSeries::groupAverage(data, *group);
        for (const PlotSeries &one : series) {
            names << one.name;
            frameValues << one.values;
        }
        return RunSummary(measure, frameTimes, names, frameValues);
    }

    const FrameAggregates &sums = data.getAggregates();
    names = sums.emotions();
    const qsizetype count = names.size();
    for (qsizetype e = 0; e < count; ++e) {
        QVector<double> perFrame(sums.frameCount());
        for (qsizetype f = 0; f < sums.frameCount(); ++f) {
            const int agents = sums.agents(f);
            perFrame[f] = measure == Measure::Average ? sums.mean(f, e)
                          : agents > 0                ? double(sums.strongest(f, e)) / agents
                                                      : notANumber;
        }
        frameValues << perFrame;
    }
    if (measure == Measure::Shares) {
        QVector<double> none(sums.frameCount());
        for (qsizetype f = 0; f < sums.frameCount(); ++f) {
            const int agents = sums.agents(f);
            none[f] = agents > 0 ? double(sums.withoutEmotion(f)) / agents : notANumber;
        }
        names << PopulationSeries::noneName();
        frameValues << none;
    }
    return RunSummary(measure, frameTimes, names, frameValues);
}

double RunSummary::firstTime() const
{
    return times.isEmpty() ? notANumber : times.first();
}

double RunSummary::lastTime() const
{
    return times.isEmpty() ? notANumber : times.last();
}

int RunSummary::placeAt(double t) const
{
    if (times.isEmpty() || !(t >= times.first()) || t > times.last())
        return -1;
    return int(std::upper_bound(times.cbegin(), times.cend(), t) - times.cbegin()) - 1;
}

double RunSummary::value(qsizetype emotion, int place) const
{
    if (place < 0 || place >= times.size())
        return notANumber;
    if (emotion >= 0 && emotion < values.size())
        return values.at(emotion).at(place);
    return notANumber;
}

double RunSummary::value(const QString &emotion, int place) const
{
    const qsizetype index = emotions.indexOf(emotion);
    if (index >= 0 || measure == Measure::Average || emotions.isEmpty())
        return value(index, place);
    // The run counts its frame where its agents do: the "none" share is a
    // number there.
    return std::isnan(value(emotions.size() - 1, place)) ? notANumber : 0.0;
}
