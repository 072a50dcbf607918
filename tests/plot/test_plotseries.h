#ifndef TEST_PLOTSERIES_H
#define TEST_PLOTSERIES_H

#include <QObject>
#include <QTemporaryDir>

// The main window's plot operations over recordings loaded by the window
// itself: what each plot holds, which window receives it, and how plots
// follow the map.
class TestPlotSeries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void contents_data();
    void contents();
    void colorsEqualTheMaps();
    void averagesWorkedOutOncePerRecording();
    void noSelectionNoWindow();
    void titles_data();
    void titles();
    void addIntoNewestOpenWindow();
    void addWithNothingOpenUnticks();
    void revealFollowsTheMap();
    void revealAfterPlaybackEnded();
    void clickInPlotSeeksTheMap();
    void longRecordingOpensAtOnce();
    void sharesAndGroupPlotsFollowTheMap();

private:
    QTemporaryDir dir;
    QString previousDir;
};

#endif
