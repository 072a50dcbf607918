/*
 * Prepares an SQL text once and runs it as often as needed: bind the positions, call run(), bind
 * again.
 */
#include "sqlitestatement.h"

#include "sqlitedatabase.h"

#include <sqlite3.h>

#include <cmath>

SqliteStatement::SqliteStatement(SqliteDatabase &database, const QString &sql) : database(database)
{
    const QByteArray text = sql.toUtf8();
    // The persistent flag tells SQLite that the statement will be kept and used many times.
    if (sqlite3_prepare_v3(database.handle(), text.constData(), int(text.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(database.handle()));
        sqlite3_finalize(statement);
        statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement);
}

void SqliteStatement::bind(int position, qint64 value)
{
    sqlite3_bind_int64(statement, position, value);
}

void SqliteStatement::bind(int position, double value)
{
    if (std::isnan(value))
        sqlite3_bind_null(statement, position);
    else
        sqlite3_bind_double(statement, position, value);
}

void SqliteStatement::bindText(int position, const QByteArray &utf8)
{
    // An empty text stays a text, never NULL.
    sqlite3_bind_text(statement, position, utf8.isNull() ? "" : utf8.constData(), int(utf8.size()),
                      SQLITE_STATIC);
}

void SqliteStatement::bindNull(int position)
{
    sqlite3_bind_null(statement, position);
}

bool SqliteStatement::run()
{
    // One step is the whole run of a statement without rows; a returned row would count as a
    // failure.
    const int status = sqlite3_step(statement);
    if (status != SQLITE_DONE)
        error = QString::fromUtf8(sqlite3_errmsg(database.handle()));
    // SQLite takes no new bindings until a stepped statement is reset. The reset keeps the old
    // values, so a position not bound again runs with its last one.
    sqlite3_reset(statement);
    return status == SQLITE_DONE;
}
