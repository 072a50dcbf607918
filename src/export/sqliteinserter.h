#ifndef SQLITEINSERTER_H
#define SQLITEINSERTER_H

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class SqliteDatabase;
class SqliteStatement;

// Inserts rows into one table of an open database, many rows to one run of
// a prepared statement: a run per row would spend more in starting and
// ending statements than in storing values. Cells are given row by row,
// each by its column counted from 1, and keep their type; a text is held
// (shared, not copied) until its row is in. finish() puts in every row
// given so far.
class SqliteInserter
{
public:
    // Width is the table's number of columns.
    SqliteInserter(SqliteDatabase &database, const QString &table, int width);
    ~SqliteInserter();
    SqliteInserter(const SqliteInserter &) = delete;
    SqliteInserter &operator=(const SqliteInserter &) = delete;

    // False when the statement could not be prepared.
    bool isValid() const;

    void bind(int column, qint64 value) { cell(column) = Value{Type::Integer, value, 0, {}}; }
    // Not a number is NULL.
    void bind(int column, double value) { cell(column) = Value{Type::Real, 0, value, {}}; }
    void bindText(int column, const QByteArray &utf8)
    {
        cell(column) = Value{Type::Text, 0, 0, utf8};
    }
    void bindNull(int column) { cell(column) = Value{}; }
    // Ends a row; false with errorString() when inserting failed.
    bool endRow();
    // Inserts the rows still waiting.
    bool finish();

    QString errorString() const { return error; }

private:
    enum class Type
    {
        Null,
        Integer,
        Real,
        Text
    };
    struct Value
    {
        Type type = Type::Null;
        qint64 integer = 0;
        double real = 0;
        // Shares the caller's bytes, which outlive the row.
        QByteArray text;
    };

    Value &cell(int column) { return pending[std::size_t(rows * width + column - 1)]; }
    bool insert(SqliteStatement &statement, int count);

    SqliteDatabase &database;
    QString table;
    int width;
    int rowsPerStatement;
    std::unique_ptr<SqliteStatement> full;
    std::vector<Value> pending;
    int rows = 0;
    QString error;
};

#endif
