#ifndef RUNLAYOUT_H
#define RUNLAYOUT_H

#include <QString>
#include <QStringList>

// Where runs shown side by side go and what they are called: one run alone,
// two in a row, three or four in two rows of two. Each is captioned with its
// file name; the same name again gets " (2)", " (3)" and so on, so a file
// opened twice stays told apart.
class RunLayout
{
public:
    static constexpr int mostRuns = 4;

    // Columns and rows for that many runs (at least one of each).
    static int columns(int runs);
    static int rows(int runs);
    // The column and row of a run, in reading order.
    static int columnOf(int index, int runs);
    static int rowOf(int index, int runs);
    // A caption per path: its file name, made unique by a number.
    static QStringList captions(const QStringList &paths);
};

#endif
