#ifndef TEST_DATAPLOT_H
#define TEST_DATAPLOT_H

#include <QObject>

// The plot window on its own: revealing, colours, axes, navigation, seeking,
// the readout, series removal and export.
class TestDataPlot : public QObject
{
    Q_OBJECT

private slots:
    // The plots ask through the desktop's dialogs, as in the window.
    void initTestCase();
    void cleanup();

    void revealFollowsTime_data();
    void revealFollowsTime();
    void seriesAddedLaterRevealedToTheWindowsTime();
    void steppingDrawsWhatAFullRedrawDraws_data();
    void steppingDrawsWhatAFullRedrawDraws();
    void colours();
    void levelTicksLabelled();
    void clickSeeksDragPans();
    void wheelZoomsAroundPointerDoubleClickFits();
    void hoverReadsNearestPoint();
    void rightClickOnLegendRemovesSeries();
    void extendedSeriesTakeTheirNewPoints();
    void markersOnlyWhereThereIsRoom_data();
    void markersOnlyWhereThereIsRoom();
    void legendTakesAThirdAtMost_data();
    void legendTakesAThirdAtMost();
    void legendBelowFlowsIntoColumns_data();
    void legendBelowFlowsIntoColumns();
    void levelTextsNeverOverlap_data();
    void levelTextsNeverOverlap();
    void exportFormats_data();
    void exportFormats();
    void exportLeavesOutTheHoverMark_data();
    void exportLeavesOutTheHoverMark();
    void saveDataAddsCsvSuffix_data();
    void saveDataAddsCsvSuffix();
    void closingDestroysTheWindow();
    void clearedWindowIsFilledAnew();
};

#endif
