#ifndef AGENTTRAIL_H
#define AGENTTRAIL_H

#include <QGraphicsPathItem>
#include <QList>
#include <QPointF>

#include <functional>

class Agent;
class Frame;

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
    // The path of the agent of that number through the frames up to the one
    // at index that lie at most seconds before it, at the scene points
    // centre gives.
    void follow(const QList<Frame *> &frames, int index, int agentNumber, qreal seconds,
                const std::function<QPointF(const Agent &)> &centre);
    const QList<Point> &getPoints() const { return points; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QList<Point> points;
};

#endif
