#ifndef STUDYBANDS_H
#define STUDYBANDS_H

#include "runsummary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// The runs of a study reduced to a band per condition and emotion: at each
// time of the grid, how many runs count there (n), their mean, sample
// standard deviation (n - 1) and the 95 % confidence interval of the mean
// from Student's t with n - 1 degrees of freedom. Where n < 2 the deviation
// and the interval are not a number; where n = 0 there is no row.
//
// The grid is the union of every run's frame times, or with a step D the
// times t0, t0 + D, ... up to the last frame time of any run, t0 the
// earliest first time (each written in at most 15 significant digits, so
// that 0.1 steps read 0.3 rather than 0.30000000000000004).
class StudyBands
{
public:
    // One condition, emotion and time.
    struct Row
    {
        int condition = 0;
        int emotion = 0;
        double time = 0;
        int n = 0;
        double mean = 0;
        double sd = 0;
        double ciLow = 0;
        double ciHigh = 0;
    };
    // Mean of A minus mean of B with Welch's 95 % interval; the interval is
    // not a number unless both have at least two runs there.
    struct Difference
    {
        double time = 0;
        double value = 0;
        double ciLow = 0;
        double ciHigh = 0;
    };

    // The most times a grid may hold.
    static constexpr qsizetype mostTimes = 1000000;

    StudyBands() = default;
    // Run i is summaries[i] of condition conditionOf[i]; empty summaries
    // (runs not read) are left out. Step 0 takes every frame time.
    static StudyBands compute(const QStringList &conditions, const QList<int> &conditionOf,
                              const QList<RunSummary> &summaries, RunSummary::Measure measure,
                              double step = 0);

    // Says why there are no bands: a step that makes too many times.
    QString getError() const { return error; }
    RunSummary::Measure getMeasure() const { return measure; }
    const QStringList &getConditions() const { return conditions; }
    // In order of first appearance over the runs; for shares "none" last.
    const QStringList &getEmotions() const { return emotions; }
    const QVector<double> &getGrid() const { return grid; }
    // Condition by condition, emotion by emotion, in time order.
    const QList<Row> &getRows() const { return rows; }
    // The rows of one condition and emotion, in time order.
    QList<Row> band(int condition, int emotion) const;
    // Over the times where both conditions have a row of the emotion.
    QList<Difference> difference(int conditionA, int conditionB, int emotion) const;

    // The grid as said above; empty, with *error set, when it would hold
    // more than mostTimes.
    static QVector<double> gridOf(const QList<RunSummary> &summaries, double step,
                                  QString *error = nullptr);

private:
    RunSummary::Measure measure = RunSummary::Measure::Shares;
    QStringList conditions;
    QStringList emotions;
    QVector<double> grid;
    QList<Row> rows;
    // Where the rows of condition c and emotion e start in rows, and one
    // past the end: bandStart[c * emotions + e] .. bandStart[... + 1].
    QVector<qsizetype> bandStart;
    QString error;
};

#endif
