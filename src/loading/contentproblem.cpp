/*
 * Joins problem texts into one newline-terminated string, leaving time and agent out.
 */
#include "contentproblem.h"

QString ContentProblem::listText(const QList<ContentProblem> &problems)
{
    QString text = QLatin1String("");
    for (const ContentProblem &problem : problems)
        text += problem.text + QLatin1Char('\n');
    return text;
}
