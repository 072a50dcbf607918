#ifndef PLOTTESTHELPERS_H
#define PLOTTESTHELPERS_H

#include "dataplot.h"

#include <QApplication>
#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QWidget>

#include <algorithm>

// Scene geometry of a plot built at the default 640 x 480: the y axis spans
// scene y 20 (value 1) to 460 (value 0), the legend starts right of x 640.
constexpr qreal kTop = 20;
constexpr qreal kBottom = 460;
constexpr qreal kLegendX = 640;

inline QGraphicsScene *plotScene(const DataPlot *plot)
{
    return plot->findChild<QGraphicsView *>()->scene();
}

inline QList<QGraphicsTextItem *> textItems(const DataPlot *plot, const QString &text)
{
    QList<QGraphicsTextItem *> found;
    for (QGraphicsItem *item : plotScene(plot)->items()) {
        auto *t = qgraphicsitem_cast<QGraphicsTextItem *>(item);
        if (t && t->toPlainText() == text)
            found.append(t);
    }
    return found;
}

inline qreal valueAt(qreal sceneY)
{
    return 1 - (sceneY - kTop) / (kBottom - kTop);
}

// Dots of the plot area (not legend markers), as (scene x of the centre,
// plotted value), ordered from left to right.
inline QList<QPointF> dots(const DataPlot *plot, const QColor &color)
{
    QList<QPointF> result;
    for (QGraphicsItem *item : plotScene(plot)->items()) {
        auto *e = qgraphicsitem_cast<QGraphicsEllipseItem *>(item);
        if (!e || e->pos().x() >= kLegendX || e->brush().color() != color)
            continue;
        const QPointF centre = e->pos() + e->rect().center();
        result.append(QPointF(centre.x(), valueAt(centre.y())));
    }
    std::sort(result.begin(), result.end(),
              [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    return result;
}

inline QList<QGraphicsEllipseItem *> allDots(const DataPlot *plot)
{
    QList<QGraphicsEllipseItem *> result;
    for (QGraphicsItem *item : plotScene(plot)->items()) {
        auto *e = qgraphicsitem_cast<QGraphicsEllipseItem *>(item);
        if (e && e->pos().x() < kLegendX)
            result.append(e);
    }
    return result;
}

// Series line segments of the plot area: width 3, left of the legend.
inline QList<QLineF> segments(const DataPlot *plot, const QColor &color)
{
    QList<QLineF> result;
    for (QGraphicsItem *item : plotScene(plot)->items()) {
        auto *l = qgraphicsitem_cast<QGraphicsLineItem *>(item);
        if (!l || l->pen().widthF() != 3 || l->line().x1() >= kLegendX || l->pen().color() != color)
            continue;
        result.append(l->line());
    }
    std::sort(result.begin(), result.end(),
              [](const QLineF &a, const QLineF &b) { return a.x1() < b.x1(); });
    return result;
}

// Legend entries in order from top to bottom.
inline QStringList legendTexts(const DataPlot *plot)
{
    QList<QGraphicsTextItem *> entries;
    for (QGraphicsItem *item : plotScene(plot)->items()) {
        auto *t = qgraphicsitem_cast<QGraphicsTextItem *>(item);
        if (t && t->pos().x() > kLegendX)
            entries.append(t);
    }
    std::sort(entries.begin(), entries.end(),
              [](auto *a, auto *b) { return a->pos().y() < b->pos().y(); });
    QStringList texts;
    for (auto *t : entries)
        texts.append(t->toPlainText());
    return texts;
}

// Colours of the legend markers (dots or short lines) from top to bottom.
inline QList<QColor> legendColors(const DataPlot *plot)
{
    QList<QPair<qreal, QColor>> markers;
    for (QGraphicsItem *item : plotScene(plot)->items()) {
        if (auto *e = qgraphicsitem_cast<QGraphicsEllipseItem *>(item);
            e && e->pos().x() > kLegendX)
            markers.append({e->pos().y(), e->brush().color()});
        if (auto *l = qgraphicsitem_cast<QGraphicsLineItem *>(item); l && l->line().x1() > kLegendX)
            markers.append({l->line().y1(), l->pen().color()});
    }
    std::sort(markers.begin(), markers.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QColor> colors;
    for (const auto &m : markers)
        colors.append(m.second);
    return colors;
}

inline QList<DataPlot *> openPlots()
{
    QList<DataPlot *> plots;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *plot = qobject_cast<DataPlot *>(w))
            plots.append(plot);
    return plots;
}

#endif
