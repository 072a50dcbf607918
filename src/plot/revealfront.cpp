/*
 * Draws the newest points of each visible RevealGraph, those after its settled count, on top of
 * what the graph itself draws. draw() walks the plot's graphs and drawFront() paints one of them,
 * first its lines and then its markers. The two classes share the settled count as their border,
 * so a change to how one of them uses it must be matched in the other.
 */
#include "revealfront.h"

#include "revealgraph.h"

#include <cmath>

RevealFront::RevealFront(QCustomPlot *plot, const QString &layer) : QCPLayerable(plot, layer) {}

void RevealFront::applyDefaultAntialiasingHint(QCPPainter *painter) const
{
    applyAntialiasingHint(painter, mAntialiased, QCP::aePlottables);
}

void RevealFront::draw(QCPPainter *painter)
{
    for (int i = 0; i < mParentPlot->graphCount(); ++i) {
        // Graphs of another type give null and are passed over; they draw all their points
        // themselves.
        const auto *graph = qobject_cast<const RevealGraph *>(mParentPlot->graph(i));
        if (graph && graph->visible())
            drawFront(painter, graph);
    }
}

QRect RevealFront::clipRect() const
{
    // drawFront() does not leave out points beyond the visible range, so this clip keeps them
    // inside the axes.
    return mParentPlot->axisRect()->rect();
}

void RevealFront::drawFront(QCPPainter *painter, const RevealGraph *graph) const
{
    const QCPGraphDataContainer &data = *graph->data();
    const int settled = graph->settledCount();
    // An empty graph stops here too, with both counts at 0.
    if (data.size() <= settled)
        return;
    const QCPAxis *keyAxis = graph->keyAxis();
    const QCPAxis *valueAxis = graph->valueAxis();
    auto pixel = [&](const QCPGraphData &point) {
        return QPointF(keyAxis->coordToPixel(point.key), valueAxis->coordToPixel(point.value));
    };

    // The lines start at the last settled point, which the graph draws.
    if (graph->lineStyle() != QCPGraph::lsNone && graph->pen().style() != Qt::NoPen) {
        painter->setPen(graph->pen());
        painter->setBrush(Qt::NoBrush);
        const bool steps = graph->lineStyle() == QCPGraph::lsStepLeft;
        bool joined = false;
        QPointF previous;
        // With 10 points of which 7 are settled, the walk starts at index 6 and draws three joins,
        // up to index 9.
        for (auto it = data.constBegin() + std::max(settled - 1, 0); it != data.constEnd(); ++it) {
            // A value that is not a number breaks the line, as in the graph.
            if (std::isnan(it->value)) {
                joined = false;
                continue;
            }
            const QPointF at = pixel(*it);
            // The old value is held up to the new key, then the line goes straight up or down to
            // the new value.
            if (joined && steps) {
                const QPointF corner(at.x(), previous.y());
                painter->drawLine(previous, corner);
                painter->drawLine(corner, at);
            } else if (joined) {
                painter->drawLine(previous, at);
            }
            previous = at;
            joined = true;
        }
    }

    const QCPScatterStyle style = graph->scatterStyle();
    if (style.isNone())
        return;
    applyAntialiasingHint(painter, mAntialiased, QCP::aeScatters);
    style.applyTo(painter, graph->pen());
    // Markers start one point later than the lines, because the graph has already drawn that of
    // the last settled point.
    for (auto it = data.constBegin() + settled; it != data.constEnd(); ++it) {
        if (graph->hasRoomForMarker(int(it - data.constBegin())))
            style.drawShape(painter, pixel(*it));
    }
}
