#include "selectionring.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace {

// The ring lies this far outside the circle.
constexpr qreal Gap = 2;
// Above the circles (at 2) and the trail.
constexpr qreal RingZ = 3;

} // namespace

SelectionRing::SelectionRing(qreal diameter)
    : QGraphicsEllipseItem(0, 0, diameter + 2 * Gap, diameter + 2 * Gap)
{
    setPen(QPen(QBrush(Qt::black), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    setBrush(QBrush(Qt::transparent));
    setZValue(RingZ);
}

void SelectionRing::placeAround(const QPointF &circleCorner, QRgb circleColor, bool fresh)
{
    setPos(circleCorner - QPointF(Gap, Gap));
    QPen ring = pen();
    ring.setColor(contrastingWith(circleColor));
    setPen(ring);
    takesClicks = fresh;
    setVisible(true);
}

QColor SelectionRing::contrastingWith(QRgb circleColor)
{
    // A faded circle shows the map through it: judged as seen on white.
    const int alpha = qAlpha(circleColor);
    const int seen = (qGray(circleColor) * alpha + 255 * (255 - alpha)) / 255;
    return seen >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

QRectF SelectionRing::boundingRect() const
{
    // The halo reaches a pixel past the ring's pen on either side.
    const qreal reach = pen().widthF() / 2 + 1;
    return rect().adjusted(-reach, -reach, reach, reach);
}

QPainterPath SelectionRing::shape() const
{
    return takesClicks ? QGraphicsEllipseItem::shape() : QPainterPath();
}

void SelectionRing::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                          QWidget *widget)
{
    // The halo in the other tone, wider than the ring, under it.
    QPen halo = pen();
    halo.setColor(pen().color() == QColor(Qt::black) ? Qt::white : Qt::black);
    halo.setWidthF(pen().widthF() + 2);
    QPainterPath outline;
    outline.addEllipse(rect());
    painter->save();
    painter->strokePath(outline, halo);
    painter->restore();
    QGraphicsEllipseItem::paint(painter, option, widget);
}
