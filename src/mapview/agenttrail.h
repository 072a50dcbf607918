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
    // The path of agent NUMBER over the SECONDS before frame SHOWN, walking
    // back while the frames are recent enough; each place as CENTRE puts it.
    void follow(const QList<Frame *> &frames, int shown, int number, qreal seconds,
                const std::function<QPointF(const Agent *)> &centre);
    const QList<Point> &getPoints() const { return points; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QList<Point> points;
};

#endif
