/*
 * Keeps an ordered list of groups and the index of the current one, and tells listeners about
 * changes. The editing methods alter the list and the index first and emit afterwards, so a
 * listener that reads back sees the new state. Throughout, current stays between -1 and count() -
 * 1.
 */
#include "agentgroups.h"

#include "frame.h"

#include <QRegularExpression>

#include <algorithm>

AgentGroups::AgentGroups(QObject *parent) : QObject(parent) {}

int AgentGroups::add(const AgentGroup &group)
{
    groups.append(group);
    current = count() - 1;
    emit changed();
    announceCurrent();
    return current;
}

QString AgentGroups::nextName() const
{
    static const QRegularExpression numbered(QStringLiteral("^Group (\\d+)$"));
    // Gaps are not filled: "Group 1" and "Group 3" lead to "Group 4", and a list without such
    // names to "Group 1". A number too large for int reads as 0 and so has no effect.
    int highest = 0;
    for (const AgentGroup &group : groups) {
        const QRegularExpressionMatch match = numbered.match(group.getName());
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    return QStringLiteral("Group %1").arg(highest + 1);
}

int AgentGroups::indexOfExpression(const QString &text) const
{
    // Runs of whitespace shrink to one space, so "a  > 1" equals "a > 1", but "a>1" does not.
    const QString wanted = text.simplified();
    for (int i = 0; i < count(); ++i) {
        const AgentGroup &group = groups.at(i);
        if (group.isExpression() && group.getExpression().getText().simplified() == wanted)
            return i;
    }
    return -1;
}

void AgentGroups::rename(int index, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (index < 0 || index >= count() || trimmed.isEmpty() || groups.at(index).getName() == trimmed)
        return;
    groups[index].setName(trimmed);
    emit changed();
    if (index == current)
        announceCurrent();
}

void AgentGroups::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    groups.removeAt(index);
    const bool wasCurrent = index == current;
    // count() is already the new size here. With current at 2, removing group 0 moves it to 1,
    // still the same group, so nothing is announced. Removing the current group passes the role to
    // the next one, or to the one before if it was last; removing the only group gives -1.
    if (index < current || (wasCurrent && current >= count()))
        --current;
    emit changed();
    if (wasCurrent)
        announceCurrent();
}

void AgentGroups::setShown(int index, bool shown)
{
    if (index < 0 || index >= count() || groups.at(index).isShown() == shown)
        return;
    groups[index].setShown(shown);
    emit changed();
}

void AgentGroups::setCurrent(int index)
{
    if (index < -1 || index >= count() || index == current)
        return;
    current = index;
    announceCurrent();
}

bool AgentGroups::dims(const Agent &agent) const
{
    bool anyShown = false;
    for (const AgentGroup &group : groups) {
        if (!group.isShown())
            continue;
        if (group.contains(agent))
            return false;
        anyShown = true;
    }
    return anyShown;
}

int AgentGroups::countInFrame(int index, const Frame &frame,
                              const std::function<bool(const Agent &)> &counted) const
{
    if (index < 0 || index >= count())
        return 0;
    const AgentGroup &group = groups.at(index);
    int members = 0;
    for (const Agent *agent : frame.getAgents()) {
        // Calling an empty std::function throws, so it is tested first.
        if ((!counted || counted(*agent)) && group.contains(*agent))
            ++members;
    }
    return members;
}

void AgentGroups::announceCurrent()
{
    if (current < 0) {
        emit currentChanged(QString(), QString(), QStringList());
        return;
    }
    const AgentGroup &group = groups.at(current);
    emit currentChanged(group.getName(),
                        group.isExpression() ? group.getExpression().getText() : QString(),
                        group.getIds());
}
