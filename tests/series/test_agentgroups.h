/*
 * Declares the Qt Test slots for the agent group list; a slot ending in _data supplies the rows
 * for its namesake.
 */
#ifndef TEST_AGENTGROUPS_H
#define TEST_AGENTGROUPS_H

#include <QObject>

class TestAgentGroups : public QObject
{
    Q_OBJECT

private slots:
    void dims_data();
    void dims();
    void countsTheFrameThroughTheFilter();
    void removeKeepsTheRightGroupCurrent_data();
    void removeKeepsTheRightGroupCurrent();
    void renameRefusesEmptyNames();
    void currentGroupIsAnnounced();
    void nextNameFollowsTheHighest();
};

#endif
