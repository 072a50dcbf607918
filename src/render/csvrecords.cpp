/*
 * Splits a comma-separated file, plain or gzip-compressed, into a header and rows of raw fields.
 * contents() loads the whole file into memory, and read() then walks it once, byte by byte,
 * tracking whether it is inside quotes. Fields keep their quotes and doubled quotes until
 * unquoted() decodes them, as names() does for the header.
 */
#include "csvrecords.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <zlib.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CsvRecords", text);
}

std::optional<QByteArray> contents(const QString &fileName, QString *error)
{
    if (!fileName.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive)) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = tr("cannot read %1: %2").arg(fileName, file.errorString());
            return std::nullopt;
        }
        return file.readAll();
    }
    gzFile file = gzopen(QFile::encodeName(fileName).constData(), "rb");
    if (!file) {
        *error = tr("cannot read %1").arg(fileName);
        return std::nullopt;
    }
    QByteArray data;
    char buffer[1 << 16];
    int got = 0;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0)
        data.append(buffer, got);
    int code = Z_OK;
    // A compressed file cut short can end the loop without a negative count, so the stream's own
    // code is checked too. The message belongs to the stream and is copied before gzclose() frees
    // it.
    const char *reason = gzerror(file, &code);
    const bool broken = got < 0 || (code != Z_OK && code != Z_STREAM_END);
    const QString why = QString::fromLatin1(reason);
    gzclose(file);
    if (broken) {
        *error = tr("cannot read %1: %2").arg(fileName, why);
        return std::nullopt;
    }
    return data;
}

} // namespace

std::optional<CsvRecords> CsvRecords::read(const QString &fileName, QString *error)
{
    const std::optional<QByteArray> data = contents(fileName, error);
    if (!data)
        return std::nullopt;
    CsvRecords table;
    QList<QByteArray> record;
    QByteArray field;
    bool quoted = false;
    bool any = false;
    // The first record becomes the header. A blank line counts as a record with one empty field.
    const auto endRecord = [&] {
        record << field;
        field.clear();
        if (table.header.isEmpty() && table.rows.isEmpty())
            table.header = record;
        else
            table.rows << record;
        record.clear();
        any = false;
    };
    for (qsizetype i = 0; i < data->size(); ++i) {
        const char c = data->at(i);
        // Commas and line ends inside quotes are plain text. A doubled quote closes the field and
        // reopens it at once, so it needs no case of its own: "a"",b" stays one field.
        if (quoted) {
            field += c;
            if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
            field += c;
            any = true;
        } else if (c == ',') {
            record << field;
            field.clear();
            any = true;
        } else if (c == '\n') {
            if (field.endsWith('\r'))
                field.chop(1);
            endRecord();
        } else {
            field += c;
            any = true;
        }
    }
    // Ends a last line that has no line break; after a final line break nothing is pending and no
    // extra row appears.
    if (any || !field.isEmpty() || !record.isEmpty())
        endRecord();
    if (quoted) {
        *error = tr("%1: a quoted field is not closed").arg(fileName);
        return std::nullopt;
    }
    return table;
}

// The raw field "a"",b" becomes a",b. The length check keeps a lone quote from passing as both
// opening and closing one.
QString CsvRecords::unquoted(const QByteArray &field)
{
    QByteArray text = field;
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2).replace("\"\"", "\"");
    return QString::fromUtf8(text);
}

QStringList CsvRecords::names() const
{
    QStringList result;
    for (const QByteArray &field : header)
        result << unquoted(field);
    return result;
}
