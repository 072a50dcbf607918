/*
 * Turns mouse events caught on the view's viewport into a dashed outline in the scene and, at the
 * end, one closed path. A qualifying press starts the outline, moves reshape it, and the release
 * adds the last point and emits the path. The outline pointer doubles as the drawing state: moves
 * and releases are taken over only while it is set.
 */
#include "mapshapeselection.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPen>

namespace {

// Above the circles and the selection ring.
constexpr qreal OutlineZ = 10;

} // namespace

MapShapeSelection::MapShapeSelection(QGraphicsView *view, QObject *parent)
    : QObject(parent), view(view), viewport(view->viewport())
{
    viewport->installEventFilter(this);
}

bool MapShapeSelection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != viewport)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !(mouse->modifiers() & Qt::ShiftModifier))
            break;
        start(view->mapToScene(mouse->position().toPoint()),
              mouse->modifiers().testFlag(Qt::AltModifier));
        return true;
    }
    case QEvent::MouseMove:
        if (!isDrawing())
            break;
        extend(view->mapToScene(static_cast<QMouseEvent *>(event)->position().toPoint()));
        return true;
    case QEvent::MouseButtonRelease:
        if (!isDrawing())
            break;
        extend(view->mapToScene(static_cast<QMouseEvent *>(event)->position().toPoint()));
        finish();
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void MapShapeSelection::start(const QPointF &scenePoint, bool lasso)
{
    delete outline;
    anchor = scenePoint;
    lassoing = lasso;
    shape = QPainterPath(scenePoint);
    QPen pen(Qt::black, 1, Qt::DashLine);
    pen.setCosmetic(true);
    outline = view->scene()->addPath(shape, pen);
    outline->setZValue(OutlineZ);
}

void MapShapeSelection::extend(const QPointF &scenePoint)
{
    if (lassoing) {
        shape.lineTo(scenePoint);
    } else {
        // Rebuilt from the anchor each time; a drag up or to the left would give a negative size
        // without normalized().
        shape = QPainterPath();
        shape.addRect(QRectF(anchor, scenePoint).normalized());
    }
    outline->setPath(shape);
}

void MapShapeSelection::finish()
{
    QPainterPath drawn = shape;
    drawn.closeSubpath();
    // Deleting the item also takes it out of the scene. The pointer is cleared before the signal,
    // so slots already find isDrawing() false.
    delete outline;
    outline = nullptr;
    const QRectF bounds = drawn.boundingRect();
    if (bounds.width() > 0 && bounds.height() > 0)
        emit shapeDrawn(drawn);
}
