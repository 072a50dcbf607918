/*
 * Wraps one SQLite connection: open() makes it, execute() runs SQL on it, and a failing call
 * copies SQLite's message into error.
 */
#include "sqlitedatabase.h"

#include <sqlite3.h>

SqliteDatabase::~SqliteDatabase()
{
    // SQLite may hand out a connection even when opening failed, so it is closed in either case;
    // closing null does nothing.
    sqlite3_close_v2(connection);
}

bool SqliteDatabase::open(const QString &fileName)
{
    // No mutexes: a connection is used by one thread at a time.
    const int status =
        sqlite3_open_v2(fileName.toUtf8().constData(), &connection,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (status == SQLITE_OK)
        return true;
    error = connection ? QString::fromUtf8(sqlite3_errmsg(connection))
                       : QString::fromUtf8(sqlite3_errstr(status));
    return false;
}

bool SqliteDatabase::execute(const char *sql)
{
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK || fail();
}

bool SqliteDatabase::execute(const QString &sql)
{
    return execute(sql.toUtf8().constData());
}

int SqliteDatabase::columnLimit() const
{
    // A negative value reads the limit without changing it.
    return sqlite3_limit(connection, SQLITE_LIMIT_COLUMN, -1);
}

bool SqliteDatabase::fail()
{
    error = QString::fromUtf8(sqlite3_errmsg(connection));
    return false;
}
