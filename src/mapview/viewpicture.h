#ifndef VIEWPICTURE_H
#define VIEWPICTURE_H

#include <QSize>
#include <QString>

class QGraphicsView;
class QImage;
class QPicture;
class QWidget;

namespace ViewPicture {

// Saves what a view shows as a picture: the picture is taken first (the
// view may change while the dialog is open), then a file is asked for under
// the given caption; a cancelled dialog does nothing, a failed write is
// reported in a box with the same caption.
void exportToImage(QGraphicsView *view, QWidget *dialogParent, const QString &caption);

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
