#ifndef PICTUREWRITER_H
#define PICTUREWRITER_H

#include <QSize>
#include <QString>

#include <functional>

class QPainter;

// Writes a picture in the format its file name's suffix names: SVG and PDF
// as vector drawings, every other suffix as a raster image of that format.
// The drawing is made by a function, so the same code draws onto screen,
// image, SVG generator and PDF writer. A file is either written whole or
// not at all.
class PictureWriter
{
public:
    enum class Format
    {
        Raster,
        Svg,
        Pdf
    };
    // Draws the picture into the rectangle (0, 0, size) of the painter.
    using Draw = std::function<void(QPainter &painter)>;

    static Format formatFor(const QString &fileName);
    // The save dialog's filter: PNG first, then the vector formats.
    static QString fileFilter();
    // Whether the suffix names a format this writer can write.
    static bool canWrite(const QString &fileName);

    // False with a one-line reason in *error when the file could not be
    // written (unknown format, a folder, no permission, a full disk).
    static bool write(const QString &fileName, const QSize &size, const Draw &draw,
                      QString *error = nullptr);
};

#endif
