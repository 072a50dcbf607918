#include "agentlayer.h"

#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace {

// From the painter's logical coordinates to the pixels of its device, left
// out where the device lies inside a window: the painter adds that itself.
QTransform toDevicePixels(const QPainter *painter)
{
    const qreal ratio = painter->device()->devicePixelRatio();
    return painter->combinedTransform() * QTransform::fromScale(ratio, ratio);
}

} // namespace

AgentLayer::AgentLayer(const QRectF &area, qreal diameter)
    : area(area), diameter(diameter),
      bounds(area.adjusted(-diameter, -diameter, diameter, diameter))
{
    setFlag(ItemUsesExtendedStyleOption);
}

void AgentLayer::setSkippingCovered(bool on)
{
    rasteriser.setSkippingCovered(on);
    frameKept = false;
    update();
}

void AgentLayer::setCircles(std::vector<Circle> circles)
{
    this->circles = std::move(circles);
    gridReady = false;
    frameKept = false;
    // Circles outside the area still show around it, and what the view
    // repaints of the item must reach them.
    float left = float(area.left());
    float top = float(area.top());
    float right = float(area.right());
    float bottom = float(area.bottom());
    for (const Circle &circle : this->circles) {
        left = std::min(left, circle.x);
        top = std::min(top, circle.y);
        right = std::max(right, circle.x);
        bottom = std::max(bottom, circle.y);
    }
    const QRectF reach = QRectF(QPointF(left, top), QPointF(right, bottom))
                             .adjusted(-1, -1, diameter + 1, diameter + 1);
    if (reach != bounds) {
        prepareGeometryChange();
        bounds = reach;
    }
    update();
}

int AgentLayer::agentAt(const QPointF &scenePoint) const
{
    if (!std::isfinite(scenePoint.x()) || !std::isfinite(scenePoint.y()))
        return -1;
    if (!gridReady) {
        grid.build(area, diameter, circles);
        gridReady = true;
    }
    const std::int64_t best = grid.topmostAt(mapFromScene(scenePoint), circles);
    return best < 0 ? -1 : circles[std::size_t(best)].number;
}

const AgentLayer::Circle *AgentLayer::circleOf(int number) const
{
    // An agent's number is its place in every frame that lists all agents.
    if (number >= 0 && std::size_t(number) < circles.size() && circles[number].number == number)
        return &circles[number];
    for (const Circle &circle : circles) {
        if (circle.number == number)
            return &circle;
    }
    return nullptr;
}

QRectF AgentLayer::boundingRect() const
{
    return bounds;
}

bool AgentLayer::contains(const QPointF &point) const
{
    return agentAt(mapToScene(point)) >= 0;
}

bool AgentLayer::collidesWithPath(const QPainterPath &path, Qt::ItemSelectionMode) const
{
    // The scene asks about a point as a tiny square at it.
    return contains(path.boundingRect().topLeft());
}

void AgentLayer::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (circles.empty() || !(diameter > 0))
        return;
    const QRectF exposed = option ? option->exposedRect : boundingRect();
    const QTransform toDevice = toDevicePixels(painter);
    const qreal deviceDiameter = diameter * toDevice.m11();
    const bool raster =
        painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster;
    if (raster && toDevice.type() <= QTransform::TxScale && toDevice.m11() == toDevice.m22() &&
        deviceDiameter <= CircleRasteriser::largestDiameter && deviceDiameter > 0)
        paintSprites(painter, exposed);
    else
        paintEllipses(painter, exposed);
}

void AgentLayer::paintEllipses(QPainter *painter, const QRectF &exposed) const
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF reach = exposed.adjusted(-diameter, -diameter, 0, 0);
    for (const Circle &circle : circles) {
        if (qAlpha(circle.color) == 0 || !reach.contains(circle.x, circle.y))
            continue;
        painter->setBrush(QColor::fromRgba(circle.color));
        painter->drawEllipse(QRectF(circle.x, circle.y, diameter, diameter));
    }
    painter->restore();
}

void AgentLayer::paintSprites(QPainter *painter, const QRectF &exposed)
{
    const QTransform toDevice = toDevicePixels(painter);
    // The part of the device to fill, in whole pixels; cut down before it
    // is rounded, as far circles reach far beyond what an int holds.
    const QRectF device(0, 0, painter->device()->width() * painter->device()->devicePixelRatio(),
                        painter->device()->height() * painter->device()->devicePixelRatio());
    const QRect shown = toDevice.mapRect(exposed).intersected(device).toAlignedRect();
    // All of the layer the device shows is laid at once and kept until the
    // circles or the view change: repainting a part of it, as when the
    // pointer moves over the map, takes that part from what is kept.
    const QRect clip = toDevice.mapRect(boundingRect()).intersected(device).toAlignedRect();
    const QRect part = shown.intersected(clip);
    if (part.isEmpty())
        return;
    if (!frameKept || keptTransform != toDevice || frame.size() != clip.size() ||
        keptCorner != clip.topLeft()) {
        if (frame.size() != clip.size())
            frame = QImage(clip.size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(0);
        rasteriser.lay(frame, clip.topLeft(), circles, diameter, toDevice.m11(),
                       QPointF(toDevice.dx(), toDevice.dy()));
        frameKept = true;
        keptTransform = toDevice;
        keptCorner = clip.topLeft();
    }

    painter->save();
    // Pixels of the device, whatever its ratio to logical pixels.
    const qreal ratio = painter->device()->devicePixelRatio();
    painter->setViewTransformEnabled(false);
    painter->setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter->drawImage(part.topLeft(), frame, part.translated(-clip.topLeft()));
    painter->restore();
}
