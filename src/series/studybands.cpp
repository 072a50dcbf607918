/*
 * Reduces the runs' summaries to bands of mean, deviation and interval over a common time grid.
 * The calculation first fixes the emotions and the grid, then fills one cell per emotion and time
 * for each condition in turn, and appends a row for each cell that has values. Rows are thus
 * grouped by condition, then emotion, with time rising; bandStart marks the cuts between the
 * groups. Looking up a band relies on that grouping, and the difference of two conditions relies
 * on the rising times.
 */
#include "studybands.h"

#include "populationseries.h"
#include "studentt.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The emotions of every run in order of first appearance; for shares
// "none" last.
QStringList emotionsOf(const QList<RunSummary> &summaries, RunSummary::Measure measure)
{
    QStringList names;
    bool any = false;
    for (const RunSummary &summary : summaries) {
        any = any || !summary.isEmpty();
        for (const QString &name : summary.getEmotions()) {
            if (!names.contains(name))
                names << name;
        }
    }
    // When every summary is empty, "none" is not added either.
    if (any && measure == RunSummary::Measure::Shares)
        names << PopulationSeries::noneName();
    return names;
}

} // namespace

QVector<double> StudyBands::gridOf(const QList<RunSummary> &summaries, double step, QString *error)
{
    QVector<double> grid;
    if (step > 0) {
        // Starting from the reversed infinite range, first > last remains true exactly when no run
        // has data, and the grid is then empty without an error.
        double first = std::numeric_limits<double>::infinity();
        double last = -first;
        for (const RunSummary &summary : summaries) {
            if (summary.isEmpty())
                continue;
            first = std::min(first, summary.firstTime());
            last = std::max(last, summary.lastTime());
        }
        if (first > last)
            return grid;
        // The tiny factor makes up for a quotient that falls just short of a whole number: 0.3 /
        // 0.1 comes out as 2.9999999999999996, which floor alone would turn into 2, losing the
        // last time.
        const double steps = std::floor((last - first) / step * (1 + 1e-12));
        // Checked before the loop converts steps to an integer, and negated so that a quotient
        // that is not a number fails as well. The grid includes k = 0, so 999999 steps make the
        // full 1000000 times.
        if (!(steps < double(mostTimes))) {
            if (error)
                *error =
                    QCoreApplication::translate("StudyBands", "--step %1 makes more than %2 times")
                        .arg(step)
                        .arg(mostTimes);
            return grid;
        }
        for (qsizetype k = 0; k <= qsizetype(steps); ++k) {
            // Rounded to 15 digits: the sum's last bits are noise.
            const double t = QString::number(first + double(k) * step, 'g', 15).toDouble();
            // The tolerance and the rounding can push the final time slightly past last, where
            // compute would find no run still going.
            grid.append(std::min(t, last));
        }
        return grid;
    }
    for (const RunSummary &summary : summaries)
        grid += summary.getTimes();
    // unique only drops neighbours that are equal, hence the sort. Times that differ in their last
    // bits stay separate.
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    if (grid.size() > mostTimes) {
        if (error)
            *error = QCoreApplication::translate("StudyBands",
                                                 "the runs' frame times make more than %1 times")
                         .arg(mostTimes);
        grid.clear();
    }
    return grid;
}

StudyBands StudyBands::compute(const QStringList &conditionNames, const QList<int> &conditionOf,
                               const QList<RunSummary> &summaries, RunSummary::Measure measure,
                               double step)
{
    StudyBands bands;
    bands.measure = measure;
    bands.conditions = conditionNames;
    bands.emotions = emotionsOf(summaries, measure);
    // If this fails the grid is empty, so the loops below add no rows and the result carries just
    // the error and the names.
    bands.grid = gridOf(summaries, step, &bands.error);
    const qsizetype times = bands.grid.size();
    const qsizetype emotionCount = bands.emotions.size();
    const qsizetype cells = times * emotionCount;
    // One entry more than there are bands, so that the last band has an end too: 2 conditions of 3
    // emotions need 7.
    bands.bandStart.fill(0, conditionNames.size() * emotionCount + 1);

    // Per condition: the place of each run's frame at every grid time, then
    // two passes over the runs (sums, then squared deviations from the
    // mean), so that the mean is the plain sum over n.
    std::vector<int> counts(static_cast<std::size_t>(cells));
    std::vector<double> sums(static_cast<std::size_t>(cells));
    std::vector<double> squares(static_cast<std::size_t>(cells));
    std::vector<int> places(static_cast<std::size_t>(times));
    for (qsizetype c = 0; c < conditionNames.size(); ++c) {
        std::fill(counts.begin(), counts.end(), 0);
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(squares.begin(), squares.end(), 0.0);
        // Both passes must skip the same runs and values, or the squares would not match the
        // counts and means they are divided by.
        for (int pass = 0; pass < 2; ++pass) {
            for (qsizetype r = 0; r < summaries.size(); ++r) {
                const RunSummary &summary = summaries.at(r);
                // A run beyond the end of conditionOf gets -1 and so belongs to no condition.
                if (conditionOf.value(r, -1) != c || summary.isEmpty())
                    continue;
                // The run's emotion for each of the study's.
                std::vector<qsizetype> own(static_cast<std::size_t>(emotionCount));
                const QStringList &held = summary.getEmotions();
                for (qsizetype e = 0; e < emotionCount; ++e) {
                    const QString &name = bands.emotions.at(e);
                    const bool none = measure == RunSummary::Measure::Shares &&
                                      name == PopulationSeries::noneName();
                    // Runs may hold different emotions in different orders, so the study's index
                    // is translated to the run's. "none" is asked for as one past the run's own
                    // emotions, and an emotion the run lacks as -1; RunSummary::value has to
                    // accept both.
                    own[std::size_t(e)] = none ? held.size() : held.indexOf(name);
                }
                const QVector<double> &runTimes = summary.getTimes();
                int place = -1;
                for (qsizetype t = 0; t < times; ++t) {
                    const double time = bands.grid.at(t);
                    // Both lists rise, so place only moves forward and ends at the last frame at
                    // or before time. Frames at 0, 2, 4 (last time 4) on a grid of 0 to 5 give the
                    // places 0, 0, 1, 1, 2, -1: a run holds its value between frames but does not
                    // count before its first or after its last.
                    while (place + 1 < runTimes.size() && runTimes.at(place + 1) <= time)
                        ++place;
                    places[std::size_t(t)] = time > summary.lastTime() ? -1 : place;
                }
                for (qsizetype t = 0; t < times; ++t) {
                    const int at = places[std::size_t(t)];
                    if (at < 0)
                        continue;
                    for (qsizetype e = 0; e < emotionCount; ++e) {
                        const double value = summary.value(measure, own[std::size_t(e)], at);
                        // A missing value does not count towards n, so n can differ between
                        // emotions at the same time.
                        if (std::isnan(value))
                            continue;
                        // Cells lie emotion by emotion: with 4 times, emotion 2 at time 1 is cell
                        // 9.
                        const std::size_t cell = std::size_t(e * times + t);
                        if (pass == 0) {
                            ++counts[cell];
                            sums[cell] += value;
                        } else {
                            // The first pass has counted this same value, so the divisor is at
                            // least 1.
                            const double deviation = value - sums[cell] / counts[cell];
                            squares[cell] += deviation * deviation;
                        }
                    }
                }
            }
        }
        for (qsizetype e = 0; e < emotionCount; ++e) {
            for (qsizetype t = 0; t < times; ++t) {
                const std::size_t cell = std::size_t(e * times + t);
                const int n = counts[cell];
                if (n == 0)
                    continue;
                Row row;
                row.condition = int(c);
                row.emotion = int(e);
                row.time = bands.grid.at(t);
                row.n = n;
                row.mean = sums[cell] / n;
                row.sd = row.ciLow = row.ciHigh = notANumber;
                // A single run would divide by n - 1 = 0. For the values 2 and 4 the mean is 3,
                // the squares add up to 2 and sd is about 1.414; as the root of n is the same,
                // half is the t factor itself, about 12.7.
                if (n >= 2) {
                    row.sd = std::sqrt(squares[cell] / (n - 1));
                    const double half = StudentT::twoSided95(n - 1) * row.sd / std::sqrt(n);
                    row.ciLow = row.mean - half;
                    row.ciHigh = row.mean + half;
                }
                bands.rows.append(row);
            }
            // Set even when the band got no rows; its start and end are then equal and band
            // returns an empty list.
            bands.bandStart[c * emotionCount + e + 1] = bands.rows.size();
        }
    }
    return bands;
}

QList<StudyBands::Row> StudyBands::band(int condition, int emotion) const
{
    const qsizetype index = qsizetype(condition) * emotions.size() + emotion;
    // The emotion needs its own check: one past the last emotion would otherwise give the index of
    // the next condition's first band.
    if (condition < 0 || emotion < 0 || emotion >= emotions.size() || index + 1 >= bandStart.size())
        return {};
    return rows.mid(bandStart.at(index), bandStart.at(index + 1) - bandStart.at(index));
}

QList<StudyBands::Difference> StudyBands::difference(int conditionA, int conditionB,
                                                     int emotion) const
{
    const QList<Row> a = band(conditionA, emotion);
    const QList<Row> b = band(conditionB, emotion);
    QList<Difference> points;
    qsizetype j = 0;
    for (const Row &row : a) {
        // Both bands rise in time, so j never has to go back and one walk over each is enough.
        while (j < b.size() && b.at(j).time < row.time)
            ++j;
        if (j >= b.size())
            break;
        const Row &other = b.at(j);
        // Exact comparison works because both times are copies of the same grid entry.
        if (other.time != row.time)
            continue;
        Difference point;
        point.time = row.time;
        point.value = row.mean - other.mean;
        point.ciLow = point.ciHigh = notANumber;
        if (row.n >= 2 && other.n >= 2) {
            const double va = row.sd * row.sd / row.n;
            const double vb = other.sd * other.sd / other.n;
            const double se = std::sqrt(va + vb);
            // When neither condition varies, se is 0 and the degrees of freedom would be 0 / 0;
            // the interval then shrinks to the difference itself.
            double half = 0;
            if (se > 0) {
                // Welch's degrees of freedom, which need not be whole. With va = vb = 1 and 5 runs
                // each: 4 / (1/4 + 1/4) = 8.
                const double df =
                    (va + vb) * (va + vb) / (va * va / (row.n - 1) + vb * vb / (other.n - 1));
                half = StudentT::quantile(0.975, df) * se;
            }
            point.ciLow = point.value - half;
            point.ciHigh = point.value + half;
        }
        points.append(point);
    }
    return points;
}
