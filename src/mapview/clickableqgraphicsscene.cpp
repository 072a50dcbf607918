#include "clickableqgraphicsscene.h"

// Placeholder until the map view lands.
ClickableQGraphicsScene::ClickableQGraphicsScene(QObject *parent) : QGraphicsScene(parent) {}
ClickableQGraphicsScene::ClickableQGraphicsScene(const QRectF &sceneRect, QObject *parent)
    : QGraphicsScene(sceneRect, parent)
{
}
void ClickableQGraphicsScene::setMouseTracking(bool tracking)
{
    mouseTracking = tracking;
}
void ClickableQGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent *) {}
void ClickableQGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *) {}
