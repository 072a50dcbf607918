/*
 * Describes the open runs as PlotRun values and hands them to the plot windows. Averages and group
 * averages put the runs with frames into one call, group shares make a call for each, and agent
 * plots take the runs that know the agent. When runs come, go or are dropped from the shelf, the
 * whole list is built again and the windows sort it out by key.
 */
#include "runplots.h"

#include "dataplot.h"
#include "mappingrawdata.h"
#include "recordingsession.h"
#include "spacialandtemporalmapwidget.h"

#include <algorithm>

RunPlots::RunPlots(RunSet *runs, PlotWindows *plots, QObject *parent)
    : QObject(parent), runs(runs), plots(plots)
{
    connect(runs, &RunSet::changed, this, &RunPlots::runsChanged);
    connect(runs, &RunSet::shelvedDropped, this, &RunPlots::runsChanged);
}

void RunPlots::runsChanged()
{
    // A shelved run may come back: its windows wait with it. A run read
    // anew and the run it replaces, shelved meanwhile, share a key; the
    // one on screen comes first.
    QList<PlotRun> open;
    for (const RecordingSession *session : runs->runs() + runs->shelvedRuns())
        open.append(plotRun(session, plots->showsAveragesOf(session->key())));
    plots->runsChanged(open);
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
    // averages() works its result out when first asked and so is not const; plots that do not need
    // it pass withAverages as false and spare the work.
    auto *run = const_cast<RecordingSession *>(session);
    // The place in the grid picks the pen: the first run is solid, the second dashed. A shelved
    // run has index -1, which is raised to 0, as Qt::SolidLine - 1 would be Qt::NoPen.
    return {runs->count() > 1 ? session->caption() : QString(), session->model(),
            withAverages ? run->averages() : nullptr,
            Qt::PenStyle(Qt::SolidLine + std::max<qsizetype>(0, runs->runs().indexOf(session))),
            session->key()};
}

void RunPlots::plotAverages()
{
    QList<PlotRun> shown;
    const QList<RecordingSession *> plotted = plottable();
    for (RecordingSession *session : plotted) {
        shown.append(plotRun(session, true));
        // Counted among the runs plotted, not the grid: if the first run has no frames, the second
        // is drawn solid.
        shown.last().lineStyle = Qt::PenStyle(Qt::SolidLine + shown.size() - 1);
    }
    if (!shown.isEmpty())
        plots->plotAverages(shown);
}

void RunPlots::plotShares()
{
    RecordingSession *focused = runs->focused();
    if (!focused || focused->model()->getFrames().isEmpty())
        return;
    plots->plotShares(plotRun(focused, false));
}

void RunPlots::plotGroupAverage(const AgentGroup &group)
{
    QList<PlotRun> shown;
    const QList<RecordingSession *> plotted = plottable();
    for (RecordingSession *session : plotted)
        shown.append(plotRun(session, false));
    plots->plotGroupAverage(shown, group);
}

void RunPlots::plotGroupShares(const AgentGroup &group)
{
    for (RecordingSession *session : plottable())
        plots->plotGroupShares(plotRun(session, false), group);
}

bool RunPlots::plotAgent(PlotWindows::Kind kind, const QString &id, bool addToNewest)
{
    RecordingSession *focused = runs->focused();
    if (!focused || id.isEmpty())
        return true;
    // Every run that has the agent, the focused one first.
    QList<PlotRun> shown;
    QList<RecordingSession *> order = runs->runs();
    // Moved within a copy, so the grid keeps its order. The focused run is among the open ones, so
    // indexOf() finds it.
    order.move(order.indexOf(focused), 0);
    for (RecordingSession *session : std::as_const(order)) {
        if (session->map()->getAgentIds().indexOf(id) >= 0)
            shown.append(plotRun(session, false));
    }
    // Asked before plotting, which may open a window itself. With no window open, adding is false
    // even if addToNewest is true, and a plotAgent() that returns true then makes the result
    // false.
    const bool adding = addToNewest && !plots->windows().isEmpty();
    return !plots->plotAgent(kind, shown, id, adding) || adding;
}
