#ifndef CONTENTPROBLEM_H
#define CONTENTPROBLEM_H

#include <QList>
#include <QString>

#include <limits>

// One thing wrong with a recording's content that did not stop the reading:
// the line the user is shown and where it was found, so that a caller can
// point at the frame and the agent. The time is the frame's own time (NaN
// when the problem belongs to no frame); the agent is its id (empty when the
// problem belongs to no agent).
struct ContentProblem
{
    QString text;
    double time = std::numeric_limits<double>::quiet_NaN();
    QString agent;

    // The problems as the user reads them, one line each in the order they
    // were found; empty but never null when there is none.
    static QString listText(const QList<ContentProblem> &problems);
};

#endif
