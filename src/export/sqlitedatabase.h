#ifndef SQLITEDATABASE_H
#define SQLITEDATABASE_H

#include <QString>

struct sqlite3;

// One connection to an SQLite database file, through SQLite's own C
// interface, closed when the object goes. Every call that fails leaves
// SQLite's reason in errorString().
class SqliteDatabase
{
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Creates the file when it is missing.
    bool open(const QString &fileName);
    // Runs statements that return no rows.
    bool execute(const char *sql);
    bool execute(const QString &sql);
    // The most columns a table of this connection may have.
    int columnLimit() const;

    QString errorString() const { return error; }
    sqlite3 *handle() const { return connection; }

private:
    bool fail();

    sqlite3 *connection = nullptr;
    QString error;
};

#endif
