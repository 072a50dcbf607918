#ifndef TEST_SERIESSTORE_H
#define TEST_SERIESSTORE_H

#include <QObject>

// A plot's series without its widgets: time order, revealing, stacking,
// growing, looking up by name, removal, level texts and colours.
class TestSeriesStore : public QObject
{
    Q_OBJECT

private slots:
    void pointsInTimeOrderRevealedUpToATime_data();
    void pointsInTimeOrderRevealedUpToATime();
    void appendedPointsBeforeTheOthersRevealAgain();
    void stackedAreasDrawTheirTopReadTheirOwn();
    void appendedStackTakesZeroForMissingNamesNewOnTop();
    void lookupSkipsStackedAndLevels();
    void removalForgetsTheSeriesRemembersTheName();
    void levelTextsJoinedPerLevel();
    void coloursKeptApart();
    void clearedStoreStartsAgain();
};

#endif
