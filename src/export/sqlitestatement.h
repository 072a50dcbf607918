#ifndef SQLITESTATEMENT_H
#define SQLITESTATEMENT_H

#include <QByteArray>
#include <QString>

class SqliteDatabase;
struct sqlite3_stmt;

// One prepared statement of an open database, run again and again with new
// values: an insert costs binding its values and one step, with no text to
// build or parse per row. Values are bound by position, counted from 1, and
// keep their type: an integer, a double (not a number is NULL), a text or
// NULL.
class SqliteStatement
{
public:
    SqliteStatement(SqliteDatabase &database, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // False when the statement could not be prepared.
    bool isValid() const { return statement != nullptr; }

    void bind(int position, qint64 value);
    void bind(int position, double value);
    // The bytes must stay unchanged until the statement has run.
    void bindText(int position, const QByteArray &utf8);
    void bindNull(int position);
    // Runs the statement with the values bound, ready to run again;
    // false with errorString() when it failed.
    bool run();

    QString errorString() const { return error; }

private:
    SqliteDatabase &database;
    sqlite3_stmt *statement = nullptr;
    QString error;
};

#endif
