#include "clickableqgraphicsscene.h"

#include <QGraphicsSceneMouseEvent>
#include <QTransform>

ClickableQGraphicsScene::ClickableQGraphicsScene(QObject *parent) : QGraphicsScene(parent) {}

ClickableQGraphicsScene::ClickableQGraphicsScene(const QRectF &sceneRect, QObject *parent)
    : QGraphicsScene(sceneRect, parent)
{
}

void ClickableQGraphicsScene::setMouseTracking(bool tracking)
{
    mouseTracking = tracking;
}

// Items never get move or drag handling here: the scene only reports.
void ClickableQGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mouseTracking)
        return;
    event->accept();
    emit mouseMoved(event->scenePos());
}

// Any button selects; the item on top wins.
void ClickableQGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (QGraphicsItem *item = itemAt(event->scenePos(), QTransform()))
        emit objectClicked(item, event->scenePos());
}
