#ifndef EXPORTTESTHELPERS_H
#define EXPORTTESTHELPERS_H

// Reading back what the program wrote: pictures in any of its formats,
// movies and CSV text, through the same tools a user would open them with.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdlib>
#include <sqlite3.h>

// The files a folder holds, hidden ones too: what an export left behind.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Splits CSV text into rows of cells, undoing the quoting.
inline QList<QStringList> readCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text.at(i + 1) == '"')
                cell += text.at(++i);
            else if (c == '"')
                quoted = false;
            else
                cell += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << cell;
            cell.clear();
        } else if (c == '\n') {
            rows << (row << cell);
            row.clear();
            cell.clear();
        } else {
            cell += c;
        }
    }
    return rows;
}

// The rows a query of an SQLite database gives, each value as text: NULL a
// null string, a REAL in its shortest form; the column names first. Empty
// when the file cannot be read or the query fails.
inline QList<QStringList> queryDatabase(const QString &fileName, const QString &sql)
{
    sqlite3 *database = nullptr;
    QList<QStringList> rows;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_open_v2(fileName.toUtf8().constData(), &database, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(database, sql.toUtf8().constData(), -1, &statement, nullptr) ==
            SQLITE_OK) {
        const int columns = sqlite3_column_count(statement);
        QStringList header;
        for (int i = 0; i < columns; ++i)
            header << QString::fromUtf8(sqlite3_column_name(statement, i));
        rows << header;
        int status = SQLITE_ROW;
        while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(statement, i)) {
                case SQLITE_NULL:
                    row << QString();
                    break;
                case SQLITE_FLOAT:
                    row << QString::number(sqlite3_column_double(statement, i), 'g',
                                           QLocale::FloatingPointShortest);
                    break;
                default:
                    row << QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(statement, i)),
                        sqlite3_column_bytes(statement, i));
                }
            }
            rows << row;
        }
        if (status != SQLITE_DONE)
            rows.clear();
    }
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return rows;
}

// Whether two colours differ by at most the tolerance in every channel.
inline bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A PNG, SVG or PDF file as pixels: SVG drawn on white, one pixel per unit of
// its view box (its page size is in millimetres, so not in pixels), PDF
// converted by pdftoppm at one pixel per point (its page beside the file, as
// FILE-page.png). A null image when the file cannot be read.
inline QImage readPicture(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        QSvgRenderer svg(fileName);
        if (!svg.isValid())
            return QImage();
        QImage picture(svg.viewBox().size(), QImage::Format_ARGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        svg.render(&painter);
        return picture;
    }
    if (suffix == QLatin1String("pdf")) {
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral("pdftoppm"),
                       {"-r", "72", "-png", "-singlefile", fileName, fileName + "-page"});
        if (!pdftoppm.waitForFinished(-1) || pdftoppm.exitStatus() != QProcess::NormalExit ||
            pdftoppm.exitCode() != 0)
            return QImage();
        return QImage(fileName + "-page.png");
    }
    return QImage(fileName);
}

// A movie's width, height, frame count and duration as ffprobe reads them.
inline QStringList probeMovie(const QString &fileName)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                   "stream=width,height,nb_read_frames:format=duration", "-of",
                   "default=noprint_wrappers=1:nokey=1", fileName});
    ffprobe.waitForFinished(-1);
    return QString::fromLatin1(ffprobe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

#endif
