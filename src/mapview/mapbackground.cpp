#include "mapbackground.h"

#include <QBrush>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPen>
#include <QPixmap>

#include <algorithm>

void MapBackground::place(QGraphicsScene *scene, QGraphicsView *view, const QString &picturePath,
                          qreal z)
{
    const QSizeF sceneSize = scene->sceneRect().size();
    // Only a regular file is read: opening a named pipe would wait for a
    // writer on this thread, and a device may never end.
    const QPixmap picture = QFileInfo(picturePath).isFile() ? QPixmap(picturePath) : QPixmap();
    if (!picturePath.isEmpty()) {
        QGraphicsPixmapItem *item = scene->addPixmap(picture);
        item->setZValue(z);
        item->setTransformationMode(Qt::SmoothTransformation);
        // One factor for both axes, centred on the area.
        if (!picture.isNull()) {
            const qreal factor = std::min(sceneSize.width() / picture.width(),
                                          sceneSize.height() / picture.height());
            item->setTransform(QTransform::fromScale(factor, factor));
            item->setPos((sceneSize.width() - picture.width() * factor) / 2,
                         (sceneSize.height() - picture.height() * factor) / 2);
        }
    } else {
        view->setBackgroundBrush(QBrush(Qt::white));
    }
    // Without a picture the user would not see where the area ends.
    if (picture.isNull()) {
        QPen pen(Qt::darkGray, 1);
        pen.setCosmetic(true);
        scene->addRect(scene->sceneRect(), pen)->setZValue(z);
    }
}
