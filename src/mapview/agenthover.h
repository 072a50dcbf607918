#ifndef AGENTHOVER_H
#define AGENTHOVER_H

#include <QObject>
#include <QString>

class QGraphicsView;
class QPoint;
class SpacialAndTemporalMapWidget;

// The tooltip of a circle under the resting pointer: the agent's id, its
// strongest emotion with intensity and its position in the frame on screen.
// Worked out only when the toolkit asks for a tooltip.
class AgentHover : public QObject
{
    Q_OBJECT

public:
    AgentHover(QGraphicsView *view, SpacialAndTemporalMapWidget *map);

    // The tooltip text at a point of the view's viewport; empty off agents.
    QString textAt(const QPoint &viewportPoint) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGraphicsView *view;
    SpacialAndTemporalMapWidget *map;
};

#endif
