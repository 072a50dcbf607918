/*
 * Picks a format from the file name's suffix, draws into a hidden part file and renames that to
 * the requested name at the end. Folders and unknown suffixes are refused before anything is
 * created. The caller's draw function runs once per picture, on a painter for an image, an SVG
 * generator or a PDF writer.
 */
#include "picturewriter.h"

#include "partfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PictureWriter", text);
}

// Gives the suffix in the lower case that Qt uses for its format names, so map.PNG becomes png.
QByteArray rasterFormat(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toLower().toLatin1();
}

// Returns false whatever happens, so that a caller can report and leave in one statement; a null
// error drops the message.
bool setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// One pixel of the picture is one point of the page.
void drawPdf(QIODevice *device, const QSize &size, const PictureWriter::Draw &draw)
{
    QPdfWriter pdf(device);
    pdf.setCreator(QStringLiteral("Orvelle"));
    // At 72 dots per inch a painter unit is one point, so a picture 800 wide asks for a page 800
    // points wide.
    pdf.setResolution(72);
    pdf.setPageLayout(
        QPageLayout(QPageSize(QSizeF(size), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    // Declared after the writer and so destroyed before it: painting has to end while its device
    // still exists. The SVG painter below relies on the same order.
    QPainter painter(&pdf);
    draw(painter);
}

void drawSvg(QIODevice *device, const QSize &size, const PictureWriter::Draw &draw)
{
    QSvgGenerator svg;
    svg.setOutputDevice(device);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QStringLiteral("Orvelle"));
    QPainter painter(&svg);
    draw(painter);
}

} // namespace

PictureWriter::Format PictureWriter::formatFor(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return Format::Svg;
    if (suffix == QLatin1String("pdf"))
        return Format::Pdf;
    // Also the answer for a missing or unknown suffix; canWrite() is what turns those down.
    return Format::Raster;
}

QString PictureWriter::fileFilter()
{
    return tr("PNG Files (*.png);;SVG Files (*.svg);;PDF Files (*.pdf);;All Files (*)");
}

// The vector formats have writers of their own here, so only raster suffixes are looked up among
// Qt's image formats.
bool PictureWriter::canWrite(const QString &fileName)
{
    return formatFor(fileName) != Format::Raster ||
           QImageWriter::supportedImageFormats().contains(rasterFormat(fileName));
}

bool PictureWriter::write(const QString &fileName, const QSize &size, const Draw &draw,
                          QString *error)
{
    if (QFileInfo(fileName).isDir())
        return setError(error, tr("cannot write %1: it is a folder").arg(fileName));
    if (!canWrite(fileName))
        return setError(error, tr("cannot write %1: unknown picture format; use .png, .svg, "
                                  ".pdf or another image suffix")
                                   .arg(fileName));

    // Declared before the file, so on an early return the file is closed first and the part then
    // removed.
    PartFile part(fileName);
    if (!part.create())
        return setError(error, part.errorString());
    QFile file(part.partName());
    if (!file.open(QIODevice::WriteOnly))
        return setError(error, tr("cannot write %1: %2").arg(fileName, file.errorString()));

    switch (formatFor(fileName)) {
    case Format::Svg:
        drawSvg(&file, size, draw);
        break;
    case Format::Pdf:
        drawPdf(&file, size, draw);
        break;
    case Format::Raster: {
        QImage image(size, QImage::Format_RGB32);
        // A new image holds undefined pixels, so whatever the drawing leaves bare would otherwise
        // be noise.
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            draw(painter);
        }
        // The format is passed explicitly because the part's own name ends in .part and says
        // nothing of it.
        QImageWriter writer(&file, rasterFormat(fileName));
        // For PNG: light compression. Flat map colours pack well anyway, and
        // the default level takes several times as long.
        if (rasterFormat(fileName) == "png")
            writer.setQuality(80);
        if (!writer.write(image))
            return setError(error, tr("cannot write %1: %2").arg(fileName, writer.errorString()));
        break;
    }
    }
    // Closing writes out what is still buffered, so a full disk may show only here. The check has
    // to come before commit(), which would otherwise replace an older picture with a broken one.
    file.close();
    if (file.error() != QFileDevice::NoError)
        return setError(error, tr("cannot write %1: %2").arg(fileName, file.errorString()));
    if (!part.commit())
        return setError(error, part.errorString());
    return true;
}
