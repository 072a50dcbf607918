/*
 * Writes a heat grid as CSV text and saves it. Saving turns down an invalid grid or a folder
 * first, then builds the whole text in memory and passes it to a QSaveFile.
 */
#include "heatgridcsv.h"

#include "heatgrid.h"

#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cmath>

QByteArray HeatGridCsv::toCsv(const HeatGrid &grid)
{
    QByteArray out("i,j,value\n");
    if (!grid.isValid())
        return out;
    for (int j = 0; j < grid.getRows(); ++j) {
        for (int i = 0; i < grid.getColumns(); ++i) {
            out.append(QByteArray::number(i));
            out.append(',');
            out.append(QByteArray::number(j));
            out.append(',');
            const double value = grid.valueAt(i, j);
            // A cell without a value keeps its row, which then ends in the comma, as in "3,0,".
            // QString::number ignores the user's locale, so no decimal comma can split the column.
            if (!std::isnan(value))
                out.append(QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1());
            out.append('\n');
        }
    }
    return out;
}

bool HeatGridCsv::write(const QString &fileName, const HeatGrid &grid, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(fileName, reason);
        return false;
    };
    if (!grid.isValid())
        return fail(grid.getError().isEmpty() ? QStringLiteral("there is no heat map")
                                              : grid.getError());
    if (QFileInfo(fileName).isDir())
        return fail(QStringLiteral("it is a folder"));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    file.write(toCsv(grid));
    // Also reports a failed write above, and only a successful commit replaces an existing file.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
