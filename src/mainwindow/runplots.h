#ifndef RUNPLOTS_H
#define RUNPLOTS_H

#include "plotwindows.h"
#include "runset.h"

#include <QList>
#include <QObject>

class AgentGroup;
class RecordingSession;

// The plot buttons over the open runs: what each plots of which runs, named
// and styled so that runs side by side are told apart. The plot windows
// outlive the runs they show: a run read anew fills them again, and a run
// closed takes only its own series out.
class RunPlots : public QObject
{
    Q_OBJECT

public:
    RunPlots(RunSet *runs, PlotWindows *plots, QObject *parent = nullptr);

    // The agent ID in every run that has it, the focused run first (it may
    // lack it), in a new window or added to the newest; false when a new
    // window opened though adding was asked for, as none was open.
    bool plotAgent(PlotWindows::Kind kind, const QString &id, bool addToNewest);
    void plotAverages();
    void plotShares();
    void plotGroupAverage(const AgentGroup &group);
    void plotGroupShares(const AgentGroup &group);

private:
    void runsChanged();
    // A run as a plot of several runs shows it.
    PlotRun plotRun(const RecordingSession *session, bool withAverages) const;
    // The runs that have frames to plot.
    QList<RecordingSession *> plottable() const;

    RunSet *runs;
    PlotWindows *plots;
};

#endif
