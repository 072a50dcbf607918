#ifndef SERIESCSV_H
#define SERIESCSV_H

#include "plotseries.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Plot series as comma-separated values: a header "time,<series names>",
// then one row per distinct time of any series, in time order, with an
// empty cell where a series has no point at that time (or a break, a value
// that is not a number). Numbers are written
// in the shortest form that reads back as the same double; names holding a
// comma, a quote or a line break are quoted.
class SeriesCsv
{
public:
    static QByteArray toCsv(const QList<PlotSeries> &series);
    // False with a one-line reason in *error when the file could not be
    // written; a file is written whole or not at all.
    static bool write(const QString &fileName, const QList<PlotSeries> &series,
                      QString *error = nullptr);
    // The same for text made elsewhere: written whole or not at all.
    static bool writeText(const QString &fileName, const QByteArray &text,
                          QString *error = nullptr);
    static QString fileFilter();
    // Appends one cell: the text as UTF-8, quoted as RFC 4180 says when it
    // holds a comma, a quote or a line break. The tables use it too.
    static void appendField(QByteArray &out, const QString &text);
};

#endif
