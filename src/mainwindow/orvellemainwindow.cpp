/*
 * Joins the form, the clock, the open runs and the shared view settings into one window. Requests
 * from menus, drops and start-up meet in startOpening, which hands them to the opener; the run set
 * then reports back through wireRun, runsChanged and showFocus, which refresh the panels, the
 * legend and the title. What the maps share goes through the view settings, while agent selection
 * and zoom are passed from map to map here. At start-up the window waits in a local event loop, so
 * other slots can run in the middle of a load. The closed flag keeps message boxes and file
 * dialogs from appearing after the window has gone.
 */
#include "orvellemainwindow.h"

#include "agentpanel.h"
#include "agentpanellayout.h"
#include "dialogprompts.h"
#include "digitkeysonly.h"
#include "filedrops.h"
#include "frame.h"
#include "grouppanel.h"
#include "heatmappanel.h"
#include "heatscalelink.h"
#include "loadbar.h"
#include "loadprogress.h"
#include "maplegend.h"
#include "mapnavigationbar.h"
#include "mappingrawdata.h"
#include "mapviewsettings.h"
#include "orvelleactions.h"
#include "playback.h"
#include "plotbuttons.h"
#include "plotwindows.h"
#include "recordingjob.h"
#include "recordingsession.h"
#include "runexports.h"
#include "runplots.h"
#include "spacialandtemporalmapwidget.h"
#include "studylink.h"
#include "timecontrols.h"
#include "ui_orvellemainwindow.h"

#include <QAction>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <utility>

OrvelleMainWindow::OrvelleMainWindow(QWidget *parent) : OrvelleMainWindow(QStringList(), parent) {}

// An empty name becomes an empty list, so the main constructor falls back to the default file
// instead of trying to open a file without a name.
OrvelleMainWindow::OrvelleMainWindow(const QString &startFile, QWidget *parent)
    : OrvelleMainWindow(startFile.isEmpty() ? QStringList() : QStringList{startFile}, parent)
{
}

OrvelleMainWindow::OrvelleMainWindow(const QStringList &startFiles, QWidget *parent)
    : QWidget(parent), ui(new Ui::OrvelleMainWindow), clock(new Playback(this)),
      settings(new MapViewSettings(this)), plots(new PlotWindows(clock, this)),
      runs(new RunSet(clock, settings, this)), opener(new RunOpener(runs, this)),
      runPlots(new RunPlots(runs, plots, this))
{
    // This must come first: it creates the widgets used below and the layout into which
    // OrvelleActions puts its menu bar.
    ui->setupUi(this);
    // The map and plot views ask the user through the desktop's dialogs.
    Prompts::install(DialogPrompts::instance());
    AgentPanelLayout::apply(ui->agentInfoGroupBox);
    agentPanel = new AgentPanel(ui->agentInfoGroupBox);
    new DigitKeysOnly(ui->frameRateSpinBox);
    // Made before the navigation bar, which is given the actions.
    actions = new OrvelleActions(this);
    navigationBar = new MapNavigationBar(clock, settings, actions, ui->controlsGroupBox);
    // The bar spans columns 0 to 11 of row 1. Column 12 is kept for the load bar, with the live
    // mark above it in row 0.
    ui->gridLayout_2->addWidget(navigationBar, 1, 0, 1, 12);
    liveMark = new QLabel(tr("live"), ui->controlsGroupBox);
    liveMark->setObjectName(QStringLiteral("liveMark"));
    liveMark->setToolTip(tr("Frames are added as the file is written."));
    liveMark->setStyleSheet(QStringLiteral("QLabel { color: white; background: #c0392b; "
                                           "font-weight: bold; padding: 2px 6px; }"));
    liveMark->hide();
    ui->gridLayout_2->addWidget(liveMark, 0, 12);
    loadBar = new LoadBar(ui->controlsGroupBox);
    ui->gridLayout_2->addWidget(loadBar, 1, 12);
    connect(loadBar, &LoadBar::cancelRequested, opener, &RunOpener::cancel);
    runsGrid = new QGridLayout;
    runsGrid->setContentsMargins(0, 0, 0, 0);
    // The grid, and beside it the legend of several runs once there are.
    runsRow = new QHBoxLayout;
    runsRow->setContentsMargins(0, 0, 0, 0);
    runsRow->addLayout(runsGrid, 1);
    ui->mapLayout->addLayout(runsRow, 1);
    connect(settings, &MapViewSettings::paletteChanged, this, [this](const EmotionPalette &shared) {
        plots->setPalette(shared);
        showSharedLegend();
    });
    connect(settings, &MapViewSettings::emotionHiddenChanged, this,
            &OrvelleMainWindow::showSharedLegend);
    connect(settings, &MapViewSettings::legendVisibleChanged, this,
            &OrvelleMainWindow::showSharedLegend);
    // A relative name, so the default file is looked for in the working directory, both here and
    // in showEvent.
    fileName = QStringLiteral("emotional_map.xml");

    // The controls move the clock; what shows the time follows the clock.
    connect(ui->playPauseButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::tooglePlayPauseBtn);
    connect(ui->stopButton, &QPushButton::clicked, this, &OrvelleMainWindow::toPlayBtn);
    time = new TimeControls(clock, runs, opener,
                            {ui->mapSlider, ui->currentTimeTextBrowser, ui->frameRateSpinBox,
                             ui->playPauseButton, ui->stopButton},
                            this);
    // A null source tells zoomMaps that the change came from the slider and not from a map.
    connect(ui->zoomHorizontalSlider, &QSlider::valueChanged, this,
            [this](int level) { zoomMaps(level, nullptr); });
    connect(ui->emotionsPlotPushButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::plotEmotions);
    connect(ui->goalsPlotPushButton, &QPushButton::clicked, this, &OrvelleMainWindow::plotGoals);
    connect(ui->beliefsPlotPushButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::plotBeliefs);
    connect(ui->emotionsPlotAllPushButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::plotAllEmotions);
    connect(ui->emotionsPlotSharesPushButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::plotShares);
    connect(navigationBar, &MapNavigationBar::agentChosen, this, &OrvelleMainWindow::selectAgent);
    plotButtons = new PlotButtons(
        {ui->emotionsPlotPushButton, ui->goalsPlotPushButton, ui->beliefsPlotPushButton},
        {ui->emotionsPlotAllPushButton, ui->emotionsPlotSharesPushButton}, this);
    // wireActions creates the heat-map panel, the group panel and the scale link, which
    // runsChanged and showFocus use without a null check. It therefore has to run before the run
    // set's signals are connected and before a start file loads.
    wireActions();

    connect(runs, &RunSet::added, this, &OrvelleMainWindow::wireRun);
    connect(runs, &RunSet::changed, this, &OrvelleMainWindow::runsChanged);
    connect(runs, &RunSet::focusChanged, this, &OrvelleMainWindow::showFocus);
    loadProgress = new LoadProgress(this);
    connect(opener, &RunOpener::wholeLoadStarted, loadProgress, &LoadProgress::start);
    connect(opener, &RunOpener::progressiveStarted, loadBar, &LoadBar::watch);
    connect(opener, &RunOpener::waitingForFile, loadBar,
            [this](RecordingJob *job) { loadBar->showWaiting(job->fileName()); });
    connect(opener, &RunOpener::loadingChanged, actions, &OrvelleActions::setLoading);
    connect(opener, &RunOpener::loadingChanged, this, &OrvelleMainWindow::showLive);
    connect(opener, &RunOpener::problem, this,
            [this](const QString &, const QString &text) { showBox(text); });
    connect(opener, &RunOpener::contentProblems, this,
            [this](const QString &, const QString &text) { showLoadErrors(text); });
    // Only a file that opened cleanly becomes the current one, and so the one that Reload reads
    // and the recent files gain.
    connect(opener, &RunOpener::openedCleanly, actions, &OrvelleActions::setCurrentFile);
    connect(opener, &RunOpener::ended, this, &OrvelleMainWindow::openingEnded);
    connect(opener, &RunOpener::followStarted, this, [this] {
        loadBar->clear();
        showLive();
    });
    connect(opener, &RunOpener::fileDeleted, this, [this](const QString &deleted) {
        // Said without waiting for an answer: the frames read stay on screen.
        auto *box = new QMessageBox(
            QMessageBox::Information, tr("Orvelle"),
            tr("%1 was deleted. The frames read so far stay on screen.").arg(deleted),
            QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    // After a cancel the bar is given the time of the last frame read, so the user can see how far
    // the recording goes. Either way the layout, the panels and the time controls are brought up
    // to date with what the run now holds.
    connect(opener, &RunOpener::progressiveEnded, this,
            [this](RecordingSession *session, bool cancelled) {
                if (cancelled)
                    loadBar->showCancelledAt(session->model()->getLastFrame()->getTime());
                else
                    loadBar->clear();
                runsChanged();
                time->runGrew();
            });

    // The start files, else the default file, are loaded before the window is
    // first shown, so the open dialog is never needed for them.
    if (!startFiles.isEmpty()) {
        // Marks the question of a file as settled, so that showEvent doesn't open the dialog even
        // if these files fail to load. Names beyond maximumRuns are dropped.
        fileChosen = true;
        loadAtStart(startFiles.mid(0, maximumRuns));
    } else if (QFile::exists(fileName)) {
        loadAtStart({fileName});
    }
}

OrvelleMainWindow::~OrvelleMainWindow()
{
    // The opening stops first; plot windows are windows of their own; the
    // runs' views go before the models they read, each run in one piece.
    delete time;
    delete opener;
    plots->closeAll();
    // The clock reports every run that leaves; nothing here follows it now.
    disconnect(clock, nullptr, this, nullptr);
    // Deleting the runs may still send signals. Cut off here, they can't reach slots that use the
    // panels and controls while the window is being taken down.
    disconnect(runs, nullptr, this, nullptr);
    disconnect(settings, nullptr, this, nullptr);
    delete runs;
    // This frees only the struct of pointers. The widgets are children of the window and go with
    // it.
    delete ui;
}

// Called once, from the constructor. Besides connecting the menu it creates the tool panels, the
// file drops and the exports; a dropped file takes the same slots as one chosen in the menu, so
// the same checks apply to both.
void OrvelleMainWindow::wireActions()
{
    connect(actions->getPlayPauseAction(), &QAction::triggered, this,
            &OrvelleMainWindow::tooglePlayPauseBtn);
    // Only the focused map is zoomed here. Its zoomLevelChanged then reaches zoomMaps, which moves
    // the slider and, when the views are linked, the other maps.
    connect(actions->getZoomInAction(), &QAction::triggered, this, [this] {
        if (runs->focused())
            runs->focused()->map()->zoomIn();
    });
    connect(actions->getZoomOutAction(), &QAction::triggered, this, [this] {
        if (runs->focused())
            runs->focused()->map()->zoomOut();
    });
    // Heat-map settings and groups are small windows of their own, so that
    // the window still fits a small screen; they act on every run.
    heatPanel = new HeatMapPanel(settings, this);
    groupPanel = new GroupPanel(this);
    connect(actions->getHeatMapAction(), &QAction::toggled, settings,
            &MapViewSettings::setHeatMapVisible);
    connect(actions->getHideAgentsAction(), &QAction::toggled, settings,
            &MapViewSettings::setAgentsHidden);
    // The way back, for when something other than the menu hides the circles. The two connections
    // don't run in circles, because setChecked emits toggled only when the state really changes.
    connect(settings, &MapViewSettings::agentsHiddenChanged, actions->getHideAgentsAction(),
            &QAction::setChecked);
    // The casts give the list one element type. The flag is set before the panels are first shown,
    // since changing window flags hides a visible widget.
    for (QWidget *panel : {static_cast<QWidget *>(heatPanel), static_cast<QWidget *>(groupPanel)})
        panel->setWindowFlag(Qt::Tool);
    // show() does nothing for a panel that is already open, so raise() brings it out from behind
    // other windows.
    connect(actions->getHeatMapSettingsAction(), &QAction::triggered, heatPanel, [this] {
        heatPanel->show();
        heatPanel->raise();
    });
    connect(groupPanel, &GroupPanel::plotRequested, this,
            [this](bool shares, const AgentGroup &group) {
                if (shares)
                    plotGroupShares(group);
                else
                    plotGroupAverage(group);
            });
    connect(actions->getGroupsAction(), &QAction::triggered, groupPanel, [this] {
        groupPanel->show();
        groupPanel->raise();
    });
    auto *drops = new FileDrops(this);
    connect(actions, &OrvelleActions::openRequested, this, &OrvelleMainWindow::openRecording);
    connect(actions, &OrvelleActions::openBesideRequested, this, &OrvelleMainWindow::openBeside);
    connect(actions, &OrvelleActions::closeRunRequested, this, &OrvelleMainWindow::closeRun);
    connect(actions, &OrvelleActions::reloadRequested, this, &OrvelleMainWindow::reloadRecording);
    connect(actions, &OrvelleActions::followRequested, this, &OrvelleMainWindow::followRecording);
    heatScales = new HeatScaleLink(this);
    connect(actions->getOwnHeatScalesAction(), &QAction::toggled, heatScales,
            [this](bool own) { heatScales->setShared(!own); });
    connect(actions, &OrvelleActions::openStudyRequested, this,
            [this](const QString &path) { openStudy(path); });
    // Listens to triggered and not to toggled, because showLive sets the check mark from code and
    // that must not start or stop anything. Switching on opens the focused run's file again in its
    // own place, this time followed. The click has already flipped the mark, so showLive at the
    // end sets it back to what really holds, for example when no run is focused.
    connect(actions->getFollowAction(), &QAction::triggered, this, [this](bool on) {
        RecordingSession *focused = runs->focused();
        if (on && focused && !focused->isLive())
            startOpening(focused->fileName(), RunSet::Placement::Reload, focused,
                         RunOpener::Way::Follow);
        else if (!on && focused)
            focused->stopFollowing();
        showLive();
    });
    connect(drops, &FileDrops::fileDropped, this, &OrvelleMainWindow::openRecording);
    connect(drops, &FileDrops::fileDroppedBeside, this, &OrvelleMainWindow::openBeside);
    auto *exports = new RunExports(runs, clock, this);
    connect(actions, &OrvelleActions::exportMapRequested, exports, &RunExports::exportMaps);
    connect(ui->exportButton, &QPushButton::clicked, exports, &RunExports::exportMaps);
    connect(actions, &OrvelleActions::exportVideoRequested, exports, &RunExports::exportVideo);
    connect(actions, &OrvelleActions::exportTableRequested, exports, &RunExports::exportTable);
}

// Hands the models of the open runs over to a static array, where they stay until the program
// ends. A second call first deletes what the earlier one left, so at most one set is kept.
void OrvelleMainWindow::leaveRecordingToExit()
{
    // Kept where leak checkers still find them, as memory in use to the end;
    // plain pointers, so that nothing at exit lets go of them.
    // A list object would free its array at exit and hide them.
    static MappingRawData *left[maximumRuns] = {};
    for (MappingRawData *&model : left)
        delete std::exchange(model, nullptr);
    // Plots and navigation bar let go of the recordings before the run set gives up its models.
    // The array has maximumRuns places, which suffices because openBeside and the start-up keep to
    // the same limit.
    plots->closeAll();
    navigationBar->setMaps({});
    int count = 0;
    for (MappingRawData *model : runs->leaveModels())
        left[count++] = model;
}

void OrvelleMainWindow::updateAgentAdicionalInfo(Agent *a)
{
    agentPanel->show(a);
}

void OrvelleMainWindow::sliderModed(int p)
{
    time->seekSlider(p);
}

void OrvelleMainWindow::tooglePlayPauseBtn()
{
    if (!runs->isEmpty())
        clock->togglePlaying();
}

// The clock is paused before it goes back, so that playing doesn't carry on from the first frame.
void OrvelleMainWindow::toPlayBtn()
{
    if (runs->isEmpty())
        return;
    clock->pause();
    clock->first();
}

void OrvelleMainWindow::plotEmotions()
{
    plotAgent(int(PlotWindows::Kind::Emotions));
}

void OrvelleMainWindow::plotGoals()
{
    plotAgent(int(PlotWindows::Kind::Goals));
}

void OrvelleMainWindow::plotBeliefs()
{
    plotAgent(int(PlotWindows::Kind::Beliefs));
}

void OrvelleMainWindow::plotAllEmotions()
{
    runPlots->plotAverages();
}

void OrvelleMainWindow::plotShares()
{
    runPlots->plotShares();
}

void OrvelleMainWindow::plotGroupAverage(const AgentGroup &group)
{
    runPlots->plotGroupAverage(group);
}

void OrvelleMainWindow::plotGroupShares(const AgentGroup &group)
{
    runPlots->plotGroupShares(group);
}

// plotKind must be the int value of a PlotWindows::Kind, as it is cast straight back. The agent
// comes from the plot buttons, not from the focused map, and without an agent or a run nothing is
// plotted. Each kind has its own box for adding to an open plot; emotions are the default here.
void OrvelleMainWindow::plotAgent(int plotKind)
{
    const auto kind = PlotWindows::Kind(plotKind);
    // The agent may be one the focused run lacks: the runs that have it plot it.
    const QString id = plotButtons->agentId();
    if (!runs->focused() || id.isEmpty())
        return;
    QCheckBox *addBox = ui->emotionsPlotCheckBox;
    if (kind == PlotWindows::Kind::Goals)
        addBox = ui->goalPlotCheckBox;
    else if (kind == PlotWindows::Kind::Beliefs)
        addBox = ui->beliefsPlotCheckBox;
    // Nothing was open to add to, so the box no longer says what happened.
    if (!runPlots->plotAgent(kind, id, addBox->isChecked()))
        addBox->setChecked(false);
}

// Selects the agent in every run, so that the same one can be compared across maps. With two runs,
// where only the one without focus has agent 7, inAnyRun is true and inFocused false: the panel
// says that 7 is absent, yet the plot buttons still take 7, as the other run can plot it.
void OrvelleMainWindow::selectAgent(const QString &id)
{
    bool inFocused = false;
    bool inAnyRun = false;
    for (RecordingSession *session : runs->runs()) {
        // Stored in a variable first. Written directly behind the || below, the call would be
        // skipped once a run had been found, and later maps would keep their old selection.
        const bool found = session->map()->selectAgentById(id);
        inAnyRun = inAnyRun || found;
        inFocused = inFocused || (found && session == runs->focused());
    }
    // An id that no run has leaves the panel as it is.
    if (inAnyRun && !inFocused && runs->focused())
        agentPanel->showAbsent(id);
    if (inAnyRun)
        plotButtons->choose(id);
}

void OrvelleMainWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Set before the cancel, so that whatever the ending load reports brings up no box. A start-up
    // still waiting in loadAtStart also sees the flag and opens no further files.
    closed = true;
    opener->cancel();
}

void OrvelleMainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    closed = false;
    // Only the first show of a window without the default file asks for a
    // file; restoring a minimised window must not ask again.
    if (fileChosen || QFile::exists(fileName))
        return;
    // Set first: the window may be shown again while the file loads.
    fileChosen = true;
    const QString chosen = askForFile();
    if (chosen.isEmpty()) {
        // A dismissed dialog is recorded just as openingEnded records a cancelled first file.
        outcome = {true, true, QString()};
        return;
    }
    loadAtStart({chosen});
}

QString OrvelleMainWindow::askForFile()
{
    return QFileDialog::getOpenFileName(this, tr("Open Emotion Map"), QStringLiteral("."),
                                        tr("XML Files (*.xml);;All Files (*)"));
}

void OrvelleMainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // retranslateUi writes the form's own texts again, which can include the window title, so
        // the title is rebuilt from the runs.
        showTitle();
    }
}

void OrvelleMainWindow::openRecording(const QString &mapFile)
{
    if (!isLoading())
        startOpening(mapFile, RunSet::Placement::Replace, nullptr);
}

void OrvelleMainWindow::openBeside(const QString &mapFile)
{
    // With nothing open there is nothing to stand beside, so this becomes a plain open, which
    // checks for a running load itself.
    if (runs->isEmpty()) {
        openRecording(mapFile);
        return;
    }
    if (isLoading())
        return;
    // The last run accepted brings the count to exactly maximumRuns; the next is refused with a
    // message before any loading starts.
    if (runs->count() >= maximumRuns) {
        QMessageBox::information(this, tr("Orvelle"),
                                 tr("At most %1 runs can be shown side by side. Close a run "
                                    "before opening %2.")
                                     .arg(maximumRuns)
                                     .arg(QFileInfo(mapFile).fileName()));
        return;
    }
    startOpening(mapFile, RunSet::Placement::Beside, nullptr);
}

// The run that shows this file is passed as the target, so the new reading takes its place and the
// others stay.
void OrvelleMainWindow::reloadRecording(const QString &mapFile)
{
    if (!isLoading())
        startOpening(mapFile, RunSet::Placement::Reload, runs->runOf(mapFile));
}

void OrvelleMainWindow::followRecording(const QString &mapFile)
{
    // The file is chosen: the window asks for none when it shows.
    fileChosen = true;
    startOpening(mapFile, RunSet::Placement::Replace, nullptr, RunOpener::Way::Follow);
}

void OrvelleMainWindow::closeRun()
{
    RecordingSession *focused = runs->focused();
    if (!focused)
        return;
    // A run closed while it loads ends its load, and asks for nothing.
    const bool wasLoading = focused == opener->loadingRun();
    opener->forget(focused);
    runs->close(focused);
    if (!runs->isEmpty() || wasLoading)
        return;
    // Back to the empty window, which asks for a file as at start-up; asked
    // once this action has returned.
    QTimer::singleShot(0, this, [this] {
        // Checked again because other events may have come in between: a drop could have opened a
        // run, or the window could have been closed.
        if (!runs->isEmpty() || isLoading() || closed)
            return;
        if (const QString chosen = askForFile(); !chosen.isEmpty())
            openRecording(chosen);
    });
}

// The common way into the opener. The starting flag is passed on each time, so the opener knows
// whether the start-up is waiting for this file. The target is null unless an existing run is to
// be read again.
void OrvelleMainWindow::startOpening(const QString &mapFile, RunSet::Placement how,
                                     RecordingSession *target, RunOpener::Way way)
{
    opener->setStarting(starting);
    opener->open(mapFile, how, target, way);
    showLive();
}

// Given files a, b and c, a replaces whatever is shown, and b and c are placed beside it in that
// order. A cancel or a closed window ends the sequence, while a file that merely fails doesn't
// stop the next one.
void OrvelleMainWindow::loadAtStart(const QStringList &files)
{
    // The start-up waits here for each file while events go on, so the
    // progress can be seen and cancelled. A large file is on screen once
    // its first frame is, and loads on while the next one opens.
    starting = true;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Lets openingEnded record an outcome for the first file only; problems with later ones
        // are shown but not stored.
        startingFirst = i == 0;
        // An opening may already be pending when this is called, so it is waited for before a new
        // one is asked for.
        waitForOpening();
        startOpening(files.at(i), i == 0 ? RunSet::Placement::Replace : RunSet::Placement::Beside,
                     nullptr);
        waitForOpening();
        if (closed || outcome.cancelled)
            break;
    }
    starting = false;
    // Of several files, those that opened are a usable start.
    if (files.size() > 1 && !runs->isEmpty() && !outcome.cancelled)
        outcome = {};
}

// Sleeps until an event arrives, handles it and looks again, so waiting uses no processor time.
// User input is handled too, which is how the load can be cancelled or the window closed from
// inside this loop; callers must check for both afterwards.
void OrvelleMainWindow::waitForOpening()
{
    while (opener->isPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void OrvelleMainWindow::openingEnded(const RunOpener::Outcome &done)
{
    // Ended before it had a run to show: nothing is loading.
    if (!done.placed && !opener->isLoading())
        loadBar->clear();
    if (!starting || !startingFirst)
        return;
    // A window closed during the load counts as cancelled, even if the file also had a problem. A
    // clean end leaves the outcome untouched.
    if (done.cancelled || closed)
        outcome = {true, true, QString()};
    else if (!done.problem.isEmpty())
        outcome = {true, false, done.problem};
}

// Connects one new run to the window. The lambdas compare their session with the focused one each
// time a signal arrives, so they stay right when the focus moves and need no reconnecting.
void OrvelleMainWindow::wireRun(RecordingSession *session)
{
    SpacialAndTemporalMapWidget *map = session->map();
    map->setMinimumSize(mapMinimumSize);
    // The panel shows the focused run's agent only.
    connect(map, &SpacialAndTemporalMapWidget::adicionalInfoChanged, this,
            [this, session](Agent *agent) {
                if (session == runs->focused())
                    updateAgentAdicionalInfo(agent);
            });
    connect(map, &SpacialAndTemporalMapWidget::selectedAgentAbsent, this,
            [this, session](const QString &id) {
                if (session == runs->focused())
                    agentPanel->showAbsent(id);
            });
    connect(map, &SpacialAndTemporalMapWidget::agentClicked, this, &OrvelleMainWindow::selectAgent);
    // The map passes itself as the source, so that zoomMaps doesn't set its zoom a second time.
    connect(map, &SpacialAndTemporalMapWidget::zoomLevelChanged, this,
            [this, map](int level) { zoomMaps(level, map); });
    // The title is renewed as well, because for a live run it contains the number of frames.
    connect(session, &RecordingSession::grew, this, [this] {
        time->runGrew();
        showTitle();
    });
    connect(session, &RecordingSession::grew, plots,
            [this, session] { plots->runGrew(session->model()); });
    connect(session, &RecordingSession::emotionsAppeared, this, [this] {
        heatPanel->emotionsChanged();
        groupPanel->emotionsChanged();
    });
    if (runs->count() == 1)
        time->firstRunCame();
}

// Refreshes everything that depends on which runs are open. It can be called again at no harm, as
// the constructor does when a progressive load ends.
void OrvelleMainWindow::runsChanged()
{
    const QList<RecordingSession *> &open = runs->runs();
    const int count = int(open.size());
    const bool legendOutside = count > 1;
    for (int i = 0; i < count; ++i) {
        RecordingSession *session = open.at(i);
        // A view's cell depends on how many runs there are, so each is taken out and placed anew
        // even if it was in the grid before. With more than one run the maps also give up their
        // own legends for the shared one.
        runsGrid->removeWidget(session->view());
        runsGrid->addWidget(session->view(), RunLayout::rowOf(i, count),
                            RunLayout::columnOf(i, count));
        session->view()->show();
        session->map()->setLegendOutside(legendOutside);
    }
    showSharedLegend();
    // Groups and the heat map apply to every run, also to one opened later.
    QList<SpacialAndTemporalMapWidget *> maps;
    QList<GroupPanel::Run> groupRuns;
    for (RecordingSession *session : open) {
        maps.append(session->map());
        groupRuns.append({session->caption(), session->map(), session->model()});
    }
    heatPanel->setMaps(maps);
    groupPanel->setRuns(groupRuns);
    actions->setRunCount(count);
    time->runsChanged();
    if (count == 0) {
        agentPanel->clear();
        // A new map view starts at the neutral zoom.
        ui->zoomHorizontalSlider->setValue(10);
    }
    showLive();
}

// Creates the shared legend the first time two runs are open and only hides it later. A click in
// it goes to the settings, whose emotionHiddenChanged leads back here and redraws the entries.
void OrvelleMainWindow::showSharedLegend()
{
    // The colours are shared among several runs: one legend for them all.
    const bool outside = runs->count() > 1;
    if (!sharedLegend && !outside)
        return;
    if (!sharedLegend) {
        sharedLegend = new MapLegend(this);
        sharedLegend->setObjectName(QStringLiteral("sharedLegend"));
        runsRow->addWidget(sharedLegend, 0);
        connect(sharedLegend, &MapLegend::emotionClicked, settings,
                &MapViewSettings::toggleEmotion);
    }
    const EmotionPalette &palette = settings->palette();
    // Colours and names are parallel lists: the colour at position i belongs to the name at
    // position i. The entries are set before their hidden state, which refers to them by name.
    QList<QColor> colours;
    for (const QString &name : palette.names())
        colours << palette.color(name);
    sharedLegend->setEmotions(palette.names(), colours);
    for (const QString &name : palette.names())
        sharedLegend->setEmotionHidden(name, settings->isEmotionHidden(name));
    sharedLegend->setVisible(outside && settings->isLegendVisible());
}

// Points the window at the focused run. The focused map goes first in the list: with A, B and C
// open and B focused, the bars get B, A, C. A frame or caption marking the focus is used only when
// there is more than one run to tell apart.
void OrvelleMainWindow::showFocus()
{
    const QList<RecordingSession *> &open = runs->runs();
    RecordingSession *focused = runs->focused();
    const int count = int(open.size());
    QList<SpacialAndTemporalMapWidget *> maps;
    if (focused)
        maps.append(focused->map());
    for (RecordingSession *session : open) {
        if (session != focused)
            maps.append(session->map());
        session->setFocused(count > 1 && session == focused);
    }
    navigationBar->setMaps(maps);
    heatScales->setMaps(maps);
    plotButtons->setMaps(maps);
    showLive();
    ui->agentInfoGroupBox->setTitle(
        count > 1 && focused ? tr("Agent info: %1").arg(focused->caption()) : tr("Agent info"));
    if (!focused)
        return;
    SpacialAndTemporalMapWidget *map = focused->map();
    // The slider only has to show this map's zoom. With its signals on, setValue would call
    // zoomMaps, and with linked views a mere change of focus would zoom every other map.
    ui->zoomHorizontalSlider->blockSignals(true);
    ui->zoomHorizontalSlider->setValue(map->getZoomLevel());
    ui->zoomHorizontalSlider->blockSignals(false);
    // Three cases: the selected agent can be shown, one is selected but can't be shown here, so
    // its id is reported as absent, or the index is negative and nothing is selected.
    if (Agent *agent = map->getShownAgent(map->getSelectedAgent()))
        updateAgentAdicionalInfo(agent);
    else if (map->getSelectedAgent() >= 0)
        agentPanel->showAbsent(map->getAgentIds().value(map->getSelectedAgent()));
    else
        agentPanel->clear();
}

void OrvelleMainWindow::zoomMaps(int level, SpacialAndTemporalMapWidget *from)
{
    // setZoom makes a map emit zoomLevelChanged, and setValue makes the slider emit valueChanged;
    // both lead back here. The flag stops that recursion, so it must stay set until the slider has
    // been moved as well. With linked views, map A zoomed to 14 sets B and C to 14 and then the
    // slider to 14.
    if (zoomingLinked)
        return;
    zoomingLinked = true;
    RecordingSession *focused = runs->focused();
    for (RecordingSession *session : runs->runs()) {
        SpacialAndTemporalMapWidget *map = session->map();
        if (map != from && (settings->isLinked() || session == focused))
            map->setZoom(level);
    }
    if (!from || (focused && from == focused->map()) || settings->isLinked())
        ui->zoomHorizontalSlider->setValue(level);
    zoomingLinked = false;
}

// Two runs captioned a and b, with a live at 120 frames, give "a (live, 120 frames) | b -
// Orvelle". Without runs only the program's name is left.
void OrvelleMainWindow::showTitle()
{
    if (runs->isEmpty()) {
        setWindowTitle(tr("Orvelle"));
        return;
    }
    QStringList names;
    for (const RecordingSession *session : runs->runs()) {
        names.append(session->isLive() ? tr("%1 (live, %2 frames)")
                                             .arg(session->caption())
                                             .arg(session->model()->getFrames().size())
                                       : session->caption());
    }
    setWindowTitle(tr("%1 - Orvelle").arg(names.join(QStringLiteral(" | "))));
}

// The box blocks until it is answered, so it isn't shown once the window is closed.
void OrvelleMainWindow::showBox(const QString &text)
{
    if (!closed)
        QMessageBox::information(this, tr("Orvelle"), text, QMessageBox::Ok);
}

void OrvelleMainWindow::showLoadErrors(const QString &errors)
{
    if (!errors.isEmpty() && !closed)
        QMessageBox::warning(this, tr("Error found"), errors, QMessageBox::Ok);
}

// Returns whether a study was opened. fileChosen is set even if that fails, so a failed study
// doesn't lead to the file dialog either.
bool OrvelleMainWindow::openStudy(const QString &path, QString *problem)
{
    // The study is what was chosen: the window asks for no file when it shows.
    fileChosen = true;
    return StudyLink::open(this, path, problem) != nullptr;
}

// The mark appears as soon as one run is live, whether or not it has the focus. Setting the Follow
// action from here starts nothing, as only its triggered signal is listened to. The title is
// renewed last, because it names the live runs.
void OrvelleMainWindow::showLive()
{
    bool live = false;
    for (const RecordingSession *session : runs->runs())
        live = live || session->isLive();
    liveMark->setVisible(live);
    RecordingSession *focused = runs->focused();
    actions->getFollowAction()->setChecked(opener->isPending() || (focused && focused->isLive()));
    showTitle();
}
