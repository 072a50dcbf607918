#ifndef AGENTGROUPS_H
#define AGENTGROUPS_H

#include "agentgroup.h"

#include <QList>
#include <QObject>

#include <functional>

class Agent;
class Frame;

// The named list of groups and which of them is current. While any group
// is shown, the agents of the shown groups stand out and all others fade.
class AgentGroups : public QObject
{
    Q_OBJECT

public:
    explicit AgentGroups(QObject *parent = nullptr);

    int count() const { return int(groups.size()); }
    // Index must be in range.
    const AgentGroup &at(int index) const { return groups.at(index); }
    // Appends the group and makes it current; returns its index.
    int add(const AgentGroup &group);
    // "Group N", with N one more than the highest such name in the list.
    QString nextName() const;
    // The group of the expression written as text, spaces aside; -1 for none.
    int indexOfExpression(const QString &text) const;
    // Out-of-range indexes are ignored, as is an empty name.
    void rename(int index, const QString &name);
    void remove(int index);
    void setShown(int index, bool shown);

    // -1 when no group is current.
    int getCurrent() const { return current; }
    void setCurrent(int index);

    // True while some group is shown and the agent is in none of the shown.
    bool dims(const Agent &agent) const;
    // Of the frame's agents that pass (all when the test is empty), how many
    // the group at index holds.
    int countInFrame(int index, const Frame &frame,
                     const std::function<bool(const Agent &)> &counted = {}) const;

signals:
    // Names, visibility, membership of the list or the order changed.
    void changed();
    // The current group, for views that follow it: its name and either its
    // expression's text or its ids. All empty when no group is current.
    void currentChanged(const QString &name, const QString &expression, const QStringList &ids);

private:
    void announceCurrent();

    QList<AgentGroup> groups;
    int current = -1;
};

#endif
