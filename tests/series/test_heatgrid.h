#ifndef TEST_HEATGRID_H
#define TEST_HEATGRID_H

#include <QObject>

// The heat map's grid: its shape, which cell an agent falls in, and each
// kind of value over a window of frames.
class TestHeatGrid : public QObject
{
    Q_OBJECT

private slots:
    void shape_data();
    void shape();
    void cellOf_data();
    void cellOf();
    void positionsAreNotShiftedByTheLowerLeftCorner();
    void values_data();
    void values();
    void fiveHundredEmotions();
    void recomputeForgetsTheLastGrid();
    void problems_data();
    void problems();
    void parseMeasure_data();
    void parseMeasure();
};

#endif
