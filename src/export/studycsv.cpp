/*
 * Turns a study's bands into CSV text and leaves the file to SeriesCsv::writeText(). A row stores
 * its condition and emotion as indexes, which are looked up here for their names.
 */
#include "studycsv.h"

#include "seriescsv.h"
#include "studybands.h"

#include <QLocale>

#include <cmath>

namespace {

// Writes its own leading comma, also for a missing number, so the columns stay aligned: an n of 1
// with mean 0.5 and no spread ends the row as 1,0.5,,, with three empty cells.
void appendNumber(QByteArray &out, double value)
{
    out.append(',');
    if (!std::isnan(value))
        out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

} // namespace

QByteArray StudyCsv::toCsv(const StudyBands &bands)
{
    QByteArray out("condition,time,emotion,n,mean,sd,ci_low,ci_high\n");
    for (const StudyBands::Row &row : bands.getRows()) {
        SeriesCsv::appendField(out, bands.getConditions().at(row.condition));
        appendNumber(out, row.time);
        out.append(',');
        SeriesCsv::appendField(out, bands.getEmotions().at(row.emotion));
        out.append(',');
        out.append(QByteArray::number(row.n));
        appendNumber(out, row.mean);
        appendNumber(out, row.sd);
        appendNumber(out, row.ciLow);
        appendNumber(out, row.ciHigh);
        out.append('\n');
    }
    return out;
}

bool StudyCsv::write(const QString &fileName, const StudyBands &bands, QString *error)
{
    return SeriesCsv::writeText(fileName, toCsv(bands), error);
}
