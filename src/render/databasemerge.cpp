/*
 * Joins SQLite databases in two passes over the inputs. The first attaches each input in turn and
 * collects the union of its tables and columns in memory; from that the joined tables are created.
 * The second attaches each input again and copies its rows, with the run's name put in front. Both
 * passes use one connection to the part file, under which the current input goes by the schema
 * name input, so it has to be detached before the next one is attached. The output gets its final
 * name by the commit at the end.
 */
#include "databasemerge.h"

#include "partfile.h"
#include "sqlitedatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DatabaseMerge", text);
}

// Quotes a name for SQL, doubling the quotes inside it: a"b becomes "a""b". Table and column names
// cannot be bound as parameters, so names taken from an input go through here before they enter a
// statement.
QString identifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

struct Column
{
    QString name;
    QString type;
};

// A table's columns in the order of their first appearance in any input.
struct Table
{
    QString name;
    QList<Column> columns;
};

// The rows a statement gives, column by column as text.
QList<QStringList> query(sqlite3 *db, const QString &sql, QString *error)
{
    QList<QStringList> rows;
    sqlite3_stmt *statement = nullptr;
    // A failed prepare leaves the statement null, so there is nothing to finalize on this way out.
    // The error is written on failure and left alone on success, so several calls may share one
    // string that is looked at once afterwards.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        // A NULL value has no text and becomes a null string.
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            row << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, c)));
        rows << row;
    }
    sqlite3_finalize(statement);
    return rows;
}

// Runs a statement with the text parameters bound in order.
bool run(sqlite3 *db, const QString &sql, const QStringList &parameters, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    bool ok =
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK;
    // SQLite numbers its parameters from 1. The text is a local of the loop body, so
    // SQLITE_TRANSIENT is needed to make SQLite take its own copy before it goes.
    for (int i = 0; ok && i < parameters.size(); ++i) {
        const QByteArray text = parameters.at(i).toUtf8();
        ok = sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()),
                               SQLITE_TRANSIENT) == SQLITE_OK;
    }
    // Meant for statements that give no rows: a first step that returned a row would count as a
    // failure.
    ok = ok && sqlite3_step(statement) == SQLITE_DONE;
    // Read before the statement is finalized, since the message belongs to the latest call on the
    // connection.
    if (!ok)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return ok;
}

} // namespace

// There must be at least one input and one run for each input, at the same index: write() uses
// inputs.first() in its messages and runs.at(i) beside inputs.at(i).
DatabaseMerge::DatabaseMerge(const QStringList &inputs, const QStringList &runs)
    : inputs(inputs), runs(runs)
{
}

bool DatabaseMerge::write(const QString &output, QString *error) const
{
    PartFile part(output);
    if (!part.create()) {
        *error = part.errorString();
        return false;
    }
    bool ok = true;
    {
        // Lives in a block of its own so that the connection object is gone before the part file
        // is committed below.
        SqliteDatabase database;
        ok = database.open(part.partName());
        sqlite3 *db = database.handle();
        const auto failed = [&](const QString &input, const QString &why) {
            *error = tr("cannot merge %1 into %2: %3").arg(input, output, why);
            return false;
        };
        if (!ok)
            return failed(inputs.first(), database.errorString());
        // First every input's tables and columns, then the rows.
        QList<Table> tables;
        for (const QString &input : inputs) {
            // Checked here because ATTACH can create an empty database for a path that does not
            // exist, and a mistyped name would then pass as an input without tables.
            if (!QFileInfo(input).isFile())
                return failed(input, tr("no such file"));
            QString problem;
            if (!run(db, QStringLiteral("ATTACH DATABASE ?1 AS input"), {input}, &problem))
                return failed(input, problem);
            const QList<QStringList> names =
                query(db,
                      QStringLiteral("SELECT name FROM input.sqlite_master WHERE type = 'table' "
                                     "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"),
                      &problem);
            // Adds this input's tables and columns to the union. With frames(time, joy) in one
            // input and frames(time, fear) in the next, the result is frames(time, joy, fear). A
            // column that several inputs have keeps the type given by the first.
            for (const QStringList &name : names) {
                auto table = std::find_if(tables.begin(), tables.end(),
                                          [&](const Table &t) { return t.name == name.first(); });
                if (table == tables.end()) {
                    tables.append(Table{name.first(), {}});
                    // Appending may move the list's storage, so the iterator is taken anew.
                    table = tables.end() - 1;
                }
                const QList<QStringList> columns = query(
                    db, QStringLiteral("PRAGMA input.table_info(%1)").arg(identifier(name.first())),
                    &problem);
                // In a table_info row, field 1 is the column's name and field 2 its declared type.
                for (const QStringList &column : columns) {
                    const bool known =
                        std::any_of(table->columns.cbegin(), table->columns.cend(),
                                    [&](const Column &c) { return c.name == column.at(1); });
                    if (!known)
                        table->columns.append(Column{column.at(1), column.at(2)});
                }
            }
            // The queries above do not stop at an error; whatever they left in problem is dealt
            // with here.
            if (!problem.isEmpty() || !database.execute("DETACH DATABASE input"))
                return failed(input, problem.isEmpty() ? database.errorString() : problem);
        }
        ok = database.execute("BEGIN") &&
             database.execute("CREATE TABLE runs (run TEXT NOT NULL PRIMARY KEY, file TEXT)");
        for (const Table &table : std::as_const(tables)) {
            QStringList columns{QStringLiteral("run TEXT NOT NULL")};
            // A column may have no declared type; trimming then removes the space left after its
            // name.
            for (const Column &column : table.columns)
                columns << (identifier(column.name) + QLatin1Char(' ') + column.type).trimmed();
            ok = ok && database.execute(
                           QStringLiteral("CREATE TABLE %1 (%2)")
                               .arg(identifier(table.name), columns.join(QLatin1String(", "))));
        }
        if (!ok)
            return failed(inputs.first(), database.errorString());
        ok = database.execute("COMMIT");
        // Each input is copied in a transaction of its own. DETACH comes after COMMIT because
        // SQLite will not detach a database that an open transaction is using.
        for (qsizetype i = 0; ok && i < inputs.size(); ++i) {
            const QString &input = inputs.at(i);
            QString problem;
            ok = run(db, QStringLiteral("ATTACH DATABASE ?1 AS input"), {input}, &problem) &&
                 database.execute("BEGIN") &&
                 run(db, QStringLiteral("INSERT INTO runs (run, file) VALUES (?1, ?2)"),
                     {runs.at(i), input}, &problem);
            const QList<QStringList> names =
                query(db,
                      QStringLiteral("SELECT name FROM input.sqlite_master WHERE type = 'table' "
                                     "AND name NOT LIKE 'sqlite_%'"),
                      &problem);
            for (const QStringList &name : names) {
                const QList<QStringList> columns = query(
                    db, QStringLiteral("PRAGMA input.table_info(%1)").arg(identifier(name.first())),
                    &problem);
                QStringList listed;
                for (const QStringList &column : columns)
                    listed << identifier(column.at(1));
                const QString list = listed.join(QLatin1String(", "));
                // The columns are listed by name on both sides, so their order in the joined table
                // does not matter, and those this input lacks stay NULL. The main and input
                // prefixes tell the two tables of the same name apart.
                ok = ok && run(db,
                               QStringLiteral("INSERT INTO main.%1 (run, %2) SELECT ?1, %2 FROM "
                                              "input.%1")
                                   .arg(identifier(name.first()), list),
                               {runs.at(i)}, &problem);
            }
            ok = ok && database.execute("COMMIT") && database.execute("DETACH DATABASE input");
            if (!ok)
                return failed(input, problem.isEmpty() ? database.errorString() : problem);
        }
    }
    if (!ok || !part.commit()) {
        *error = part.errorString();
        part.discard();
        return false;
    }
    return true;
}
