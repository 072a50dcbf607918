#ifndef PLOTTESTHELPERS_H
#define PLOTTESTHELPERS_H

#include "dataplot.h"
#include "emotionaverages.h"
#include "plotcontents.h"

#include <QApplication>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <qcustomplot.h>

#include <algorithm>

inline QCustomPlot *customPlot(const DataPlot *plot)
{
    return plot->findChild<QCustomPlot *>(QStringLiteral("plot"));
}

inline QList<QCPGraph *> graphs(const DataPlot *plot)
{
    QList<QCPGraph *> result;
    QCustomPlot *custom = customPlot(plot);
    for (int i = 0; i < custom->graphCount(); ++i)
        result.append(custom->graph(i));
    return result;
}

inline QCPGraph *graphNamed(const DataPlot *plot, const QString &name)
{
    for (QCPGraph *graph : graphs(plot)) {
        if (graph->name() == name)
            return graph;
    }
    return nullptr;
}

// The points a graph shows now, in time order, as "t=v" ("-" for a break).
inline QStringList shownPoints(const QCPGraph *graph)
{
    QStringList points;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        points.append(pointText(it->key, it->value));
    return points;
}

// Legend names from top to bottom.
inline QStringList legendTexts(const DataPlot *plot)
{
    QStringList names;
    QCPLegend *legend = customPlot(plot)->legend;
    for (int i = 0; i < legend->itemCount(); ++i) {
        if (auto *entry = qobject_cast<QCPPlottableLegendItem *>(legend->item(i)))
            names.append(entry->plottable()->name());
    }
    return names;
}

// Waits until the averages of the window's "All" plots, worked out off the
// GUI thread, are in their plots.
inline bool waitForAverages(const QObject *window)
{
    return QTest::qWaitFor(
        [window] {
            const auto *averages = window->findChild<EmotionAverages *>();
            return !averages || averages->isReady();
        },
        30000);
}

// Lays the plot out at its current size so that pixel positions hold.
inline void layOut(const DataPlot *plot)
{
    customPlot(plot)->replot(QCustomPlot::rpImmediateRefresh);
}

// Where a plot point lies on the widget.
inline QPoint pixelOf(const DataPlot *plot, double time, double value)
{
    QCustomPlot *custom = customPlot(plot);
    return QPoint(qRound(custom->xAxis->coordToPixel(time)),
                  qRound(custom->yAxis->coordToPixel(value)));
}

// Points the plot shows now, over all its series.
inline int shownPointCount(const DataPlot *plot)
{
    int count = 0;
    for (const QCPGraph *graph : graphs(plot))
        count += graph->data()->size();
    return count;
}

inline QList<DataPlot *> openPlots()
{
    QList<DataPlot *> plots;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *plot = qobject_cast<DataPlot *>(w))
            plots.append(plot);
    return plots;
}

// The plot windows on screen: closed ones may linger until deleted later.
inline QList<DataPlot *> visiblePlots()
{
    QList<DataPlot *> plots = openPlots();
    plots.erase(std::remove_if(plots.begin(), plots.end(),
                               [](const DataPlot *plot) { return !plot->isVisible(); }),
                plots.end());
    return plots;
}

#endif
