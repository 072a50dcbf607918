/*
 * Decodes the bytes once and walks the text with a single index: an inner loop consumes a quoted
 * field whole, the outer loop handles separators and plain characters, and endRow hands each
 * finished row to the caller's list. Rows are appended without clearing that list, and those read
 * before an error stay in it, so the returned value decides whether they count.
 */
#include "csvreader.h"

#include <QCoreApplication>

bool CsvReader::parse(const QByteArray &bytes, QList<QStringList> *rows, QString *error)
{
    const QString text = QString::fromUtf8(bytes);
    qsizetype i = text.startsWith(QChar(0xfeff)) ? 1 : 0;
    const qsizetype end = text.size();
    int line = 1;
    QStringList row;
    QString field;
    // Whether the row holds anything yet, so that an empty line is no row.
    bool rowStarted = false;
    const auto endRow = [&] {
        if (rowStarted || !field.isEmpty()) {
            row << field;
            rows->append(row);
        }
        row.clear();
        field.clear();
        rowStarted = false;
    };
    while (i < end) {
        const QChar c = text.at(i);
        // Only a quote at the very start of a field opens quoting; in ab"c it is kept as text.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            const int opened = line;
            ++i;
            bool closed = false;
            while (i < end) {
                const QChar q = text.at(i++);
                if (q == QLatin1Char('"')) {
                    // i already stands past q here, so "a""b" gives a"b.
                    if (i < end && text.at(i) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                if (q == QLatin1Char('\n'))
                    ++line;
                field += q;
            }
            if (!closed) {
                *error = QCoreApplication::translate("CsvReader",
                                                     "line %1: a quoted field is never closed")
                             .arg(opened);
                return false;
            }
            // Keeps a line holding only "" as a row with one empty field.
            rowStarted = true;
            if (i < end && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\n') &&
                text.at(i) != QLatin1Char('\r')) {
                *error =
                    QCoreApplication::translate("CsvReader", "line %1: text after a closing quote")
                        .arg(line);
                return false;
            }
            // i stands on the separator, which the outer loop must still see; the ++i below would
            // swallow it.
            continue;
        }
        if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
            rowStarted = true;
        } else if (c == QLatin1Char('\r') && i + 1 < end && text.at(i + 1) == QLatin1Char('\n')) {
            // The LF ends the row.
        } else if (c == QLatin1Char('\n')) {
            endRow();
            ++line;
        } else {
            field += c;
        }
        ++i;
    }
    // The last line may lack its line break; after a final LF this adds nothing.
    endRow();
    return true;
}
