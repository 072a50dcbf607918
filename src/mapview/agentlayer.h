#ifndef AGENTLAYER_H
#define AGENTLAYER_H

#include "circlegrid.h"
#include "circlerasteriser.h"

#include <QGraphicsItem>
#include <QImage>
#include <QTransform>

#include <vector>

// Every agent circle of the frame on screen in one item. On the screen and
// in raster pictures the circles are laid into one picture of the frame by
// a CircleRasteriser, kept until the circles or the view change; on vector
// devices (SVG, PDF, printer) each is a real ellipse. Later agents cover
// earlier ones. Clicks and hover find the topmost circle through a
// CircleGrid of the positions, made when first needed after the agents
// change.
class AgentLayer : public QGraphicsItem
{
public:
    // One circle: its top-left corner in scene coordinates, its colour (a
    // transparent one hides it) and the agent's number.
    using Circle = CircleRasteriser::Circle;

    // area: the scene rectangle the circles belong to.
    AgentLayer(const QRectF &area, qreal diameter);

    // The frame's circles, in the frame's order.
    void setCircles(std::vector<Circle> circles);
    // Small circles that a later one covers on exactly the same place are
    // skipped unless this is switched off.
    void setSkippingCovered(bool on);
    const std::vector<Circle> &getCircles() const { return circles; }
    qreal getDiameter() const { return diameter; }
    // Number of the topmost visible circle at a scene point; -1 if none.
    int agentAt(const QPointF &scenePoint) const;
    // The circle of an agent number; null when it is not in the frame.
    const Circle *circleOf(int number) const;
    // How many pictures of circles are kept: one per sub-pixel offset at
    // most, whatever the colours.
    std::size_t cachedSprites() const { return rasteriser.cachedSprites(); }

    QRectF boundingRect() const override;
    bool contains(const QPointF &point) const override;
    bool collidesWithPath(const QPainterPath &path,
                          Qt::ItemSelectionMode mode = Qt::IntersectsItemShape) const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void paintEllipses(QPainter *painter, const QRectF &exposed) const;
    void paintSprites(QPainter *painter, const QRectF &exposed);

    QRectF area;
    qreal diameter;
    // The area and every circle, drawn or not.
    QRectF bounds;
    std::vector<Circle> circles;
    // The frame's circles as the device shows them, laid over its picture
    // in one go.
    QImage frame;
    // Whether the frame's picture shows the circles as they are, laid for
    // this transformation to the device and from this corner.
    bool frameKept = false;
    QTransform keptTransform;
    QPoint keptCorner;
    CircleRasteriser rasteriser;
    mutable CircleGrid grid;
    mutable bool gridReady = false;
};

#endif
