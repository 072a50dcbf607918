/*
 * Finds the drawn point closest to the pointer, measured in pixels, and shows it twice: a circle
 * on the plot's overlay layer and a line of text in a label. The search runs over the graphs,
 * while names, kinds and own values come from the store at the same index, so both must be in the
 * same order.
 */
#include "hoverreadout.h"

#include "seriesstore.h"

#include <QCoreApplication>
#include <QLabel>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace {

// Hovering reads off the nearest point within this many pixels.
constexpr double hoverDistance = 20;

} // namespace

HoverReadout::HoverReadout(QCustomPlot *plot, QLabel *text) : plot(plot), text(text)
{
    // The plot owns the item and deletes it, so this object must not be used after the plot is
    // gone.
    mark = new QCPItemTracer(plot);
    mark->setLayer(QStringLiteral("overlay"));
    mark->setStyle(QCPItemTracer::tsCircle);
    mark->setSize(12);
    mark->setPen(QPen(Qt::black, 1.5));
    mark->setVisible(false);
    mark->setSelectable(false);
}

void HoverReadout::hover(const QPointF &pointer, const SeriesStore &store,
                         const std::vector<QCPGraph *> &graphs)
{
    int nearest = -1;
    QCPGraphData nearestPoint;
    double nearestValue = 0;
    // A point must be strictly closer than this: one 12 pixels across and 16 up is exactly 20 away
    // and is not read. On a tie the earlier one stays.
    double best = hoverDistance;
    const double from = plot->xAxis->pixelToCoord(pointer.x() - hoverDistance);
    const double to = plot->xAxis->pixelToCoord(pointer.x() + hoverDistance);
    for (std::size_t g = 0; g < graphs.size(); ++g) {
        const QCPGraphDataContainer &data = *graphs[g]->data();
        const SeriesStore::Entry &entry = store.at(int(g));
        // Only points in the pointer's time window are measured; min and max keep it valid on a
        // reversed axis.
        for (auto it = data.findBegin(std::min(from, to), false),
                  end = data.findEnd(std::max(from, to), false);
             it != end; ++it) {
            if (std::isnan(it->value))
                continue;
            const QPointF at(plot->xAxis->coordToPixel(it->key),
                             plot->yAxis->coordToPixel(it->value));
            const double distance = std::hypot(at.x() - pointer.x(), at.y() - pointer.y());
            if (distance < best) {
                best = distance;
                nearest = int(g);
                nearestPoint = *it;
                // A stacked area reads its own share, not the top of the stack.
                const qsizetype index = it - data.constBegin();
                nearestValue =
                    entry.kind == SeriesStore::Kind::Stacked && index < entry.ownValues.size()
                        ? entry.ownValues.at(index)
                        : it->value;
            }
        }
    }
    mark->setVisible(nearest >= 0);
    if (nearest >= 0) {
        const SeriesStore::Entry &entry = store.at(nearest);
        // The circle sits at the drawn height: a share of 0.3 stacked on 0.5 is marked at 0.8 but
        // reads 0.3.
        mark->position->setCoords(nearestPoint.key, nearestPoint.value);
        QString line = entry.series.name + QStringLiteral(": ") +
                       QCoreApplication::translate("DataPlot", "time %1 s, value %2")
                           .arg(QString::number(nearestPoint.key, 'g', 6),
                                QString::number(nearestValue, 'g', 6));
        if (entry.kind == SeriesStore::Kind::Level)
            line += QStringLiteral(" (") + entry.level.label + ')';
        text->setText(line);
    } else {
        text->clear();
    }
    mark->layer()->replot();
}

void HoverReadout::clear()
{
    // Nothing is redrawn here; the circle leaves the screen with the next replot.
    mark->setVisible(false);
    text->clear();
}

bool HoverReadout::isMarkVisible() const
{
    return mark->visible();
}

void HoverReadout::setMarkVisible(bool visible)
{
    mark->setVisible(visible);
}
