#include "seriescsv.h"

#include "partfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace {

void appendNumber(QByteArray &out, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// Orders times as numbers, with the times that are not a number last, so
// the rows have one strict order whatever the recording holds.
struct TimeOrder
{
    bool operator()(double a, double b) const
    {
        if (std::isnan(a))
            return false;
        return std::isnan(b) || a < b;
    }
};

} // namespace

QByteArray SeriesCsv::toCsv(const QList<PlotSeries> &series)
{
    // Row of each distinct time: the value per series. Where a series holds
    // two points at one time (frames may repeat a time), the later one is
    // kept, as the map shows the last frame at or before a time.
    std::map<double, QList<const double *>, TimeOrder> rows;
    for (qsizetype s = 0; s < series.size(); ++s) {
        const PlotSeries &one = series.at(s);
        const qsizetype points = std::min(one.times.size(), one.values.size());
        for (qsizetype i = 0; i < points; ++i) {
            QList<const double *> &row = rows[one.times.at(i)];
            if (row.isEmpty())
                row.resize(series.size(), nullptr);
            row[s] = &one.values.at(i);
        }
    }

    QByteArray out("time");
    for (const PlotSeries &one : series) {
        out.append(',');
        appendField(out, one.name);
    }
    out.append('\n');
    for (const auto &[time, values] : rows) {
        appendNumber(out, time);
        for (const double *value : values) {
            out.append(',');
            // A value that is not a number marks a break in the series:
            // no data at that time.
            if (value && !std::isnan(*value))
                appendNumber(out, *value);
        }
        out.append('\n');
    }
    return out;
}

bool SeriesCsv::write(const QString &fileName, const QList<PlotSeries> &series, QString *error)
{
    return writeText(fileName, toCsv(series), error);
}

bool SeriesCsv::writeText(const QString &fileName, const QByteArray &text, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = QCoreApplication::translate("SeriesCsv", "cannot write %1: %2")
                         .arg(fileName, reason);
        return false;
    };
    if (QFileInfo(fileName).isDir())
        return fail(QCoreApplication::translate("SeriesCsv", "it is a folder"));
    PartFile part(fileName);
    if (!part.create()) {
        if (error)
            *error = part.errorString();
        return false;
    }
    QFile file(part.partName());
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(text) != text.size())
        return fail(file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (!part.commit()) {
        if (error)
            *error = part.errorString();
        return false;
    }
    return true;
}

void SeriesCsv::appendField(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\n') &&
        !utf8.contains('\r')) {
        out.append(utf8);
        return;
    }
    out.append('"');
    for (char c : utf8) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

QString SeriesCsv::fileFilter()
{
    return QCoreApplication::translate("SeriesCsv", "CSV Files (*.csv);;All Files (*)");
}
