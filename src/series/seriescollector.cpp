/*
 * Appends points to named series, one frame at a time: beginFrame, then the adds, then endFrame,
 * which compares frame numbers to find the series that just stopped.
 */
#include "seriescollector.h"

#include <limits>

void SeriesCollector::beginFrame(double time)
{
    ++frame;
    frameTime = time;
}

void SeriesCollector::add(const QString &name, double value)
{
    auto found = index.constFind(name);
    if (found == index.constEnd()) {
        found = index.insert(name, series.size());
        series.append(PlotSeries{name, QColor(), {}, {}});
        lastFrame.append(-1);
    }
    PlotSeries &s = series[found.value()];
    s.times.append(frameTime);
    s.values.append(value);
    lastFrame[found.value()] = frame;
}

void SeriesCollector::endFrame()
{
    for (qsizetype i = 0; i < series.size(); ++i) {
        // True only in the first frame without the series, so a gap gets a single break: last
        // added in frame 4, it breaks in 5 but not in 6.
        if (lastFrame.at(i) == frame - 1) {
            series[i].times.append(frameTime);
            series[i].values.append(std::numeric_limits<double>::quiet_NaN());
        }
    }
}

QList<PlotSeries> SeriesCollector::takePoints()
{
    QList<PlotSeries> taken;
    for (PlotSeries &one : series) {
        if (one.times.isEmpty())
            continue;
        taken.append(one);
        // lastFrame stays, so a series can still break in the first frame after a take.
        one.times = {};
        one.values = {};
    }
    return taken;
}
