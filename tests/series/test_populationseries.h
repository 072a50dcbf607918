#ifndef TEST_POPULATIONSERIES_H
#define TEST_POPULATIONSERIES_H

#include <QObject>

// The shares of the strongest emotions and a group's average and shares,
// against numbers worked out by hand.
class TestPopulationSeries : public QObject
{
    Q_OBJECT

private slots:
    void seriesPerFrame_data();
    void seriesPerFrame();
};

#endif
