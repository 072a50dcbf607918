#ifndef VIEWPICTURE_H
#define VIEWPICTURE_H

#include <QSize>
#include <QString>

class QImage;
class QPicture;
class QWidget;

namespace ViewPicture {

// Asks for the file of a picture under the given caption, PNG first, SVG
// and PDF beside it; a name typed without a suffix gets the chosen filter's
// one. Empty when cancelled.
QString askFileName(QWidget *dialogParent, const QString &caption);

// Writes a recorded drawing of the given size in the format the name's
// suffix names (vector for SVG and PDF); a failed write is reported in a
// box with the caption.
void save(const QPicture &picture, const QSize &size, const QString &fileName,
          QWidget *dialogParent, const QString &caption);
void save(const QImage &picture, const QString &fileName, QWidget *dialogParent,
          const QString &caption);

} // namespace ViewPicture

#endif
