/*
 * Opens plot windows for the recording on the map and fills them with series. The plots of a
 * single agent share one path, which can add to a window already open; averages and shares open a
 * window of their own. A new window is tied to the map in both directions and given the map's time
 * before it gets its series. Without a recording, a map view or a frame, a plot request does
 * nothing.
 */
#include "orvellemainwindow.h"

#include "dataplot.h"
#include "emotionaverages.h"
#include "groupexpression.h"
#include "mappingrawdata.h"
#include "populationseries.h"
#include "seriesoperations.h"
#include "spacialandtemporalmapwidget.h"
#include "ui_orvellemainwindow.h"

void OrvelleMainWindow::plotEmotions()
{
    plotAgent(AgentPlotKind::Emotions);
}

void OrvelleMainWindow::plotGoals()
{
    plotAgent(AgentPlotKind::Goals);
}

void OrvelleMainWindow::plotBeliefs()
{
    plotAgent(AgentPlotKind::Beliefs);
}

void OrvelleMainWindow::plotAllEmotions()
{
    if (!rawData || !mapWidget || rawData->getFrames().isEmpty())
        return;
    // Worked out once per recording, off this thread: the window shows at
    // once and fills when the averages are there. They go with the map view,
    // before the model they read.
    if (!emotionAverages)
        emotionAverages = new EmotionAverages(rawData, mapWidget);
    DataPlot *plot = newPlotWindow(SeriesOperations::averageTitle());
    const auto fill = [plot, averages = emotionAverages.data()] {
        plot->setWaiting(false);
        for (const PlotSeries &series : averages->getSeries())
            plot->addPointSeries(series);
    };
    // A window opened once the averages are ready cannot count on a later finished signal, so it
    // is filled here.
    if (emotionAverages->isReady()) {
        fill();
        return;
    }
    plot->setWaiting(true);
    // The window is the connection's context: if it is destroyed before the averages are done, the
    // connection goes with it and fill does not run on a dangling pointer.
    connect(emotionAverages, &EmotionAverages::finished, plot, fill);
}

void OrvelleMainWindow::plotShares()
{
    if (!rawData || !mapWidget || rawData->getFrames().isEmpty())
        return;
    // From the counts the loader made: no agent is walked again.
    newPlotWindow(PopulationSeries::sharesTitle())
        ->addStackedSeries(PopulationSeries::shares(*rawData));
}

void OrvelleMainWindow::plotGroupAverage(const GroupExpression &expression, const QString &name)
{
    // An expression that is not valid returns here too, before an empty window could open.
    if (!rawData || !mapWidget || rawData->getFrames().isEmpty() || !expression.isValid())
        return;
    DataPlot *plot = newPlotWindow(PopulationSeries::groupAverageTitle(name));
    for (const PlotSeries &series : PopulationSeries::groupAverage(*rawData, expression, name))
        plot->addPointSeries(series);
}

void OrvelleMainWindow::plotGroupShares(const GroupExpression &expression, const QString &name)
{
    if (!rawData || !mapWidget || rawData->getFrames().isEmpty() || !expression.isValid())
        return;
    newPlotWindow(PopulationSeries::groupSharesTitle(name))
        ->addStackedSeries(PopulationSeries::groupShares(*rawData, expression, name));
}

void OrvelleMainWindow::plotAgent(AgentPlotKind kind)
{
    if (!rawData || !mapWidget || rawData->getFrames().isEmpty())
        return;
    const int selected = mapWidget->getSelectedAgent();
    if (selected < 0)
        return;
    const SeriesOperations operations(rawData);
    const QString id = operations.agentId(selected);
    // Both this check and the one on the selection come before any window is opened or raised.
    if (id.isNull())
        return;

    QCheckBox *addBox = ui->emotionsPlotCheckBox;
    auto seriesKind = SeriesOperations::Kind::Emotions;
    if (kind == AgentPlotKind::Goals) {
        addBox = ui->goalPlotCheckBox;
        seriesKind = SeriesOperations::Kind::Goals;
    } else if (kind == AgentPlotKind::Beliefs) {
        addBox = ui->beliefsPlotCheckBox;
        seriesKind = SeriesOperations::Kind::Beliefs;
    }

    // "Add" goes to the newest plot window still open, whichever plot made it.
    DataPlot *plot = nullptr;
    if (addBox->isChecked()) {
        // Runs from the newest entry to the oldest and passes over null ones: with the entries A,
        // B, null it picks B. If none is left, plot stays null and a new window is made below.
        for (auto it = plotWindows.crbegin(); !plot && it != plotWindows.crend(); ++it)
            plot = *it;
    }
    if (plot) {
        plot->setTitle(tr("Multiple plot"));
        // Raising a minimized window does not restore it, so that comes first.
        if (plot->isMinimized())
            plot->showNormal();
        plot->raise();
        plot->activateWindow();
    } else {
        plot = newPlotWindow(SeriesOperations::agentTitle(seriesKind, id));
        // Nothing was open to add to, so the box no longer says what happened.
        addBox->setChecked(false);
    }

    // Emotions are drawn at their own values and need no levels; goals and beliefs go on to the
    // level code below.
    if (seriesKind == SeriesOperations::Kind::Emotions) {
        for (const PlotSeries &series : operations.agentSeries(seriesKind, selected))
            plot->addPointSeries(series);
        return;
    }
    QList<PlotLevel> levels;
    // The count of levels in use is passed on so that series joining an open window take new
    // levels instead of sharing those already labelled there.
    const QList<PlotSeries> series =
        operations.agentSeries(seriesKind, selected, plot->levelsInUse(), &levels);
    // Series and levels are paired by index, so levels must hold at least as many entries as
    // series.
    for (qsizetype i = 0; i < series.size(); ++i)
        plot->addLineSeries(series.at(i), levels.at(i));
}

DataPlot *OrvelleMainWindow::newPlotWindow(const QString &title)
{
    auto *plot = new DataPlot(title);
    plotWindows.append(plot);
    // The plot follows the frame on the map, and a click in it moves the map.
    connect(mapWidget, &SpacialAndTemporalMapWidget::frameShown, plot,
            [plot](int, qreal time) { plot->showInd(time); });
    connect(plot, &DataPlot::seekRequested, mapWidget, &SpacialAndTemporalMapWidget::seekTime);
    // The connection only brings later frames, so the current time is handed over once here;
    // otherwise the window would not match the map until the next frame is shown.
    plot->showInd(mapWidget->getShownTime());
    plot->show();
    return plot;
}
