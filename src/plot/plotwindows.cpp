/*
 * Opens the plot windows of the runs and keeps them right as runs gain frames, are read anew or go
 * away. Every plot put into a window is stored as a part, a fill function with its runs, and
 * filled by calling that function. Filling adds the series known so far and, through growWith or a
 * signal of the averages, arranges for later points. runGrew then hands new frames to the stored
 * growths, while runsChanged swaps the runs of a part and calls the same fill function again. A
 * window the user closes leaves a null pointer in open and growths until it is swept out.
 */
#include "plotwindows.h"

#include "agentgroup.h"
#include "agentseriescollector.h"
#include "dataplot.h"
#include "emotionaverages.h"
#include "frameaggregates.h"
#include "mappingrawdata.h"
#include "playback.h"
#include "populationseries.h"
#include "screenfit.h"
#include "seriesoperations.h"

#include <QSet>

#include <algorithm>
#include <memory>

namespace {

// Average and Shares would come out as Emotions here, so callers that can meet them, title and
// fill, deal with them before they ask.
SeriesOperations::Kind seriesKind(PlotWindows::Kind kind)
{
    switch (kind) {
    case PlotWindows::Kind::Goals:
        return SeriesOperations::Kind::Goals;
    case PlotWindows::Kind::Beliefs:
        return SeriesOperations::Kind::Beliefs;
    default:
        return SeriesOperations::Kind::Emotions;
    }
}

// A run's series as they go into a plot of several runs.
PlotSeries forRun(PlotSeries series, const PlotRun &run)
{
    // With the caption "A" the series "joy" becomes "A: joy". Colours are looked up by the name
    // without the caption, so they have to be set before a series comes through here.
    if (!run.caption.isEmpty())
        series.name = run.caption + QStringLiteral(": ") + series.name;
    series.lineStyle = run.lineStyle;
    return series;
}

} // namespace

PlotWindows::PlotWindows(Playback *clock, QObject *parent) : QObject(parent), clock(clock) {}

// The plots are created without this object as their parent, so they are deleted here by hand.
PlotWindows::~PlotWindows()
{
    closeAll();
}

// Counts for series built from now on; plots already filled are not touched here. sharedPalette
// tells a palette that was set from the empty one at the start, and without it each run keeps its
// own colours.
void PlotWindows::setPalette(const EmotionPalette &shared)
{
    palette = shared;
    sharedPalette = true;
}

QString PlotWindows::title(Kind kind, const QString &agentId)
{
    if (kind == Kind::Average)
        return SeriesOperations::averageTitle();
    if (kind == Kind::Shares)
        return PopulationSeries::sharesTitle();
    return SeriesOperations::agentTitle(seriesKind(kind), agentId);
}

// Fills the plot once and registers no growth, so a plot that is to follow its run needs growWith
// besides, as sharesInto does. Average is true even without runs, and Shares takes the first run
// and leaves the others out.
bool PlotWindows::fill(DataPlot *plot, Kind kind, const QList<PlotRun> &runs,
                       const QString &agentId) const
{
    if (kind == Kind::Average) {
        fillAverages(plot, runs);
        return true;
    }
    if (kind == Kind::Shares) {
        if (runs.isEmpty())
            return false;
        plot->addStackedSeries(PopulationSeries::shares(*runs.first().model));
        return true;
    }
    bool found = false;
    for (const PlotRun &run : runs) {
        const std::shared_ptr<AgentSeriesCollector> collector =
            agentCollector(kind, run, agentId, plot->levelsInUse());
        if (!collector)
            continue;
        found = true;
        addAgentPoints(plot, kind, run, *collector, false);
    }
    return found;
}

DataPlot *PlotWindows::plotAgent(Kind kind, const QList<PlotRun> &runs, const QString &agentId,
                                 bool addToNewest)
{
    if (runs.isEmpty())
        return nullptr;

    // "Add" goes to the newest plot window still open, whichever plot made it.
    DataPlot *plot = nullptr;
    // newPlotWindow appends to open, so walking backwards meets the newest first. A closed window
    // gives a null pointer, which leaves plot null and sends the loop on to the next older one;
    // when all are closed, a new window is made.
    if (addToNewest) {
        for (auto it = open.crbegin(); !plot && it != open.crend(); ++it)
            plot = it->plot;
    }
    if (plot) {
        plot->setTitle(tr("Multiple plot"));
        if (plot->isMinimized())
            plot->showNormal();
        plot->raise();
        plot->activateWindow();
    } else {
        plot = newPlotWindow(title(kind, agentId));
    }
    // The runs reach the function as an argument and are not captured. That lets refill pass in
    // the runs of a new reading; a captured run would tie the plot to the old model.
    addPart(plot, {[this, kind, agentId](DataPlot *into, const QList<PlotRun> &from) {
                       agentInto(into, kind, agentId, from);
                   },
                   runs, false});
    return plot;
}

void PlotWindows::agentInto(DataPlot *plot, Kind kind, const QString &agentId,
                            const QList<PlotRun> &runs)
{
    for (const PlotRun &run : runs) {
        // levelsInUse is asked anew for each run, after the run before it has added its points, so
        // the levels of two runs do not start at the same place.
        const std::shared_ptr<AgentSeriesCollector> collector =
            agentCollector(kind, run, agentId, plot->levelsInUse());
        if (!collector)
            continue;
        addAgentPoints(plot, kind, run, *collector, false);
        // The growth shares ownership of the collector, so the same one that made the first points
        // makes the later ones, and it lives as long as the growth. The first new frame is
        // ignored, as addAgentPoints passes all frames to the collector.
        growWith(plot, run.model, [this, kind, run, collector](DataPlot *grown, qsizetype) {
            addAgentPoints(grown, kind, run, *collector, true);
        });
    }
}

DataPlot *PlotWindows::plotAverages(const QList<PlotRun> &runs)
{
    DataPlot *plot = newPlotWindow(title(Kind::Average, QString()));
    // The true marks the part as one of averages, which showsAveragesOf looks for.
    addPart(plot, {[this](DataPlot *into, const QList<PlotRun> &from) { averagesInto(into, from); },
                   runs, true});
    return plot;
}

// The plot must already be in open, as its window takes the connections. They are kept in links so
// that refill can cut them; with plot as their context they also end when it is deleted.
void PlotWindows::averagesInto(DataPlot *plot, const QList<PlotRun> &runs)
{
    Window *window = windowOf(plot);
    // The window shows at once and fills when every run's averages are there.
    QList<EmotionAverages *> waiting;
    for (const PlotRun &run : runs) {
        if (run.averages && !run.averages->isReady())
            waiting.append(run.averages);
    }
    // Runs that grow (followed, or shown while they load) add their new
    // points, once the window has been filled.
    for (const PlotRun &run : runs) {
        if (!run.averages)
            continue;
        window->links.append(
            connect(run.averages, &EmotionAverages::grew, plot, [this, plot, runs, run] {
                // Until every run is ready the plot has not been filled, and fillAverages will
                // bring the whole series then. Points added before that would be there twice.
                for (const PlotRun &each : runs) {
                    if (each.averages && !each.averages->isReady())
                        return;
                }
                for (const PlotSeries &series : averagesOf(run))
                    plot->extendPointSeries(series);
            }));
    }
    if (waiting.isEmpty()) {
        fillAverages(plot, runs);
        return;
    }
    plot->setWaiting(true);
    for (EmotionAverages *averages : std::as_const(waiting)) {
        window->links.append(
            connect(averages, &EmotionAverages::finished, plot, [this, plot, runs] {
                // Each run that finishes checks all of them. With three runs waiting, the first
                // two to finish return here while the third is still at work, and the window is
                // filled in one go.
                for (const PlotRun &run : runs) {
                    if (run.averages && !run.averages->isReady())
                        return;
                }
                plot->setWaiting(false);
                fillAverages(plot, runs);
            }));
    }
}

DataPlot *PlotWindows::plotShares(const PlotRun &run)
{
    const QString title = PlotWindows::title(Kind::Shares, QString());
    DataPlot *plot =
        newPlotWindow(run.caption.isEmpty() ? title : tr("%1 (%2)").arg(title, run.caption));
    // from.first() needs a run to be there. runsChanged keeps to this by dropping a part whose
    // runs are all gone instead of filling it with none.
    addPart(plot,
            {[this](DataPlot *into, const QList<PlotRun> &from) { sharesInto(into, from.first()); },
             {run},
             false});
    return plot;
}

void PlotWindows::sharesInto(DataPlot *plot, const PlotRun &run)
{
    // From the counts the loader made: no agent is walked again.
    fill(plot, Kind::Shares, {run}, QString());
    // The names the areas hold: a name that comes with new frames takes its
    // place among them, below "none", with a share of 0 before it came, as
    // in the finished recording.
    auto held = std::make_shared<QSet<QString>>();
    for (const PlotSeries &one : plot->allSeries())
        held->insert(one.name);
    // The set is held by a shared pointer so that names added in one call are still known in the
    // next. As long as no name is new, the points from first on are enough. A new name needs a
    // value at every earlier frame too, so the shares of the whole recording are worked out again
    // and replace the areas.
    growWith(plot, run.model, [this, run, held](DataPlot *grown, qsizetype first) {
        QList<PlotSeries> series = PopulationSeries::sharesFrom(*run.model, first);
        const bool newName =
            std::any_of(series.cbegin(), series.cend(),
                        [&](const PlotSeries &one) { return !held->contains(one.name); });
        if (newName) {
            series = PopulationSeries::shares(*run.model);
            for (const PlotSeries &one : std::as_const(series))
                held->insert(one.name);
        }
        shareColours(series, QString());
        if (newName)
            grown->replaceStacked(series);
        else
            grown->appendStacked(series);
    });
}

QString PlotWindows::groupTitle(bool shares, const QString &groupName)
{
    return shares ? PopulationSeries::groupSharesTitle(groupName)
                  : PopulationSeries::groupAverageTitle(groupName);
}

void PlotWindows::fillGroup(DataPlot *plot, bool shares, const PlotRun &run,
                            const AgentGroup &group) const
{
    QList<PlotSeries> series =
        shares ? PopulationSeries::groupShares(*run.model, group, group.getName())
               : PopulationSeries::groupAverage(*run.model, group, group.getName());
    // One series per emotion of the run, in its order, then "none".
    const QStringList &emotions = run.model->getAggregates().emotions();
    // The bound on emotions leaves out "none": with three emotions there are four series, and the
    // one at index 3 keeps its colour. An emotion the palette has no valid colour for keeps its
    // own as well.
    for (qsizetype i = 0; sharedPalette && i < emotions.size() && i < series.size(); ++i) {
        if (palette.color(emotions.at(i)).isValid())
            series[i].color = palette.color(emotions.at(i));
    }
    if (shares) {
        // The areas keep their own look: only the name tells the run.
        for (PlotSeries &one : series)
            one.name = forRun(one, run).name;
        plot->addStackedSeries(series);
        return;
    }
    for (const PlotSeries &one : std::as_const(series))
        plot->addPointSeries(forRun(one, run));
}

DataPlot *PlotWindows::plotGroupAverage(const QList<PlotRun> &runs, const AgentGroup &group)
{
    if (runs.isEmpty())
        return nullptr;
    DataPlot *plot = newPlotWindow(groupTitle(false, group.getName()));
    addPart(plot, {[this, group](DataPlot *into, const QList<PlotRun> &from) {
                       groupAverageInto(into, from, group);
                   },
                   runs, false});
    return plot;
}

// The growth captures copies of the run and the group, since it is called long after the caller's
// references have ended.
void PlotWindows::groupAverageInto(DataPlot *plot, const QList<PlotRun> &runs,
                                   const AgentGroup &group)
{
    for (const PlotRun &run : runs) {
        fillGroup(plot, false, run, group);
        growWith(plot, run.model, [this, run, group](DataPlot *grown, qsizetype first) {
            QList<PlotSeries> series =
                PopulationSeries::groupAverageFrom(*run.model, group, group.getName(), first);
            shareColours(series, group.getName());
            for (PlotSeries &one : series)
                one = forRun(one, run);
            grown->appendSeries(series);
        });
    }
}

DataPlot *PlotWindows::plotGroupShares(const PlotRun &run, const AgentGroup &group)
{
    const QString title = groupTitle(true, group.getName());
    DataPlot *plot =
        newPlotWindow(run.caption.isEmpty() ? title : tr("%1 (%2)").arg(title, run.caption));
    addPart(plot, {[this, group](DataPlot *into, const QList<PlotRun> &from) {
                       groupSharesInto(into, from.first(), group);
                   },
                   {run},
                   false});
    return plot;
}

void PlotWindows::groupSharesInto(DataPlot *plot, const PlotRun &run, const AgentGroup &group)
{
    fillGroup(plot, true, run, group);
    // As for the shares of every agent: a name that comes later takes its
    // place below "none".
    auto held = std::make_shared<QSet<QString>>();
    for (const PlotSeries &one : plot->allSeries())
        held->insert(one.name);
    growWith(plot, run.model, [this, run, group, held](DataPlot *grown, qsizetype first) {
        // The names in held were read from the plot and carry the caption, so new series must get
        // it before they are compared; otherwise "joy" would look new beside "A: joy" each time.
        // shareColours goes first because it matches names without the caption.
        const auto named = [&](QList<PlotSeries> series) {
            shareColours(series, group.getName());
            for (PlotSeries &one : series)
                one.name = forRun(one, run).name;
            return series;
        };
        QList<PlotSeries> series =
            named(PopulationSeries::groupSharesFrom(*run.model, group, group.getName(), first));
        const bool newName =
            std::any_of(series.cbegin(), series.cend(),
                        [&](const PlotSeries &one) { return !held->contains(one.name); });
        if (newName) {
            series = named(PopulationSeries::groupShares(*run.model, group, group.getName()));
            for (const PlotSeries &one : std::as_const(series))
                held->insert(one.name);
        }
        if (newName)
            grown->replaceStacked(series);
        else
            grown->appendStacked(series);
    });
}

// The list is moved out first, so that open is already empty while the plots are being deleted. A
// window closed before gives a null pointer, and deleting null does nothing.
void PlotWindows::closeAll()
{
    const std::vector<Window> closing = std::exchange(open, {});
    growths.clear();
    for (const Window &window : closing)
        delete window.plot.data();
}

QList<DataPlot *> PlotWindows::windows() const
{
    QList<DataPlot *> shown;
    for (const Window &window : open) {
        if (window.plot)
            shown.append(window.plot);
    }
    return shown;
}

// Compares the runs of every part with the current ones by key. A window is stale once one of its
// runs is missing or has another model, and is then filled again as a whole. A run with key -1
// matches nothing and counts as gone.
void PlotWindows::runsChanged(const QList<PlotRun> &current)
{
    forgetClosed();
    const auto now = [&current](const PlotRun &run) -> const PlotRun * {
        for (const PlotRun &each : current) {
            if (run.key >= 0 && each.key == run.key)
                return &each;
        }
        return nullptr;
    };
    QList<DataPlot *> emptied;
    for (Window &window : open) {
        bool stale = false;
        std::vector<QList<PlotRun>> kept;
        for (const Part &part : window.parts) {
            // One list for each part, even if it stays empty, so that kept[i] belongs to
            // window.parts[i] below.
            kept.emplace_back();
            for (const PlotRun &run : part.runs) {
                const PlotRun *found = now(run);
                stale = stale || !found || found->model != run.model;
                if (found)
                    kept.back().append(*found);
            }
        }
        if (!stale)
            continue;
        // If a part showed keys 1 and 2 and only 1 is left, it stays with that run; a part left
        // with none is dropped, and the window closes only when no part remains.
        std::vector<Part> parts;
        for (std::size_t i = 0; i < window.parts.size(); ++i) {
            if (!kept[i].isEmpty())
                parts.push_back({window.parts[i].fill, kept[i], window.parts[i].averages});
        }
        window.parts = std::move(parts);
        if (window.parts.empty())
            emptied.append(window.plot);
        else
            refill(window);
    }
    // Deleted after the loop, so that no window goes away while open is being walked. The entries
    // this leaves null are swept out right after.
    for (DataPlot *plot : std::as_const(emptied))
        delete plot;
    forgetClosed();
}

bool PlotWindows::showsAveragesOf(int key) const
{
    for (const Window &window : open) {
        for (const Part &part : window.parts) {
            // A window closed by the user may still be in open with a null plot, and must not
            // count as showing anything.
            if (!window.plot || !part.averages)
                continue;
            for (const PlotRun &run : part.runs) {
                if (run.key == key)
                    return true;
            }
        }
    }
    return false;
}

void PlotWindows::runGrew(const MappingRawData *model)
{
    // Windows closed meanwhile are forgotten; a new model may take the
    // address of a closed run's.
    growths.erase(std::remove_if(growths.begin(), growths.end(),
                                 [](const Growth &growth) { return !growth.plot; }),
                  growths.end());
    for (Growth &growth : growths) {
        const qsizetype end = model->getFrames().size();
        // Calls that bring no new frame do nothing. If a window was filled at 100 frames and the
        // model now has 130, grow is called with 100 and the count moves to 130, so the next call
        // starts where this one ended.
        if (growth.model != model || end <= growth.frames)
            continue;
        growth.grow(growth.plot, growth.frames);
        growth.frames = end;
    }
}

// The function and the runs are copied before the part is moved into the window. The plot must be
// one that newPlotWindow has put into open.
void PlotWindows::addPart(DataPlot *plot, Part part)
{
    const auto fillIn = part.fill;
    const QList<PlotRun> runs = part.runs;
    windowOf(plot)->parts.push_back(std::move(part));
    fillIn(plot, runs);
}

// The pointer leads into the vector open, so it holds only until a window is added or removed.
PlotWindows::Window *PlotWindows::windowOf(const DataPlot *plot)
{
    for (Window &window : open) {
        if (window.plot == plot)
            return &window;
    }
    return nullptr;
}

// Everything tied to the old runs goes before the plot is filled again. A connection left over
// would add the old averages to the new series, and a growth left over would keep the pointer to
// the old model. The fill functions set up both afresh.
void PlotWindows::refill(Window &window)
{
    DataPlot *plot = window.plot;
    for (const QMetaObject::Connection &link : std::as_const(window.links))
        disconnect(link);
    window.links.clear();
    growths.erase(std::remove_if(growths.begin(), growths.end(),
                                 [plot](const Growth &growth) { return growth.plot == plot; }),
                  growths.end());
    plot->clearSeries();
    for (const Part &part : window.parts)
        part.fill(plot, part.runs);
}

void PlotWindows::forgetClosed()
{
    open.erase(
        std::remove_if(open.begin(), open.end(), [](const Window &window) { return !window.plot; }),
        open.end());
}

// To be called right after the plot has been filled: the model's present frame count is taken as
// what the plot already shows, and points are added from there on.
void PlotWindows::growWith(DataPlot *plot, const MappingRawData *model,
                           std::function<void(DataPlot *, qsizetype)> grow)
{
    growths.push_back(Growth{plot, model, model->getFrames().size(), std::move(grow)});
}

std::shared_ptr<AgentSeriesCollector> PlotWindows::agentCollector(Kind kind, const PlotRun &run,
                                                                  const QString &agentId,
                                                                  int firstLevel) const
{
    // This object serves to look up the agent, so an empty palette will do; the colours of the
    // series come from the palette given to the collector.
    const SeriesOperations operations(run.model, EmotionPalette());
    const int number = operations.agentNumber(agentId);
    if (number < 0)
        return nullptr;
    return std::make_shared<AgentSeriesCollector>(
        seriesKind(kind), number, operations.agentId(number),
        sharedPalette ? palette : run.model->getEmotionPalette(), firstLevel);
}

void PlotWindows::addAgentPoints(DataPlot *plot, Kind kind, const PlotRun &run,
                                 AgentSeriesCollector &collector, bool growing) const
{
    // Descriptions met later take levels after every one the window holds,
    // and emotions met later the colours they have been given meanwhile.
    collector.setNextLevel(plot->levelsInUse());
    if (sharedPalette)
        collector.setPalette(palette);
    // Goals and beliefs are lines that each need a level, and levels.at(i) belongs to
    // series.at(i). Emotions are points without levels, so no list is passed for them.
    QList<PlotLevel> levels;
    QList<PlotSeries> series =
        collector.collect(run.model->getFrames(), run.model->getFrames().size(),
                          kind == Kind::Emotions ? nullptr : &levels);
    for (PlotSeries &one : series)
        one = forRun(one, run);
    // Among several runs a level tells whose description it is.
    for (PlotLevel &level : levels) {
        if (!run.caption.isEmpty())
            level.label = run.caption + QStringLiteral(": ") + level.label;
    }
    if (growing) {
        plot->appendSeries(series, levels);
        return;
    }
    for (qsizetype i = 0; i < series.size(); ++i) {
        if (kind == Kind::Emotions)
            plot->addPointSeries(series.at(i));
        else
            plot->addLineSeries(series.at(i), levels.at(i));
    }
}

// Must run before a caption is put in front of the names, as it compares whole names. Shares of
// all agents pass an empty group name, and a series that matches no emotion of the palette keeps
// its colour.
void PlotWindows::shareColours(QList<PlotSeries> &series, const QString &groupName) const
{
    if (!sharedPalette)
        return;
    for (PlotSeries &one : series) {
        for (const QString &emotion : palette.names()) {
            if (PopulationSeries::seriesName(emotion, groupName) == one.name &&
                palette.color(emotion).isValid())
                one.color = palette.color(emotion);
        }
    }
}

DataPlot *PlotWindows::newPlotWindow(const QString &windowTitle)
{
    auto *plot = new DataPlot(windowTitle);
    // A closed plot window gives its memory back at once.
    plot->setAttribute(Qt::WA_DeleteOnClose);
    // Over the window these belong to, a step further for each one open,
    // and never off its screen.
    const auto *home = qobject_cast<const QWidget *>(parent());
    const QPoint step(32, 32);
    // The new plot is not in open yet, so the first window is set off by 32 pixels and the eighth
    // by 256; the ninth starts at 32 again.
    ScreenFit::keep(plot, home,
                    home ? home->frameGeometry().topLeft() + step * int(1 + windows().size() % 8)
                         : plot->pos());
    forgetClosed();
    open.push_back(Window{plot, {}, {}});
    if (clock) {
        // The plot follows the clock, and a click in it moves the clock.
        connect(clock, &Playback::timeChanged, plot, [plot](double time) { plot->showInd(time); });
        connect(plot, &DataPlot::seekRequested, clock, &Playback::seek);
        // Shows the present time at once, as timeChanged would tell the plot only at the next
        // change. Without a current step there is no time to show.
        if (clock->currentStep() >= 0)
            plot->showInd(clock->currentTime());
    }
    plot->show();
    return plot;
}

void PlotWindows::fillAverages(DataPlot *plot, const QList<PlotRun> &runs) const
{
    for (const PlotRun &run : runs) {
        for (const PlotSeries &series : averagesOf(run))
            plot->addPointSeries(series);
    }
}

// Without an averages object they are worked out on the spot, and the caller waits for it. The
// colour is looked up while the name is still the bare emotion, before forRun adds the caption.
QList<PlotSeries> PlotWindows::averagesOf(const PlotRun &run) const
{
    QList<PlotSeries> averages =
        run.averages ? run.averages->getSeries() : SeriesOperations(run.model).averageEmotions();
    for (PlotSeries &series : averages) {
        if (sharedPalette && palette.color(series.name).isValid())
            series.color = palette.color(series.name);
        series = forRun(series, run);
    }
    return averages;
}
