/*
 * Brings a run's per-frame figures into order of time and looks them up by place. fromModel
 * gathers times, shares and averages, from the model's aggregates or, for a group, from the
 * population series; the constructor then sorts the frames, drops repeated times and rearranges
 * each list by the same kept frames. One place therefore indexes times, shares, none and averages
 * alike. Callers turn a time into a place with placeAt and pass it to value, and not a number
 * stands for a missing value throughout.
 */
#include "runsummary.h"

#include "frame.h"
#include "frameaggregates.h"
#include "mappingrawdata.h"
#include "populationseries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The values of the kept frames, in their order.
QVector<double> placed(const QVector<double> &perFrame, const std::vector<qsizetype> &kept)
{
    // A list shorter than the frames is filled up with NaN, so the result is as long as kept and
    // any place valid in times is valid here.
    QVector<double> values;
    values.reserve(qsizetype(kept.size()));
    for (const qsizetype f : kept)
        values.append(f < perFrame.size() ? perFrame.at(f) : notANumber);
    return values;
}

QList<QVector<double>> placedAll(const QList<QVector<double>> &perFrame, qsizetype count,
                                 const std::vector<qsizetype> &kept)
{
    QList<QVector<double>> values;
    values.reserve(count);
    // value(e) gives an empty list for a missing emotion, which placed() then turns into breaks.
    for (qsizetype e = 0; e < count; ++e)
        values.append(placed(perFrame.value(e), kept));
    return values;
}

// Takes the first count series only, which leaves out a trailing "none" series; there must be at
// least count of them.
QList<QVector<double>> valuesOf(const QList<PlotSeries> &series, qsizetype count)
{
    QList<QVector<double>> values;
    for (qsizetype e = 0; e < count; ++e)
        values.append(series.at(e).values);
    return values;
}

} // namespace

RunSummary::RunSummary(const Frames &frames) : emotions(frames.emotions)
{
    // Frames by time; of frames at one time the later in the file stands.
    const QVector<double> &frameTimes = frames.times;
    std::vector<qsizetype> order;
    order.reserve(std::size_t(frameTimes.size()));
    for (qsizetype f = 0; f < frameTimes.size(); ++f) {
        // A time that is NaN would break the strict ordering that the sort and the later binary
        // search depend on.
        if (std::isfinite(frameTimes.at(f)))
            order.push_back(f);
    }
    // Stability keeps frames of equal time in file order, so the last of such a run is the latest
    // in the file.
    std::stable_sort(order.begin(), order.end(), [&frameTimes](qsizetype a, qsizetype b) {
        return frameTimes.at(a) < frameTimes.at(b);
    });
    std::vector<qsizetype> kept;
    kept.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // With times 0, 1, 1, 2 the second frame is skipped, and frames 0, 2 and 3 are kept.
        if (i + 1 < order.size() && frameTimes.at(order[i + 1]) == frameTimes.at(order[i]))
            continue;
        kept.push_back(order[i]);
    }
    times = placed(frameTimes, kept);
    shares = placedAll(frames.shares, emotions.size(), kept);
    none = placed(frames.none, kept);
    averages = placedAll(frames.averages, emotions.size(), kept);
}

RunSummary RunSummary::fromModel(const MappingRawData &data, const GroupExpression *group)
{
    Frames frames;
    const QList<Frame *> &all = data.getFrames();
    frames.times.reserve(all.size());
    for (const Frame *frame : all)
        frames.times.append(frame->getTime());

    const FrameAggregates &sums = data.getAggregates();
    frames.emotions = sums.emotions();
    const qsizetype count = frames.emotions.size();
    if (group) {
        // The population series over the group: the emotions of the whole
        // recording, then "none".
        const QList<PlotSeries> groupShares = PopulationSeries::groupShares(data, *group);
        frames.shares = valuesOf(groupShares, count);
        frames.none = groupShares.at(count).values;
        frames.averages = valuesOf(PopulationSeries::groupAverage(data, *group), count);
        return RunSummary(frames);
    }

    const qsizetype frameCount = sums.frameCount();
    // A frame without agents gets a break instead of 0; value() reads that from the "none" share.
    const auto share = [&sums](qsizetype f, int agents) {
        return sums.agents(f) > 0 ? double(agents) / sums.agents(f) : notANumber;
    };
    for (qsizetype e = 0; e < count; ++e) {
        QVector<double> ofShares(frameCount);
        QVector<double> ofAverages(frameCount);
        for (qsizetype f = 0; f < frameCount; ++f) {
            ofShares[f] = share(f, sums.strongest(f, e));
            ofAverages[f] = sums.mean(f, e);
        }
        frames.shares << ofShares;
        frames.averages << ofAverages;
    }
    frames.none.resize(frameCount);
    for (qsizetype f = 0; f < frameCount; ++f)
        frames.none[f] = share(f, sums.withoutEmotion(f));
    return RunSummary(frames);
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
    // The negated comparison also turns away a t that is not a number.
    if (times.isEmpty() || !(t >= times.first()) || t > times.last())
        return -1;
    // The last frame at or before t: with times 0, 1, 2 and t = 1.5, upper_bound points at index
    // 2, so the place is 1.
    return int(std::upper_bound(times.cbegin(), times.cend(), t) - times.cbegin()) - 1;
}

// An emotion index equal to the number of emotions means the "none" share. Any other index outside
// the list is an emotion this run lacks: its average is a break, its share 0 where the frame
// counts.
double RunSummary::value(Measure measure, qsizetype emotion, int place) const
{
    if (place < 0 || place >= times.size())
        return notANumber;
    const bool ofShares = measure == Measure::Shares;
    if (emotion >= 0 && emotion < emotions.size())
        return (ofShares ? shares : averages).at(emotion).at(place);
    if (!ofShares)
        return notANumber;
    const double without = none.at(place);
    if (emotion == emotions.size())
        return without;
    // The frame counts where its agents do: the "none" share is a number.
    return std::isnan(without) ? notANumber : 0.0;
}

double RunSummary::value(Measure measure, const QString &emotion, int place) const
{
    // Averages have no "none" series, so there the name goes through the ordinary search, where an
    // unknown one becomes -1.
    if (measure == Measure::Shares && emotion == PopulationSeries::noneName())
        return value(measure, emotions.size(), place);
    return value(measure, emotions.indexOf(emotion), place);
}
