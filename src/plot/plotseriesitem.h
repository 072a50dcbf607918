#ifndef PLOTSERIESITEM_H
#define PLOTSERIESITEM_H

#include <QColor>
#include <QGraphicsItem>
#include <QLineF>
#include <QList>
#include <QPointF>

// The revealed part of one long series, drawn as a single item. A series of
// many thousand seconds would otherwise add an item per dot or segment, and
// a plot of a day-long recording would need gigabytes and seconds per
// repaint. Its dots are the one-unit dots every long series gets; painting
// skips what falls on a pixel already drawn.
class PlotSeriesItem : public QGraphicsItem
{
public:
    enum Kind
    {
        Dots,
        Segments
    };

    // bounds holds every point the series can reveal, in scene coordinates.
    PlotSeriesItem(Kind kind, const QColor &color, const QRectF &bounds);

    void addDot(const QPointF &centre);
    void addSegment(const QLineF &segment);

    Kind kind() const { return seriesKind; }
    QColor color() const { return seriesColor; }
    const QList<QPointF> &dots() const { return dotCentres; }
    const QList<QLineF> &segments() const { return segmentLines; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void paintDots(QPainter *painter, const QRectF &exposed) const;
    void paintSegments(QPainter *painter, const QRectF &exposed) const;

    Kind seriesKind;
    QColor seriesColor;
    QRectF bounds;
    QList<QPointF> dotCentres;
    QList<QLineF> segmentLines;
};

#endif
