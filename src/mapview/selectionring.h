#ifndef SELECTIONRING_H
#define SELECTIONRING_H

#include <QGraphicsEllipseItem>
#include <QRgb>

// The ring around the selected agent's circle. It lies above every circle,
// so that a crowd never hides it, and is drawn in black or white, whichever
// stands apart from the selected circle's colour, on a halo of the other:
// it shows on any colour around it. Being an item of the map's scene, it is
// drawn alike on screen and in every picture of the map. Freshly placed it
// takes clicks, so that a second click on it does nothing; once the next
// frame is drawn, clicks go through to the circles under it.
class SelectionRing : public QGraphicsEllipseItem
{
public:
    // diameter: the circles' diameter in scene units.
    explicit SelectionRing(qreal diameter);

    // Around the circle with this top-left corner and colour; fresh when the
    // selection is new.
    void placeAround(const QPointF &circleCorner, QRgb circleColor, bool fresh);
    // The colour the ring takes around a circle of that colour.
    static QColor contrastingWith(QRgb circleColor);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    bool takesClicks = true;
};

#endif
