#include "revealgraph.h"

#include <algorithm>

RevealGraph::RevealGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis) {}

void RevealGraph::getOptimizedLineData(QVector<QCPGraphData> *lineData,
                                       const QCPGraphDataContainer::const_iterator &begin,
                                       const QCPGraphDataContainer::const_iterator &end) const
{
    const auto last = settledEnd(begin, end);
    if (last != begin || begin == end) {
        QCPGraph::getOptimizedLineData(lineData, begin, last);
        return;
    }
    // The view starts past the settled points. The graph's step lines need
    // a point, and a single point draws no line.
    const auto lastSettled = mDataContainer->constBegin() + settledCount() - 1;
    QCPGraph::getOptimizedLineData(lineData, lastSettled, lastSettled + 1);
}

void RevealGraph::getOptimizedScatterData(QVector<QCPGraphData> *scatterData,
                                          QCPGraphDataContainer::const_iterator begin,
                                          QCPGraphDataContainer::const_iterator end) const
{
    QCPGraph::getOptimizedScatterData(scatterData, begin, settledEnd(begin, end));
}

QCPGraphDataContainer::const_iterator
RevealGraph::settledEnd(const QCPGraphDataContainer::const_iterator &begin,
                        const QCPGraphDataContainer::const_iterator &end) const
{
    const auto limit = mDataContainer->constBegin() + settledCount();
    return std::clamp(limit, begin, std::max(begin, end));
}
