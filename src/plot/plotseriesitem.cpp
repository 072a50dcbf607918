/*
 * Collects the dots or segments of one series and paints those near the exposed area, leaving out
 * points that would land on a device pixel already covered. Adding a dot or segment repaints only
 * its surroundings. The bounds are set once in the constructor and do not grow, so what is added
 * must lie within them.
 */
#include "plotseriesitem.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QSet>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {

// Long series have dots of one unit and lines three units wide; the margin
// keeps both inside the bounds.
constexpr qreal dotDiameter = 1;
constexpr qreal lineWidth = 3;
constexpr qreal margin = lineWidth;

quint64 pixelOf(const QPointF &device)
{
    // Puts x in the upper 32 bits and y in the lower. The cast to quint32 keeps a negative y from
    // spilling its sign into x: (2.7, -0.5) gives 2 above and 0xFFFFFFFF below.
    return (quint64(quint32(qint32(std::floor(device.x())))) << 32) |
           quint32(qint32(std::floor(device.y())));
}

} // namespace

PlotSeriesItem::PlotSeriesItem(Kind kind, const QColor &color, const QRectF &bounds)
    : seriesKind(kind), seriesColor(color),
      bounds(bounds.adjusted(-margin, -margin, margin, margin))
{
    // Without this flag exposedRect is the whole bounding rectangle, and paint could skip nothing.
    setFlag(ItemUsesExtendedStyleOption);
}

void PlotSeriesItem::addDot(const QPointF &centre)
{
    dotCentres.append(centre);
    update(QRectF(centre.x() - margin, centre.y() - margin, 2 * margin, 2 * margin));
}

void PlotSeriesItem::addSegment(const QLineF &segment)
{
    segmentLines.append(segment);
    update(
        QRectF(segment.p1(), segment.p2()).normalized().adjusted(-margin, -margin, margin, margin));
}

QRectF PlotSeriesItem::boundingRect() const
{
    return bounds;
}

void PlotSeriesItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const QRectF exposed = option->exposedRect.adjusted(-margin, -margin, margin, margin);
    if (seriesKind == Dots)
        paintDots(painter, exposed);
    else
        paintSegments(painter, exposed);
}

void PlotSeriesItem::paintDots(QPainter *painter, const QRectF &exposed) const
{
    QPen pen(seriesColor);
    // A cosmetic pen keeps its width in device pixels, so dots stay visible when zoomed far out.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(seriesColor);
    const QTransform toDevice = painter->worldTransform();
    QSet<quint64> drawn;
    for (const QPointF &centre : dotCentres) {
        if (!exposed.contains(centre))
            continue;
        // An unchanged size after the insert means another dot already took this pixel.
        const qsizetype before = drawn.size();
        drawn.insert(pixelOf(toDevice.map(centre)));
        if (drawn.size() == before)
            continue;
        painter->drawEllipse(QRectF(centre.x() - dotDiameter / 2, centre.y() - dotDiameter / 2,
                                    dotDiameter, dotDiameter));
    }
}

void PlotSeriesItem::paintSegments(QPainter *painter, const QRectF &exposed) const
{
    painter->setPen(
        QPen(QBrush(seriesColor), lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    const QTransform toDevice = painter->worldTransform();
    // Joined segments become one polyline that keeps only one point per
    // device pixel; a gap in the seconds or the edge of the exposed area
    // starts a new one.
    QPolygonF line;
    quint64 lastPixel = 0;
    auto flush = [&line, painter] {
        if (line.size() > 1)
            painter->drawPolyline(line);
        line.clear();
    };
    for (const QLineF &segment : segmentLines) {
        // A segment may run leftwards or be exactly level; normalizing and widening give it a
        // rectangle with an area, which intersects needs.
        const QRectF extent = QRectF(segment.p1(), segment.p2()).normalized();
        if (!exposed.intersects(extent.adjusted(-margin, -margin, margin, margin))) {
            flush();
            continue;
        }
        if (line.isEmpty() || line.last() != segment.p1()) {
            flush();
            line << segment.p1();
            lastPixel = pixelOf(toDevice.map(segment.p1()));
        }
        const quint64 pixel = pixelOf(toDevice.map(segment.p2()));
        // Replacing the last point keeps the line ending exactly at p2, which the next segment's
        // p1 is compared with. The size check protects the starting point, so a segment within one
        // pixel still has two points to draw.
        if (pixel == lastPixel && line.size() > 1)
            line.last() = segment.p2();
        else
            line << segment.p2();
        lastPixel = pixel;
    }
    flush();
}
