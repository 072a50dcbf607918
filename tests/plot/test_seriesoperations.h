#ifndef TEST_SERIESOPERATIONS_H
#define TEST_SERIESOPERATIONS_H

#include <QObject>

// The series the plot operations build from a loaded recording.
class TestSeriesOperations : public QObject
{
    Q_OBJECT

private slots:
    void contents_data();
    void contents();
    void colorsFollowTheMap();
    void averagesStopWhenCancelled();
    void levelsContinueFromFirstLevel();
    void levelsAreExactDecimalsInCsv();
};

#endif
