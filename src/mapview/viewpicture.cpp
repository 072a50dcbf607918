#include "viewpicture.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

namespace ViewPicture {

void exportToImage(QGraphicsView *view, QWidget *dialogParent, const QString &caption)
{
    QPixmap picture(view->size());
    picture.fill(Qt::white);
    QPainter painter(&picture);
    view->render(&painter);
    painter.end();

    const QString fileName = askFileName(dialogParent, caption);
    if (!fileName.isEmpty())
        save(picture.toImage(), fileName, dialogParent, caption);
}

QString askFileName(QWidget *dialogParent, const QString &caption)
{
    QString filter;
    QString fileName = QFileDialog::getSaveFileName(
        dialogParent, caption, QStringLiteral("."),
        QCoreApplication::translate("ViewPicture", "PNG Files (*.png);;All Files (*)"), &filter);
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    // "All Files (*)" names no suffix; the picture is then a PNG as well.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return fileName + '.' + (match.hasMatch() ? match.captured(1) : QStringLiteral("png"));
}

void save(const QImage &picture, const QString &fileName, QWidget *dialogParent,
          const QString &caption)
{
    if (!picture.save(fileName))
        QMessageBox::warning(
            dialogParent, caption,
            QCoreApplication::translate("ViewPicture", "The picture could not be saved to %1.")
                .arg(fileName));
}

} // namespace ViewPicture
