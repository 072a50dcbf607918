/*
 * Draws where one agent has lately been. follow gathers the agent's positions from the frames and
 * gives them to setPoints, which keeps them and builds the item's path from them. That path gives
 * the item its extent, while paint draws the kept points segment by segment, as one path could not
 * change its opacity along the way.
 */
#include "agenttrail.h"

#include "agent.h"
#include "frame.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace {

const QColor TrailColor(60, 60, 60);
constexpr qreal TrailWidth = 2;

} // namespace

AgentTrail::AgentTrail()
{
    // The pen's width also counts towards the item's bounds. Round caps close the gaps between
    // segments drawn one by one.
    QPen pen(TrailColor, TrailWidth);
    pen.setCapStyle(Qt::RoundCap);
    setPen(pen);
    // Clicks go through to the circles below.
    setAcceptedMouseButtons(Qt::NoButton);
}

void AgentTrail::setPoints(const QList<Point> &newPoints)
{
    points = newPoints;
    QPainterPath path;
    if (!points.isEmpty()) {
        path.moveTo(points.first().position);
        for (const Point &point : std::as_const(points))
            path.lineTo(point.position);
    }
    setPath(path);
}

void AgentTrail::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    QPen segmentPen = pen();
    // Fewer than two points draw nothing. An age of 0.75 gives an opacity of 0.25, and the oldest
    // stays at 0.1 instead of vanishing.
    for (int i = 1; i < points.size(); ++i) {
        QColor color = TrailColor;
        // Each segment takes the age of its newer end.
        color.setAlphaF(float(std::clamp(1 - points.at(i).age, 0.1, 1.0)));
        segmentPen.setColor(color);
        painter->setPen(segmentPen);
        painter->drawLine(points.at(i - 1).position, points.at(i).position);
    }
    painter->restore();
}

void AgentTrail::follow(const QList<Frame *> &frames, int index, int agentNumber, qreal seconds,
                        const std::function<QPointF(const Agent &)> &centre)
{
    QList<Point> found;
    // An index out of range or a span of zero leaves the list empty, which clears the trail.
    if (index >= 0 && index < frames.size() && seconds > 0) {
        // Walks back from the frame at index while the frames are recent
        // enough.
        const qreal now = frames.at(index)->getTime();
        for (int i = index; i >= 0; --i) {
            const Frame *frame = frames.at(i);
            const qreal age = now - frame->getTime();
            // Written as a negation so that a time that is not a number stops the walk too.
            if (!(age <= seconds))
                break;
            for (const Agent *agent : frame->getAgents()) {
                if (agent->getNumber() == agentNumber) {
                    // Prepending while walking back puts the oldest first. With 10 seconds kept, a
                    // frame 6 seconds old gets age 0.6. A frame lacking the agent adds no point,
                    // so the line bridges it.
                    found.prepend({centre(*agent), std::max<qreal>(age, 0) / seconds});
                    break;
                }
            }
        }
    }
    setPoints(found);
}
