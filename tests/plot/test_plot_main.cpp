#include "dialogprompts.h"
#include "test_dataplot.h"
#include "test_plotseries.h"
#include "test_seriesoperations.h"

#include <QApplication>
#include <QTest>

// The plot test classes in one executable; any failure fails the run.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The widget dialogs are the ones a test can find and answer.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // The plots ask through the desktop's dialogs, as in the window.
    Prompts::install(DialogPrompts::instance());
    TestDataPlot dataPlot;
    TestPlotSeries plotSeries;
    TestSeriesOperations seriesOperations;
    int failed = QTest::qExec(&dataPlot, argc, argv);
    failed |= QTest::qExec(&plotSeries, argc, argv);
    failed |= QTest::qExec(&seriesOperations, argc, argv);
    return failed;
}
