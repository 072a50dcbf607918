#ifndef AGENTTRAIL_H
#define AGENTTRAIL_H

#include <QGraphicsPathItem>
#include <QList>
#include <QPointF>

// The selected agent's recent path: one item whose segments fade with age.
class AgentTrail : public QGraphicsPathItem
{
public:
    struct Point
    {
        QPointF position;
        // 0 for the frame on screen, 1 for the oldest frame kept.
        qreal age;
    };

    AgentTrail();

    // Oldest first.
    void setPoints(const QList<Point> &points);
    const QList<Point> &getPoints() const { return points; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QList<Point> points;
};

#endif
