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

    QList<PlotSeries> series;

private:
    QHash<QString, qsizetype> index;
    QList<int> lastFrame;
    int frame = -1;
    double frameTime = 0;
};

#endif
