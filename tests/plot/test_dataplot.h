#ifndef TEST_DATAPLOT_H
#define TEST_DATAPLOT_H

#include <QObject>

// The plot window on its own: layout, colours, drawing, revealing, readout
// and export.
class TestDataPlot : public QObject
{
    Q_OBJECT

private slots:
    void fixedLayout();
    void numbersUseSixSignificantDigits();
    void intensityLabelOnlyWithoutAxisText();
    void setTitleReplacesSceneTitleOnly();
    void takeLevelSequence();
    void colourChoice_data();
    void colourChoice();
    void legendEntries();
    void dotPositions();
    void dotsAtOneSecondSeriesSitOnTheAxis();
    void dotDiameter_data();
    void dotDiameter();
    void segmentsOnlyBetweenConsecutiveSeconds();
    void longSeriesDrawnByOneItem();
    void showIndRevealsOnlyForward();
    void unanimatedSeriesDrawnWhole();
    void showAllInds();
    void pointerReadout_data();
    void pointerReadout();
    void zoomButtons();
    void closingDestroysTheWindow();
    void exportPicture_data();
    void exportPicture();
};

#endif
