#ifndef PLOTSERIES_H
#define PLOTSERIES_H

#include <QColor>
#include <QString>
#include <Qt>
#include <QVector>

// One series of a plot: a value at the time of each frame that holds it, in
// the order of the frames.
struct PlotSeries
{
    QString name;
    QColor color;
    QVector<double> times;
    QVector<double> values;
    // Runs side by side tell their series of one colour apart by line style.
    Qt::PenStyle lineStyle = Qt::SolidLine;
};

#endif
