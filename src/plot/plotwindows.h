#ifndef PLOTWINDOWS_H
#define PLOTWINDOWS_H

#include "emotionpalette.h"
#include "plotseries.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <Qt>

#include <functional>
#include <memory>
#include <vector>

class AgentGroup;
class AgentSeriesCollector;
class DataPlot;
class EmotionAverages;
class MappingRawData;
class Playback;

// One open run as the plots see it.
struct PlotRun
{
    // Starts every series name when several runs are plotted; empty for one.
    QString caption;
    const MappingRawData *model = nullptr;
    // The run's averages, worked out off the GUI thread; null where not wanted.
    EmotionAverages *averages = nullptr;
    // Tells this run's series apart from the others' of the same colour.
    Qt::PenStyle lineStyle = Qt::SolidLine;
    // Stays with the run when its file is read anew (a reload, a followed
    // file cut or rewritten), so that its plots are filled from the new
    // reading; -1 for none.
    int key = -1;
};

// The plot windows of the open runs and the one place that knows the plot
// kinds: the window's plot buttons and orvelle-render fill plots here. Every
// window it opens follows the clock, and a click in one seeks the clock.
// They open over the widget that is this object's parent, if it is one, on
// that widget's screen. Each window remembers what filled it (which plot of
// which runs), so that it outlives a run read anew or closed beside others.
class PlotWindows : public QObject
{
    Q_OBJECT

public:
    enum class Kind
    {
        Emotions,
        Goals,
        Beliefs,
        Average,
        // The share of each strongest emotion, stacked: of the first run only.
        Shares
    };

    // clock may be null for plots that follow no time (rendering to files).
    explicit PlotWindows(Playback *clock, QObject *parent = nullptr);
    ~PlotWindows() override;

    // Colours shared by every run, as the maps show them.
    void setPalette(const EmotionPalette &shared);

    static QString title(Kind kind, const QString &agentId);
    // Fills plot with the agent's series of kind from every run that has the
    // agent (Average: every run's averages, worked out here when a run brings
    // none). False when no run has the agent.
    bool fill(DataPlot *plot, Kind kind, const QList<PlotRun> &runs, const QString &agentId) const;

    // The agent's plot of kind in a new window, or added to the newest open
    // one when addToNewest; runs are those that have the agent, and without
    // any there is no plot (null).
    DataPlot *plotAgent(Kind kind, const QList<PlotRun> &runs, const QString &agentId,
                        bool addToNewest);
    // Every run's averages; the window fills once they have been worked out.
    DataPlot *plotAverages(const QList<PlotRun> &runs);
    // The shares of each strongest emotion in a run; the title names the
    // run by its caption, when it has one.
    DataPlot *plotShares(const PlotRun &run);
    // A group's average (or shares) in a run; its series carry the group's
    // name, and the run's caption when it has one.
    static QString groupTitle(bool shares, const QString &groupName);
    // The emotions take the colours shared by every run, once there are some.
    void fillGroup(DataPlot *plot, bool shares, const PlotRun &run, const AgentGroup &group) const;
    // The group's average in every run, in one window.
    DataPlot *plotGroupAverage(const QList<PlotRun> &runs, const AgentGroup &group);
    // The group's shares in one run: stacked areas of several runs would
    // hide one another, so each run has a window of its own, titled with its
    // caption.
    DataPlot *plotGroupShares(const PlotRun &run, const AgentGroup &group);
    void closeAll();
    QList<DataPlot *> windows() const;
    // The runs that may be shown (on screen, or put aside to come back),
    // each with its key, the first of a key standing for it. A window
    // showing a run read anew (another model under its key) is filled again
    // from the new reading: the same window, the same plots. A run that is
    // gone takes its series out, and a window left with none closes.
    void runsChanged(const QList<PlotRun> &open);
    // Whether a window shows the averages of the run of that key, which
    // its next reading must then bring.
    bool showsAveragesOf(int key) const;
    // Frames joined the run of model: the windows opened on it take their
    // points, each window from where it stood, keeping what the user changed.
    void runGrew(const MappingRawData *model);

private:
    // What one plot put into a window: fill adds the series of the runs (and
    // has them grow with them); the runs are those it was asked for.
    struct Part
    {
        std::function<void(DataPlot *plot, const QList<PlotRun> &runs)> fill;
        QList<PlotRun> runs;
        bool averages = false;
    };
    struct Window
    {
        QPointer<DataPlot> plot;
        std::vector<Part> parts;
        // What fills the window as its runs' averages come.
        QList<QMetaObject::Connection> links;
    };

    // Puts the part into the window of plot and fills it.
    void addPart(DataPlot *plot, Part part);
    Window *windowOf(const DataPlot *plot);
    // Takes the window's series out and fills it again from its parts.
    void refill(Window &window);
    void forgetClosed();
    void agentInto(DataPlot *plot, Kind kind, const QString &agentId, const QList<PlotRun> &runs);
    void averagesInto(DataPlot *plot, const QList<PlotRun> &runs);
    void sharesInto(DataPlot *plot, const PlotRun &run);
    void groupAverageInto(DataPlot *plot, const QList<PlotRun> &runs, const AgentGroup &group);
    void groupSharesInto(DataPlot *plot, const PlotRun &run, const AgentGroup &group);

    // How one window takes the frames its run gains: grow adds the points
    // of the frames from first to the model's end.
    struct Growth
    {
        QPointer<DataPlot> plot;
        const MappingRawData *model;
        qsizetype frames;
        std::function<void(DataPlot *plot, qsizetype first)> grow;
    };

    void growWith(DataPlot *plot, const MappingRawData *model,
                  std::function<void(DataPlot *, qsizetype)> grow);
    // The agent's series of kind in the run, gathered so far; null when the
    // run lacks the agent.
    std::shared_ptr<AgentSeriesCollector>
    agentCollector(Kind kind, const PlotRun &run, const QString &agentId, int firstLevel) const;
    // Puts the series the collector gathers from the run's frames into plot.
    void addAgentPoints(DataPlot *plot, Kind kind, const PlotRun &run,
                        AgentSeriesCollector &collector, bool growing) const;
    // Emotion series, named for groupName, take the colours shared by every run.
    void shareColours(QList<PlotSeries> &series, const QString &groupName) const;
    DataPlot *newPlotWindow(const QString &title);
    void fillAverages(DataPlot *plot, const QList<PlotRun> &runs) const;
    // The run's averages as its plot shows them: in the shared colours,
    // named for the run among several.
    QList<PlotSeries> averagesOf(const PlotRun &run) const;

    QPointer<Playback> clock;
    EmotionPalette palette;
    bool sharedPalette = false;
    std::vector<Window> open;
    std::vector<Growth> growths;
};

#endif
