#ifndef STUDYTASK_H
#define STUDYTASK_H

#include "runsummary.h"

#include <QSize>
#include <QString>
#include <QStringList>

// orvelle-render --study DIR|MANIFEST.csv: the runs of a study read on
// every core and reduced to bands per condition, written as a tidy CSV
// (condition,time,emotion,n,mean,sd,ci_low,ci_high) or drawn as a picture
// by the study window's own plot. A run that cannot be read is named on
// standard error and left out; the rest is still written, with status 1.
class StudyTask
{
public:
    // The command line read and checked.
    struct Options
    {
        QString study;
        QStringList by;
        QString group;
        double step = 0;
        RunSummary::Measure measure = RunSummary::Measure::Shares;
        QString output;
        QSize size;
        bool quiet = false;
        // Empty when the command line is right.
        QString error;
    };

    // Whether the command line asks for a study.
    static bool wanted(const QStringList &arguments);
    static Options parse(const QStringList &arguments);
    // The usage lines of the study task, for the program's help.
    static QString usage();

    explicit StudyTask(const Options &options);
    // The exit status.
    int run();

private:
    Options options;
};

#endif
