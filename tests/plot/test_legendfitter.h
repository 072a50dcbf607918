#ifndef TEST_LEGENDFITTER_H
#define TEST_LEGENDFITTER_H

#include <QObject>

// The plot's legend: names elided where they agree, never where they tell
// the series apart, and a legend of very many names laid out in time that
// grows with their number.
class TestLegendFitter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void elisionKeepsWhatTellsNamesApart_data();
    void elisionKeepsWhatTellsNamesApart();
    void elisionCutsSharedPartsFirst_data();
    void elisionCutsSharedPartsFirst();
    void entriesLaidInOnceEach_data();
    void entriesLaidInOnceEach();
    void manyNamesCostInProportion();
};

#endif
