#include "viewpicture.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGraphicsView>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>

namespace ViewPicture {

void exportToImage(QGraphicsView *view, QWidget *dialogParent, const QString &caption)
{
    QPixmap picture(view->size());
    picture.fill(Qt::white);
    QPainter painter(&picture);
    view->render(&painter);
    painter.end();

    const QString fileName = QFileDialog::getSaveFileName(
        dialogParent, caption, QStringLiteral("."),
        QCoreApplication::translate("ViewPicture", "PNG Files (*.png);;All Files (*)"));
    if (fileName.isEmpty())
        return;
    if (!picture.toImage().save(fileName))
        QMessageBox::warning(
            dialogParent, caption,
            QCoreApplication::translate("ViewPicture", "The picture could not be saved to %1.")
                .arg(fileName));
}

} // namespace ViewPicture
