/*
 * Collects cells in one flat list and sends them to the database as INSERT statements of many
 * rows. Callers add the cells of a row and then call endRow(); a full batch goes through one
 * statement that is prepared once and reused, and finish() sends the shorter remainder through its
 * own. Without that last call the rows still waiting are lost.
 */
#include "batchinsert.h"

#include <QSqlError>

namespace {

// SQLite allows 32766 values to a statement; a few hundred already take
// nearly all of the saving.
constexpr int valuesPerStatement = 512;

} // namespace

BatchInsert::BatchInsert(const QSqlDatabase &database, const QString &table, int width)
    : database(database), table(table), width(width), full(database)
{
    pending.reserve(qMax(1, valuesPerStatement / width) * width);
}

bool BatchInsert::endRow()
{
    ++rows;
    // A width of 5 gives 102 rows and 510 values; a width above 512 still gives one row. The width
    // must not be zero.
    const int rowsPerStatement = qMax(1, valuesPerStatement / width);
    if (rows < rowsPerStatement)
        return true;
    if (!prepared && !prepare(full, rowsPerStatement))
        return false;
    prepared = true;
    return insert(full);
}

bool BatchInsert::finish()
{
    if (rows == 0)
        return true;
    QSqlQuery tail(database);
    return prepare(tail, rows) && insert(tail);
}

bool BatchInsert::insert(QSqlQuery &query)
{
    // Placeholders are numbered straight through the rows, so each row must have had exactly width
    // cells.
    for (qsizetype i = 0; i < pending.size(); ++i)
        query.bindValue(int(i), pending.at(i));
    if (!query.exec()) {
        error = query.lastError().text();
        return false;
    }
    // Erased rather than cleared, which would give the room back.
    pending.erase(pending.begin(), pending.end());
    rows = 0;
    return true;
}

bool BatchInsert::prepare(QSqlQuery &query, int count)
{
    QString row = QStringLiteral("(?");
    for (int i = 1; i < width; ++i)
        row += QStringLiteral(",?");
    row += QLatin1Char(')');
    // A width of 3 and a count of 2 end the statement in (?,?,?),(?,?,?).
    QString statement = QStringLiteral("INSERT INTO %1 VALUES ").arg(table);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            statement += QLatin1Char(',');
        statement += row;
    }
    if (!query.prepare(statement)) {
        error = query.lastError().text();
        return false;
    }
    return true;
}
