#ifndef CLICKABLEQGRAPHICSSCENE_H
#define CLICKABLEQGRAPHICSSCENE_H

#include <QGraphicsScene>
#include <QPointF>

class QGraphicsItem;

// A scene that reports the item under a released mouse button with where
// it was released and, when switched on, every mouse position.
class ClickableQGraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit ClickableQGraphicsScene(QObject *parent);
    ClickableQGraphicsScene(const QRectF &sceneRect, QObject *parent);

    void setMouseTracking(bool tracking);

signals:
    void objectClicked(QGraphicsItem *item, QPointF scenePoint);
    void mouseMoved(QPointF point);

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool mouseTracking = false;
};

#endif
