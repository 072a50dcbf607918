#ifndef BATCHINSERT_H
#define BATCHINSERT_H

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// Inserts rows into one table of an open database, many rows to a prepared
// statement: a statement per row would cost most of a large export's time
// in preparing and stepping statements instead of in storing values.
class BatchInsert
{
public:
    // Width is the table's number of columns.
    BatchInsert(const QSqlDatabase &database, const QString &table, int width);

    // The next cell, row by row and column by column; a null QVariant is
    // NULL.
    void add(const QVariant &value) { pending.append(value); }
    // Ends a row; false with errorString() when a statement failed.
    bool endRow();
    // Inserts the rows still waiting.
    bool finish();

    QString errorString() const { return error; }

private:
    bool insert(QSqlQuery &query);
    bool prepare(QSqlQuery &query, int rows);

    QSqlDatabase database;
    QString table;
    int width;
    int rows = 0;
    QSqlQuery full;
    bool prepared = false;
    QList<QVariant> pending;
    QString error;
};

#endif
