#ifndef LOADPROBLEM_H
#define LOADPROBLEM_H

#include <QString>

// Why reading a recording stopped: the text the user is shown (in a box
// titled "Orvelle") and where in the file the reader was (0 when the problem
// is not tied to a place, such as an unreadable file or a missing element).
struct LoadProblem
{
    QString text;
    qint64 line = 0;
    qint64 column = 0;
};

#endif
