#ifndef TEST_HEATGRIDCSV_H
#define TEST_HEATGRIDCSV_H

#include <QObject>

// A heat grid written as comma-separated values.
class TestHeatGridCsv : public QObject
{
    Q_OBJECT

private slots:
    void cellsByRowThenColumn();
    void numbersReadBackExactly();
    void invalidGridHasOnlyTheHeader();
    void writesTheFile();
    void writeFailures();
};

#endif
