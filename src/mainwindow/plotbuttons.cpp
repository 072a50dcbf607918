/*
 * Works out the one agent to plot from what the open maps have selected, and switches two groups
 * of buttons to match. Only the last chosen id is stored; selections are read from the maps each
 * time. New maps, a choice and a map's signal all end in the same refresh.
 */
#include "plotbuttons.h"

#include "agent.h"
#include "spacialandtemporalmapwidget.h"

#include <QAbstractButton>

namespace {

// The id of the agent a map has selected; empty for none.
QString selectedOn(const SpacialAndTemporalMapWidget *map)
{
    return map ? map->getAgentIds().value(map->getSelectedAgent()) : QString();
}

} // namespace

PlotButtons::PlotButtons(const QList<QAbstractButton *> &agentButtons,
                         const QList<QAbstractButton *> &runButtons, QObject *parent)
    : QObject(parent)
{
    for (QAbstractButton *button : agentButtons)
        this->agentButtons.append(button);
    for (QAbstractButton *button : runButtons)
        this->runButtons.append(button);
    update();
}

void PlotButtons::setMaps(const QList<SpacialAndTemporalMapWidget *> &newMaps)
{
    // A map passed in again would otherwise be connected twice, and one left out would go on
    // triggering updates.
    for (const QMetaObject::Connection &connection : std::as_const(mapConnections))
        disconnect(connection);
    mapConnections.clear();
    maps.clear();
    for (SpacialAndTemporalMapWidget *map : newMaps) {
        maps.append(map);
        // Whatever selects an agent on a map tells it through one of these.
        mapConnections << connect(map, &SpacialAndTemporalMapWidget::adicionalInfoChanged, this,
                                  &PlotButtons::update)
                       << connect(map, &SpacialAndTemporalMapWidget::selectedAgentAbsent, this,
                                  &PlotButtons::update);
    }
    update();
}

void PlotButtons::choose(const QString &id)
{
    // Kept even while no map has it selected, so it takes precedence again once one does.
    chosen = id;
    update();
}

QString PlotButtons::agentId() const
{
    // With A selected on the first map and B on the second, a chosen B gives B; once B is
    // deselected there, the second loop gives A.
    for (const SpacialAndTemporalMapWidget *map : maps) {
        if (!chosen.isEmpty() && selectedOn(map) == chosen)
            return chosen;
    }
    for (const SpacialAndTemporalMapWidget *map : maps) {
        if (const QString id = selectedOn(map); !id.isEmpty())
            return id;
    }
    return QString();
}

void PlotButtons::update()
{
    const bool agent = !agentId().isEmpty();
    for (QAbstractButton *button : std::as_const(agentButtons)) {
        if (button)
            button->setEnabled(agent);
    }
    bool anyRun = false;
    // A destroyed map leaves a null entry, so the list's length alone would not do.
    for (const SpacialAndTemporalMapWidget *map : std::as_const(maps))
        anyRun = anyRun || map;
    for (QAbstractButton *button : std::as_const(runButtons)) {
        if (button)
            button->setEnabled(anyRun);
    }
}
