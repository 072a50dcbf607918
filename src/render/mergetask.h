#ifndef MERGETASK_H
#define MERGETASK_H

#include <QString>
#include <QStringList>

// orvelle-render --merge IN... -o OUT: the per-run tables of one kind that
// the tasks of a job array wrote, joined into one. CSV tables (plain or
// .gz) give one table whose first column, run, names each input by its
// file name without suffixes, with the header once and the union of the
// inputs' columns; databases give one database with a run column in every
// table and a runs table of run and file.
class MergeTask
{
public:
    // The command line read and checked.
    struct Options
    {
        QStringList inputs;
        QString output;
        // Each input's run, in the order of the inputs.
        QStringList runs;
        bool databases = false;
        // Empty when the command line is right.
        QString error;
    };

    // Whether the command line asks for a merge.
    static bool wanted(const QStringList &arguments);
    static Options parse(const QStringList &arguments);
    // The usage lines of the merge, for the program's help.
    static QString usage();

    explicit MergeTask(const Options &options);
    // The exit status.
    int run();

private:
    bool mergeTables(QString *error);

    Options options;
};

#endif
