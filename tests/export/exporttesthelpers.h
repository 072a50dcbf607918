#ifndef EXPORTTESTHELPERS_H
#define EXPORTTESTHELPERS_H

// Reading back what the program wrote: pictures in any of its formats,
// movies and CSV text, through the same tools a user would open them with.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdlib>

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
