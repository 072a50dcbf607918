#ifndef TEST_PLOTSERIES_H
#define TEST_PLOTSERIES_H

#include <QObject>
#include <QTemporaryDir>

// The main window's plot operations: the dense series and the windows they
// fill, over a small recording loaded by the window itself.
class TestPlotSeries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void fillSeries_data();
    void fillSeries();
    void fillSeriesOverflowLine();

    void noSelectionNoWindow();
    void agentPlots_data();
    void agentPlots();
    void averagePlot();
    void addIntoNewestOpenWindow();
    void addWithNothingOpenUnticks();
    void revealAfterPlaybackEnded();

private:
    QTemporaryDir dir;
    QString previousDir;
};

#endif
