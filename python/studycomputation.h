#ifndef STUDYCOMPUTATION_H
#define STUDYCOMPUTATION_H

#include "tablecolumns.h"

#include <QString>
#include <QStringList>

#include <optional>

// What orvelle.study asks of the program's studies: the tidy table that
// orvelle-render --study writes as CSV (condition, time, emotion, n, mean,
// sd, ci_low, ci_high) for a folder of runs or a manifest, from the same
// conditions, runs and bands, in the same rows. A missing sd or interval is
// NaN, as pandas reads the CSV's empty cell. Errors read as the command
// line says them.
class StudyComputation
{
public:
    struct Request
    {
        // A folder of runs, or a manifest CSV.
        QString path;
        // shares or average.
        QString kind;
        // The manifest's columns that make a condition; empty for every one.
        QStringList by;
        // A group expression applied inside each run; empty for every agent.
        QString group;
        // The grid's step; none for the union of the runs' frame times.
        std::optional<double> step;
    };

    // Whether this build of the program computes studies.
    static bool isAvailable();
    // The study's table; none with the reason when it cannot be made. A run
    // that cannot be read is left out of the study and named, with why, in
    // *leftOut.
    static std::optional<TableColumns> compute(const Request &request, QString *why,
                                               QStringList *leftOut = nullptr);
};

#endif
