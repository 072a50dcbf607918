#ifndef AGENTCLICKS_H
#define AGENTCLICKS_H

#include "agentlayer.h"
#include "spacialandtemporalmapwidget.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>
#include <QPointF>

// The one item that draws a map's agent circles.
inline AgentLayer *agentLayerOf(const SpacialAndTemporalMapWidget &map)
{
    for (QGraphicsItem *item : map.findChild<QGraphicsView *>()->scene()->items()) {
        if (auto *layer = dynamic_cast<AgentLayer *>(item))
            return layer;
    }
    return nullptr;
}

// Scene centres of the visible circles of the frame on screen, in drawing
// order.
inline QList<QPointF> agentCentres(const SpacialAndTemporalMapWidget &map)
{
    QList<QPointF> centres;
    const AgentLayer *layer = agentLayerOf(map);
    const qreal radius = layer->getDiameter() / 2;
    for (const AgentLayer::Circle &circle : layer->getCircles()) {
        if (qAlpha(circle.color) != 0)
            centres << layer->mapToScene(QPointF(circle.x + radius, circle.y + radius));
    }
    return centres;
}

// Alphas of the circles of the frame on screen that show, in drawing order:
// none while the layer is hidden, none for circles the legend hides.
inline QList<int> shownCircleAlphas(const SpacialAndTemporalMapWidget &map)
{
    QList<int> alphas;
    const AgentLayer *layer = agentLayerOf(map);
    if (!layer->isVisible())
        return alphas;
    for (const AgentLayer::Circle &circle : layer->getCircles()) {
        if (qAlpha(circle.color) != 0)
            alphas << qAlpha(circle.color);
    }
    return alphas;
}

// A click on the scene point as the scene reports it: on the topmost item.
inline void clickScenePoint(SpacialAndTemporalMapWidget *map, const QPointF &point)
{
    QGraphicsScene *scene = map->findChild<QGraphicsView *>()->scene();
    map->objectClickedInScene(scene->itemAt(point, QTransform()), point);
}

#endif
