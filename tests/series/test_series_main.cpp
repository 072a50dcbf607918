/*
 * Runs five test classes in turn within one process and combines their failure counts by bitwise
 * or. The exit code is zero just when all of them pass, but it is no count: 1 and 2 failures give
 * 3, 1 and 1 give 1.
 */
#include "test_groupexpression.h"
#include "test_groupmembers.h"
#include "test_heatgrid.h"
#include "test_heatgridcsv.h"
#include "test_populationseries.h"

#include <QCoreApplication>
#include <QTest>

// The series test classes in one executable; any failure fails the run.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestGroupExpression groupExpression;
    TestGroupMembers groupMembers;
    TestHeatGrid heatGrid;
    TestHeatGridCsv heatGridCsv;
    TestPopulationSeries populationSeries;
    int failed = QTest::qExec(&groupExpression, argc, argv);
    failed |= QTest::qExec(&groupMembers, argc, argv);
    failed |= QTest::qExec(&heatGrid, argc, argv);
    failed |= QTest::qExec(&heatGridCsv, argc, argv);
    failed |= QTest::qExec(&populationSeries, argc, argv);
    return failed;
}
