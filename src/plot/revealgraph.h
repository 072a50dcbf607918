#ifndef REVEALGRAPH_H
#define REVEALGRAPH_H

#include "seriesstore.h"

#include <qcustomplot.h>

#include <algorithm>

// A graph whose data are the points revealed so far, of which it draws only
// the first "settled" ones: the points revealed since are drawn by the plot's
// RevealFront on a layer of their own, so that a playback step repaints a
// few new points instead of every point of every series.
class RevealGraph : public QCPGraph
{
    Q_OBJECT

public:
    RevealGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // Never less than one point: step lines need one to draw from.
    int settledCount() const { return std::min(std::max(settled, 1), dataCount()); }
    void setSettledCount(int count) { settled = count; }
    // Every point of the series, revealed or not, in the order of the data:
    // whether a point has room for its marker depends on its neighbours.
    // They are read where they are kept, as they grow.
    void setSeries(const QVector<SeriesStore::Point> *points) { series = points; }
    // True when the point at index lies at least a few pixels from both its
    // neighbours in the series, so that a long series reads as a line and
    // not as a row of overlapping markers.
    bool hasRoomForMarker(int index) const;

protected:
    void getOptimizedLineData(QVector<QCPGraphData> *lineData,
                              const QCPGraphDataContainer::const_iterator &begin,
                              const QCPGraphDataContainer::const_iterator &end) const override;
    void getOptimizedScatterData(QVector<QCPGraphData> *scatterData,
                                 QCPGraphDataContainer::const_iterator begin,
                                 QCPGraphDataContainer::const_iterator end) const override;

private:
    QCPGraphDataContainer::const_iterator
    settledEnd(const QCPGraphDataContainer::const_iterator &begin,
               const QCPGraphDataContainer::const_iterator &end) const;

    int settled = 0;
    const QVector<SeriesStore::Point> *series = nullptr;
};

#endif
