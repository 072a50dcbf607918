#ifndef MAPSHAPESELECTION_H
#define MAPSHAPESELECTION_H

#include <QObject>
#include <QPainterPath>
#include <QPointF>

class QGraphicsPathItem;
class QGraphicsView;
class QWidget;

// Drawing a shape on the map to pick agents with: Shift and a drag draws a
// rectangle, Shift+Alt and a drag a free lasso. The shape shows as a dashed
// outline while drawn and is reported in scene coordinates when the button
// is let go. Other presses pass through to the view untouched.
class MapShapeSelection : public QObject
{
    Q_OBJECT

public:
    MapShapeSelection(QGraphicsView *view, QObject *parent);

    bool isDrawing() const { return outline != nullptr; }

signals:
    // A closed shape with an inside; a click without a drag draws none.
    void shapeDrawn(const QPainterPath &sceneShape);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start(const QPointF &scenePoint, bool lasso);
    void extend(const QPointF &scenePoint);
    void finish();

    QGraphicsView *view;
    // Kept apart from the view: while the view is destroyed its viewport
    // still sends events here, and the view can no longer be asked for it.
    QWidget *viewport;
    QGraphicsPathItem *outline = nullptr;
    QPainterPath shape;
    QPointF anchor;
    bool lassoing = false;
};

#endif
