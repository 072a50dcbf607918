#ifndef PLOTSERIES_H
#define PLOTSERIES_H

#include <QColor>
#include <QString>
#include <QVector>

// One series of a plot: a value at the time of each frame that holds it, in
// the order of the frames.
struct PlotSeries
{
    QString name;
    QColor color;
    QVector<double> times;
    QVector<double> values;
};

#endif
