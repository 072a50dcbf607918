#ifndef CSVRECORDS_H
#define CSVRECORDS_H

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A table read from a CSV file, plain or gzip-compressed (by its .gz
// suffix). Fields are kept as they were written, quotes and all, so they go
// into another table unchanged; names() gives the header's names unquoted.
class CsvRecords
{
public:
    // Nothing, with *error set, when the file cannot be read.
    static std::optional<CsvRecords> read(const QString &fileName, QString *error);
    // The field's text without its quotes.
    static QString unquoted(const QByteArray &field);

    QList<QByteArray> header;
    QList<QList<QByteArray>> rows;

    QStringList names() const;
};

#endif
