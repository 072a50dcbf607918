#ifndef AGENTGROUP_H
#define AGENTGROUP_H

#include "groupexpression.h"

#include <QSet>
#include <QString>
#include <QStringList>

class Agent;

// A named group of agents: either the agents a shape drawn on the map held
// at one time, kept by id, or those an expression picks in each frame.
class AgentGroup
{
public:
    static AgentGroup fromIds(const QString &name, const QStringList &ids);
    // The expression should be valid; an invalid one picks nobody.
    static AgentGroup fromExpression(const QString &name, const GroupExpression &expression);

    QString getName() const { return name; }
    void setName(const QString &newName) { name = newName; }
    // A hidden group stays in the list but neither highlights nor dims.
    bool isShown() const { return shown; }
    void setShown(bool on) { shown = on; }

    bool isExpression() const { return byExpression; }
    // Invalid for a group of ids.
    const GroupExpression &getExpression() const { return expression; }
    // Sorted; empty for an expression group.
    QStringList getIds() const;
    // The expression's text, or how many agents a group of ids holds.
    QString describe() const;

    bool contains(const Agent &agent) const;

private:
    QString name;
    bool shown = true;
    bool byExpression = false;
    GroupExpression expression;
    QSet<QString> ids;
};

#endif
