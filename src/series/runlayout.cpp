/*
 * Places runs row by row in a grid of at most two columns and makes their captions.
 */
#include "runlayout.h"

#include <QFileInfo>
#include <QHash>

int RunLayout::columns(int runs)
{
    return runs <= 1 ? 1 : 2;
}

int RunLayout::rows(int runs)
{
    // Rounds up, so that 3 runs get (3 + 1) / 2 = 2 rows.
    return runs <= 2 ? 1 : (runs + 1) / 2;
}

int RunLayout::columnOf(int index, int runs)
{
    return index % columns(runs);
}

int RunLayout::rowOf(int index, int runs)
{
    return index / columns(runs);
}

QStringList RunLayout::captions(const QStringList &paths)
{
    QStringList result;
    QHash<QString, int> seen;
    for (const QString &path : paths) {
        const QString name = QFileInfo(path).fileName();
        // A new name starts at 0 and so counts as 1.
        const int count = ++seen[name];
        result << (count == 1 ? name : QStringLiteral("%1 (%2)").arg(name).arg(count));
    }
    return result;
}
