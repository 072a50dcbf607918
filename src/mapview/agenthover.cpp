/*
 * Answers tooltip requests on the view's viewport by mapping the pointer to the scene, asking the
 * map for the agent there and formatting its data.
 */
#include "agenthover.h"

#include "agent.h"
#include "emotion.h"
#include "spacialandtemporalmapwidget.h"

#include <QGraphicsView>
#include <QHelpEvent>
#include <QToolTip>

namespace {

QString number(qreal value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

AgentHover::AgentHover(QGraphicsView *view, SpacialAndTemporalMapWidget *map)
    : QObject(map), view(view), map(map)
{
    // Filtering the viewport, not the view, means the event's position is already in the
    // coordinates mapToScene expects.
    view->viewport()->installEventFilter(this);
}

QString AgentHover::textAt(const QPoint &viewportPoint) const
{
    const Agent *agent = map->getShownAgent(map->agentAt(view->mapToScene(viewportPoint)));
    if (!agent)
        return QString();
    const Emotion *emotion = agent->getDominantEmotion();
    const QString feeling =
        emotion ? emotion->getName() + ' ' + number(emotion->getIntensity()) : tr("no emotion");
    // All four values go into one arg call, so a "%1" inside an id is not replaced in turn.
    return tr("%1\n%2\nat %3 %4")
        .arg(agent->getId(), feeling, number(agent->getPosition().x()),
             number(agent->getPosition().y()));
}

bool AgentHover::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QString text = textAt(help->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, view->viewport());
    // The request counts as handled even without text, so the viewport does not process it
    // further.
    return true;
}
