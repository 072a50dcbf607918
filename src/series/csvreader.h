#ifndef CSVREADER_H
#define CSVREADER_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Comma-separated values as RFC 4180 reads them: fields in double quotes
// may hold commas, line breaks and doubled quotes; lines end in LF or CRLF;
// a byte-order mark at the start is skipped. Text is UTF-8. Lines without
// any text are left out.
class CsvReader
{
public:
    // False with a one-line reason (naming the line) when a quoted field is
    // never closed or text follows its closing quote.
    static bool parse(const QByteArray &text, QList<QStringList> *rows, QString *error);
};

#endif
