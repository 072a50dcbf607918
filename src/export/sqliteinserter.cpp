/*
 * Gathers cells in a buffer of one batch and inserts them through a statement with one placeholder
 * per cell. endRow() runs the full statement once the batch is complete; finish() must be called
 * at the end, since it alone inserts a partly filled batch. A cell not bound keeps what an earlier
 * batch left there, so each row must bind every column.
 */
#include "sqliteinserter.h"

#include "sqlitestatement.h"

#include <algorithm>

namespace {

// A few hundred values to a statement take nearly all of the saving, far
// below SQLite's limit of values per statement.
constexpr int valuesPerStatement = 500;

QString insertStatement(const QString &table, int width, int rows)
{
    QString row = QStringLiteral("(?");
    for (int i = 1; i < width; ++i)
        row += QStringLiteral(",?");
    row += QLatin1Char(')');
    QString statement = QStringLiteral("INSERT INTO %1 VALUES ").arg(table);
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            statement += QLatin1Char(',');
        statement += row;
    }
    return statement;
}

} // namespace

// A width of 7 gives 71 rows, 497 values, to a statement; a width above 500 still gives one row.
SqliteInserter::SqliteInserter(SqliteDatabase &database, const QString &table, int width)
    : database(database), table(table), width(width),
      rowsPerStatement(std::max(1, valuesPerStatement / width)),
      full(std::make_unique<SqliteStatement>(database,
                                             insertStatement(table, width, rowsPerStatement))),
      pending(std::size_t(width) * std::size_t(rowsPerStatement))
{
    if (!full->isValid())
        error = full->errorString();
}

SqliteInserter::~SqliteInserter() = default;

bool SqliteInserter::isValid() const
{
    return full->isValid();
}

bool SqliteInserter::endRow()
{
    if (++rows < rowsPerStatement)
        return true;
    return insert(*full, rows);
}

bool SqliteInserter::finish()
{
    if (rows == 0)
        return true;
    // Fewer rows than the full statement takes, so one of just this size is prepared.
    SqliteStatement tail(database, insertStatement(table, width, rows));
    if (!tail.isValid()) {
        error = tail.errorString();
        return false;
    }
    return insert(tail, rows);
}

bool SqliteInserter::insert(SqliteStatement &statement, int count)
{
    const int values = count * width;
    // Placeholders are numbered through all rows: with a width of 4, column 3 of the third row is
    // cell 10 and position 11.
    for (int i = 0; i < values; ++i) {
        const Value &value = pending[std::size_t(i)];
        switch (value.type) {
        case Type::Null:
            statement.bindNull(i + 1);
            break;
        case Type::Integer:
            statement.bind(i + 1, value.integer);
            break;
        case Type::Real:
            statement.bind(i + 1, value.real);
            break;
        case Type::Text:
            statement.bindText(i + 1, value.text);
            break;
        }
    }
    // Emptied before the run, so a failed batch is dropped, not tried again.
    rows = 0;
    if (statement.run())
        return true;
    error = statement.errorString();
    return false;
}
