/*
 * Declares the tests of the colour scale's known colours, rising brightness and mapping of ranges.
 */
#ifndef TEST_VIRIDISCOLORMAP_H
#define TEST_VIRIDISCOLORMAP_H

#include <QObject>

class TestViridisColorMap : public QObject
{
    Q_OBJECT

private slots:
    void knownColours_data();
    void knownColours();
    void lightnessRisesAlongTheScale();
    void range_data();
    void range();
};

#endif
