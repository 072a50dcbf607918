#ifndef POPULATIONSERIES_H
#define POPULATIONSERIES_H

#include "plotseries.h"

#include <QColor>
#include <QList>
#include <QString>

class AgentGroup;
class GroupExpression;
class MappingRawData;

// The plots of many agents at once, without any widget: the shares of the
// strongest emotions over time, and the average and shares of a group.
//
// Every series holds one point per frame, at the frame's time and in the
// order of the frames; a point that has no value (a group without any agent
// in that frame, or without any agent holding the emotion) is not a number,
// a break in the series. Emotions come in the order of their first
// appearance in the recording and take the map's colours.
class PopulationSeries
{
public:
    // Per frame, the share of the frame's agents whose strongest emotion is
    // each emotion, then one "none" series for the agents without any: they
    // add up to 1, or are all 0 in a frame without agents.
    static QList<PlotSeries> shares(const MappingRawData &data);
    // The same over the agents the expression picks in each frame; where it
    // picks none, every series breaks. groupName, when given, goes into the
    // series' names.
    static QList<PlotSeries> groupShares(const MappingRawData &data,
                                         const GroupExpression &expression,
                                         const QString &groupName = QString());
    // Per frame, each emotion's mean intensity over the group's agents that
    // have it, intensities that are not a number left out, as the average
    // of all agents is.
    static QList<PlotSeries> groupAverage(const MappingRawData &data,
                                          const GroupExpression &expression,
                                          const QString &groupName = QString());
    // The same for a named group: its expression, or the agents of its ids
    // in every frame that holds them, however many they are.
    static QList<PlotSeries> groupShares(const MappingRawData &data, const AgentGroup &group,
                                         const QString &groupName = QString());
    static QList<PlotSeries> groupAverage(const MappingRawData &data, const AgentGroup &group,
                                          const QString &groupName = QString());
    // The same over the frames from first on, for a recording that grew:
    // only the emotions those frames hold, in order of their first
    // appearance there.
    static QList<PlotSeries> sharesFrom(const MappingRawData &data, qsizetype first);
    static QList<PlotSeries> groupSharesFrom(const MappingRawData &data, const AgentGroup &group,
                                             const QString &groupName, qsizetype first);
    static QList<PlotSeries> groupAverageFrom(const MappingRawData &data, const AgentGroup &group,
                                              const QString &groupName, qsizetype first);

    // The name of the series for the agents without any emotion.
    static QString noneName();
    // The grey the map draws an agent without emotions in.
    static QColor noneColor();
    static QString seriesName(const QString &name, const QString &groupName);
    static QString sharesTitle();
    static QString groupAverageTitle(const QString &groupName);
    static QString groupSharesTitle(const QString &groupName);
};

#endif
