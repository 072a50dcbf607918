/*
 * Asks where a picture should go and writes it there, be it a recorded drawing or finished pixels.
 * Both save functions wrap their picture in a drawing callback and pass it to one local helper,
 * which runs the writer and warns on failure. An empty name from askFileName means there is
 * nothing to save, so it has to be tested before save is called.
 */
#include "viewpicture.h"

#include "picturewriter.h"
#include "prompts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QRegularExpression>

namespace ViewPicture {

namespace {

void write(const QString &fileName, const QSize &size, const PictureWriter::Draw &draw,
           QWidget *dialogParent, const QString &caption)
{
    // The writer comes first in the condition, so the picture is written with or without prompts;
    // they only carry the message.
    if (!PictureWriter::write(fileName, size, draw) && Prompts::installed())
        Prompts::installed()->warn(
            dialogParent, caption,
            QCoreApplication::translate("ViewPicture", "The picture could not be saved to %1.")
                .arg(fileName));
}

} // namespace

QString askFileName(QWidget *dialogParent, const QString &caption)
{
    Prompts *prompts = Prompts::installed();
    if (!prompts)
        return QString();
    QString filter;
    QString fileName =
        prompts->saveFileName(dialogParent, caption, PictureWriter::fileFilter(), &filter);
    // A typed v1.2 already has the suffix 2 and is returned unchanged.
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    // "All Files (*)" names no suffix; the picture is then a PNG as well.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    // The first pattern in the filter wins: one holding *.svg turns map into map.svg.
    const QRegularExpressionMatch match = pattern.match(filter);
    return fileName + '.' + (match.hasMatch() ? match.captured(1) : QStringLiteral("png"));
}

void save(const QPicture &picture, const QSize &size, const QString &fileName,
          QWidget *dialogParent, const QString &caption)
{
    const auto play = [&picture](QPainter &painter) {
        // Playing scales by the device's resolution against the screen's
        // (SVG and PDF are 72 dots per inch); a pixel must stay a pixel.
        const QPaintDevice *device = painter.device();
        // With a picture at 96 dots per inch and a device at 72, play shrinks by 72/96, so scaling
        // by 96/72 beforehand cancels it.
        painter.scale(qreal(picture.logicalDpiX()) / device->logicalDpiX(),
                      qreal(picture.logicalDpiY()) / device->logicalDpiY());
        QPicture(picture).play(&painter);
    };
    write(fileName, size, play, dialogParent, caption);
}

void save(const QImage &picture, const QString &fileName, QWidget *dialogParent,
          const QString &caption)
{
    write(
        fileName, picture.size(),
        [&picture](QPainter &painter) { painter.drawImage(0, 0, picture); }, dialogParent, caption);
}

} // namespace ViewPicture
