#ifndef VIEWPICTURE_H
#define VIEWPICTURE_H

#include <QString>

class QGraphicsView;
class QWidget;

namespace ViewPicture {

// Saves what a view shows as a picture: the picture is taken first (the
// view may change while the dialog is open), then a file is asked for under
// the given caption; a cancelled dialog does nothing, a failed write is
// reported in a box with the same caption.
void exportToImage(QGraphicsView *view, QWidget *dialogParent, const QString &caption);

} // namespace ViewPicture

#endif
