/*
 * Decides whether an agent belongs to a named group in one of two ways, picked by byExpression: by
 * looking its id up in a set fixed at creation, or by testing the expression against the agent on
 * each call.
 */
#include "agentgroup.h"

#include "agent.h"

#include <QObject>

#include <algorithm>

AgentGroup AgentGroup::fromIds(const QString &name, const QStringList &ids)
{
    AgentGroup group;
    group.name = name;
    group.ids = QSet<QString>(ids.begin(), ids.end());
    return group;
}

AgentGroup AgentGroup::fromExpression(const QString &name, const GroupExpression &expression)
{
    AgentGroup group;
    group.name = name;
    group.byExpression = true;
    group.expression = expression;
    return group;
}

QStringList AgentGroup::getIds() const
{
    // QSet has no defined order, so sorting keeps the result stable.
    QStringList sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QString AgentGroup::describe() const
{
    if (byExpression)
        return expression.getText();
    return ids.size() == 1 ? QObject::tr("1 agent by id")
                           : QObject::tr("%1 agents by id").arg(ids.size());
}

bool AgentGroup::contains(const Agent &agent) const
{
    return byExpression ? expression.matches(agent) : ids.contains(agent.getId());
}
