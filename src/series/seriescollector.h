#ifndef SERIESCOLLECTOR_H
#define SERIESCOLLECTOR_H

#include "plotseries.h"

#include <QHash>
#include <QList>
#include <QString>

// Gathers points frame by frame into series named in order of first
// appearance, and breaks a series where its entry stops being present. It
// may be fed in several goes, frames in their order: the series go on.
class SeriesCollector
{
public:
    void beginFrame(double time);
    void add(const QString &name, double value);
    void endFrame();
    // The points gathered since the last take, of the series that have any,
    // in series order; the collector keeps only the names and where each
    // series stands, so that feeding it more frames goes on from there.
    QList<PlotSeries> takePoints();

    QList<PlotSeries> series;

private:
    QHash<QString, qsizetype> index;
    QList<int> lastFrame;
    int frame = -1;
    double frameTime = 0;
};

#endif
