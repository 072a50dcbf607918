#include "runplots.h"

#include "dataplot.h"
#include "mappingrawdata.h"
#include "recordingsession.h"
#include "spacialandtemporalmapwidget.h"

RunPlots::RunPlots(RunSet *runs, PlotWindows *plots, QObject *parent)
    : QObject(parent), runs(runs), plots(plots)
{
}

QList<RecordingSession *> RunPlots::plottable() const
{
    QList<RecordingSession *> found;
    for (RecordingSession *session : runs->runs()) {
        if (!session->model()->getFrames().isEmpty())
            found.append(session);
    }
    return found;
}

PlotRun RunPlots::plotRun(const RecordingSession *session, bool withAverages) const
{
    auto *run = const_cast<RecordingSession *>(session);
    return {runs->count() > 1 ? session->caption() : QString(), session->model(),
            withAverages ? run->averages() : nullptr,
            Qt::PenStyle(Qt::SolidLine + runs->runs().indexOf(session))};
}

void RunPlots::plotAverages()
{
    QList<PlotRun> shown;
    const QList<RecordingSession *> plotted = plottable();
    for (RecordingSession *session : plotted) {
        shown.append(plotRun(session, true));
        shown.last().lineStyle = Qt::PenStyle(Qt::SolidLine + shown.size() - 1);
    }
    if (shown.isEmpty())
        return;
    DataPlot *plot = plots->plotAverages(shown);
    for (RecordingSession *session : plotted)
        session->keepPlot(plot);
}

void RunPlots::plotShares()
{
    RecordingSession *focused = runs->focused();
    if (!focused || focused->model()->getFrames().isEmpty())
        return;
    focused->keepPlot(plots->plotShares(plotRun(focused, false)));
}

void RunPlots::plotGroupAverage(const AgentGroup &group)
{
    QList<PlotRun> shown;
    const QList<RecordingSession *> plotted = plottable();
    for (RecordingSession *session : plotted)
        shown.append(plotRun(session, false));
    DataPlot *plot = plots->plotGroupAverage(shown, group);
    for (RecordingSession *session : plotted)
        session->keepPlot(plot);
}

void RunPlots::plotGroupShares(const AgentGroup &group)
{
    for (RecordingSession *session : plottable())
        session->keepPlot(plots->plotGroupShares(plotRun(session, false), group));
}

bool RunPlots::plotAgent(PlotWindows::Kind kind, const QString &id, bool addToNewest)
{
    RecordingSession *focused = runs->focused();
    if (!focused || id.isEmpty())
        return true;
    // Every run that has the agent, the focused one first.
    QList<PlotRun> shown;
    QList<RecordingSession *> plotted;
    QList<RecordingSession *> order = runs->runs();
    order.move(order.indexOf(focused), 0);
    for (RecordingSession *session : std::as_const(order)) {
        if (session->map()->getAgentIds().indexOf(id) < 0)
            continue;
        shown.append(plotRun(session, false));
        plotted.append(session);
    }
    const bool adding = addToNewest && !plots->windows().isEmpty();
    DataPlot *plot = plots->plotAgent(kind, shown, id, adding);
    if (!plot)
        return true;
    for (RecordingSession *session : std::as_const(plotted))
        session->keepPlot(plot);
    return adding;
}
