/*
 * Keeps a graph's own drawing to its settled points. The line and the markers are both cut at
 * settledEnd, and markers are thinned out where points crowd.
 */
#include "revealgraph.h"

#include <algorithm>
#include <cmath>

namespace {

// Markers are 6 pixels wide; closer than this they merge into a blob.
constexpr double markerSpacing = 4;

} // namespace

RevealGraph::RevealGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis) {}

void RevealGraph::getOptimizedLineData(QVector<QCPGraphData> *lineData,
                                       const QCPGraphDataContainer::const_iterator &begin,
                                       const QCPGraphDataContainer::const_iterator &end) const
{
    const auto last = settledEnd(begin, end);
    // With 100 settled points and a view of points 150 to 200, last equals begin, and point 99 is
    // passed on alone.
    if (last != begin || begin == end) {
        QCPGraph::getOptimizedLineData(lineData, begin, last);
        return;
    }
    // The view starts past the settled points. The graph's step lines need
    // a point, and a single point draws no line.
    const auto lastSettled = mDataContainer->constBegin() + settledCount() - 1;
    QCPGraph::getOptimizedLineData(lineData, lastSettled, lastSettled + 1);
}

// Of two points closer than 4 pixels both lose their marker. Neighbours come from the whole
// series, so the last settled point is also measured against the one after it.
bool RevealGraph::hasRoomForMarker(int index) const
{
    if (!series || index < 0 || index >= series->size() || std::isnan(series->at(index).value))
        return false;
    auto pixel = [this](const SeriesStore::Point &point) {
        return QPointF(mKeyAxis->coordToPixel(point.time), mValueAxis->coordToPixel(point.value));
    };
    const QPointF at = pixel(series->at(index));
    // A break is no neighbour.
    auto apart = [&](int neighbour) {
        if (neighbour < 0 || neighbour >= series->size() || std::isnan(series->at(neighbour).value))
            return true;
        const QPointF other = pixel(series->at(neighbour));
        return std::hypot(other.x() - at.x(), other.y() - at.y()) >= markerSpacing;
    };
    return apart(index - 1) && apart(index + 1);
}

void RevealGraph::getOptimizedScatterData(QVector<QCPGraphData> *scatterData,
                                          QCPGraphDataContainer::const_iterator begin,
                                          QCPGraphDataContainer::const_iterator end) const
{
    scatterData->clear();
    const auto first = mDataContainer->constBegin();
    const auto last = settledEnd(begin, end);
    for (auto it = begin; it != last; ++it) {
        // The position in the graph's data serves as index into series, so both must hold the same
        // points in the same order.
        if (hasRoomForMarker(int(it - first)))
            scatterData->append(*it);
    }
}

QCPGraphDataContainer::const_iterator
RevealGraph::settledEnd(const QCPGraphDataContainer::const_iterator &begin,
                        const QCPGraphDataContainer::const_iterator &end) const
{
    const auto limit = mDataContainer->constBegin() + settledCount();
    // With 100 settled points, 40 to 160 ends at 100 and 10 to 60 at 60. The max keeps the upper
    // bound from falling below begin, which std::clamp does not allow.
    return std::clamp(limit, begin, std::max(begin, end));
}
