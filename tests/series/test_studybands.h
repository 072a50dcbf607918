#ifndef TEST_STUDYBANDS_H
#define TEST_STUDYBANDS_H

#include <QObject>

// A study's numbers against values worked out by hand: the runs' values at
// the grid's times, the bands' n, mean, sd and Student-t interval, Welch's
// difference, and the t quantiles themselves.
class TestStudyBands : public QObject
{
    Q_OBJECT

private slots:
    void studentQuantiles_data();
    void studentQuantiles();
    void regularizedBeta();
    void bands_data();
    void bands();
    void stepGrid_data();
    void stepGrid();
    void tooManyTimes();
    void welchDifference();
    void tidyCsv();
};

#endif
