#ifndef PLOTCONTENTS_H
#define PLOTCONTENTS_H

#include "plotseries.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cmath>

// What a plot holds, as text: one entry per series, "name: t=v t=v ...",
// with "-" for a break. Compared as text, a failure shows the whole plot.
inline QString pointText(double time, double value)
{
    return QString::number(time, 'g', 6) + '=' +
           (std::isnan(value) ? QStringLiteral("-") : QString::number(value, 'g', 6));
}

inline QStringList describe(const QList<PlotSeries> &series)
{
    QStringList result;
    for (const PlotSeries &s : series) {
        QStringList points;
        for (qsizetype i = 0; i < s.times.size(); ++i)
            points.append(pointText(s.times.at(i), s.values.at(i)));
        result.append(s.name + ": " + points.join(' '));
    }
    return result;
}

// The contents every plot operation must produce, shared by the tests of the
// operations and of the window. Columns: the recording (see recordingXml),
// the plot ("emotions", "goals", "beliefs" of agent "a", or "average") and
// the series in the order of the frames.
inline void addPlotContentRows()
{
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("plot");
    QTest::addColumn<QStringList>("series");

    // Every frame counts, so an intensity alternating every half second is
    // not flattened, and the frame at time 0 is there.
    QTest::newRow("sub-second frames")
        << QStringList{"0: a happy=0.1", "0.5: a happy=0.9", "1: a happy=0.1", "1.5: a happy=0.9"}
        << "emotions" << QStringList{"happy, n='a': 0=0.1 0.5=0.9 1=0.1 1.5=0.9"};
    QTest::newRow("out-of-order times")
        << QStringList{"0: a fear=0.2", "5: a fear=0.5", "3: a fear=0.3"} << "emotions"
        << QStringList{"fear, n='a': 0=0.2 5=0.5 3=0.3"};
    // "b" comes first in the second frame and is absent from the third; the
    // series follows the agent, and breaks where it is absent.
    QTest::newRow("agent missing from a frame")
        << QStringList{"0: b hope=0.4 | a happy=0.3", "1: a happy=0.4 | b hope=0.5",
                       "2: b hope=0.6", "3: a happy=0.7"}
        << "emotions" << QStringList{"happy, n='a': 0=0.3 1=0.4 2=- 3=0.7"};
    QTest::newRow("emotion missing from a frame")
        << QStringList{"0: a happy=0.3 fear=0.1", "1: a fear=0.2", "2: a happy=0.5 fear=0.3"}
        << "emotions"
        << QStringList{"happy, n='a': 0=0.3 1=- 2=0.5", "fear, n='a': 0=0.1 1=0.2 2=0.3"};
    QTest::newRow("duplicate entries")
        << QStringList{"0: a happy=0.2 happy=0.6", "1: a happy=0.4"} << "emotions"
        << QStringList{"happy, n='a': 0=0.2 0=0.6 1=0.4"};
    QTest::newRow("goals on levels in order of first meeting")
        << QStringList{"0: a +sleep", "0.5: a +eat +sleep", "1: a +eat", "2: a +eat +sleep"}
        << "goals"
        << QStringList{"sleep, n='a': 0=0.1 0.5=0.1 1=- 2=0.1",
                       "eat, n='a': 0.5=0.15 1=0.15 2=0.15"};
    QTest::newRow("beliefs") << QStringList{"0: a ~sky_is_blue | b ~grass_is_green",
                                            "1: a ~grass_is_green"}
                             << "beliefs"
                             << QStringList{"sky is blue, n='a': 0=0.1 1=-",
                                            "grass is green, n='a': 1=0.15"};
    // Agents without an emotion do not count; a frame without it breaks it.
    QTest::newRow("average") << QStringList{"0: a happy=0.2 | b happy=0.6 fear=1 | c",
                                            "0.5: b fear=0.4", "1: a happy=0.5"}
                             << "average"
                             << QStringList{"happy: 0=0.4 0.5=- 1=0.5", "fear: 0=1 0.5=0.4 1=-"};
}

#endif
