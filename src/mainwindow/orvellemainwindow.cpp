#include "orvellemainwindow.h"

#include "agent.h"
#include "agentpanellayout.h"
#include "dataplot.h"
#include "dialogprompts.h"
#include "digitkeysonly.h"
#include "emotion.h"
#include "filedrops.h"
#include "frame.h"
#include "grouppanel.h"
#include "heatmappanel.h"
#include "loadbar.h"
#include "loadprogress.h"
#include "mapnavigationbar.h"
#include "mappingrawdata.h"
#include "orvelleactions.h"
#include "playback.h"
#include "plotwindows.h"
#include "recordingfollower.h"
#include "recordingloader.h"
#include "recordingsession.h"
#include "runlayout.h"
#include "spacialandtemporalmapwidget.h"
#include "studylink.h"
#include "tableexport.h"
#include "timesliderstyle.h"
#include "ui_orvellemainwindow.h"
#include "videoexport.h"

#include <QAction>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>

namespace {

QString number(qreal value)
{
    return QString::number(value, 'g', 6);
}

// One colour table for every run: the first run's colours stand, and the
// emotions the others bring take the next free colours.
EmotionPalette sharedPalette(const QList<RecordingSession *> &sessions)
{
    if (sessions.isEmpty())
        return {};
    const EmotionPalette first = sessions.first()->palette();
    if (sessions.size() == 1)
        return first;
    QHash<QString, QColor> table;
    QStringList names = first.names();
    for (const QString &name : names)
        table.insert(name, first.color(name));
    for (const RecordingSession *session : sessions) {
        const EmotionPalette own = session->palette();
        for (const QString &name : own.names()) {
            if (!names.contains(name))
                names.append(name);
        }
    }
    return EmotionPalette(table, names);
}

} // namespace

int OrvelleMainWindow::truncated(qreal value)
{
    if (std::isnan(value))
        return 0;
    return int(std::clamp(std::trunc(value), qreal(INT_MIN), qreal(INT_MAX - 1)));
}

namespace {

qint64 progressiveThreshold = OrvelleMainWindow::defaultProgressiveBytes;

} // namespace

OrvelleMainWindow::OrvelleMainWindow(QWidget *parent) : OrvelleMainWindow(QStringList(), parent) {}

OrvelleMainWindow::OrvelleMainWindow(const QString &startFile, QWidget *parent)
    : OrvelleMainWindow(startFile.isEmpty() ? QStringList() : QStringList{startFile}, parent)
{
}

OrvelleMainWindow::OrvelleMainWindow(const QStringList &startFiles, QWidget *parent)
    : QWidget(parent), ui(new Ui::OrvelleMainWindow), clock(new Playback(this)),
      plots(new PlotWindows(clock, this))
{
    ui->setupUi(this);
    // The map and plot views ask the user through the desktop's dialogs.
    Prompts::install(DialogPrompts::instance());
    AgentPanelLayout::apply(ui->agentInfoGroupBox);
    // A click on the time slider's groove jumps there.
    auto *sliderStyle = new TimeSliderStyle;
    sliderStyle->setParent(ui->mapSlider);
    ui->mapSlider->setStyle(sliderStyle);
    new DigitKeysOnly(ui->frameRateSpinBox);
    navigationBar = new MapNavigationBar(clock, ui->controlsGroupBox);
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
    connect(loadBar, &LoadBar::cancelRequested, this, [this] {
        if (progressiveLoad)
            progressiveLoad->cancel();
        else if (progressiveRun)
            progressiveRun->stopFollowing();
    });
    runsGrid = new QGridLayout;
    runsGrid->setContentsMargins(0, 0, 0, 0);
    ui->mapLayout->addLayout(runsGrid, 1);
    fileName = QStringLiteral("emotional_map.xml");

    // The controls move the clock; what shows the time follows the clock.
    connect(ui->playPauseButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::tooglePlayPauseBtn);
    connect(ui->stopButton, &QPushButton::clicked, this, &OrvelleMainWindow::toPlayBtn);
    connect(ui->frameRateSpinBox, &QSpinBox::valueChanged, clock, &Playback::setRate);
    connect(ui->mapSlider, &QSlider::sliderMoved, this, &OrvelleMainWindow::sliderModed);
    connect(ui->mapSlider, &QSlider::actionTriggered, this, &OrvelleMainWindow::sliderActed);
    connect(ui->zoomHorizontalSlider, &QSlider::valueChanged, this,
            [this](int level) { zoomMaps(level, nullptr); });
    connect(clock, &Playback::timeChanged, this, &OrvelleMainWindow::clockMoved);
    connect(clock, &Playback::timeChanged, this, &OrvelleMainWindow::clockTicked);
    connect(clock, &Playback::timesChanged, this, [this] { clockMoved(clock->currentTime()); });
    connect(clock, &Playback::playingChanged, this, &OrvelleMainWindow::showPlaySymbol);
    connect(ui->emotionsPlotPushButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::plotEmotions);
    connect(ui->goalsPlotPushButton, &QPushButton::clicked, this, &OrvelleMainWindow::plotGoals);
    connect(ui->beliefsPlotPushButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::plotBeliefs);
    connect(ui->emotionsPlotAllPushButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::plotAllEmotions);
    connect(ui->emotionsPlotSharesPushButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::plotShares);
    connect(ui->exportButton, &QPushButton::clicked, this, [this] {
        if (focused)
            focused->map()->exportToImage();
    });
    connect(navigationBar, &MapNavigationBar::agentChosen, this, &OrvelleMainWindow::selectAgent);

    actions = new OrvelleActions(this);
    navigationBar->setLinkViewsAction(actions->getLinkViewsAction());
    connect(actions->getPlayPauseAction(), &QAction::triggered, this, [this] {
        if (!sessions.isEmpty())
            clock->togglePlaying();
    });
    connect(actions->getStepBackAction(), &QAction::triggered, navigationBar->stepBackAction(),
            &QAction::trigger);
    connect(actions->getStepForwardAction(), &QAction::triggered,
            navigationBar->stepForwardAction(), &QAction::trigger);
    connect(actions->getFirstFrameAction(), &QAction::triggered, navigationBar->firstFrameAction(),
            &QAction::trigger);
    connect(actions->getLastFrameAction(), &QAction::triggered, navigationBar->lastFrameAction(),
            &QAction::trigger);
    connect(actions->getFitAction(), &QAction::triggered, navigationBar->fitAction(),
            &QAction::trigger);
    connect(actions->getZoomInAction(), &QAction::triggered, this, [this] {
        if (focused)
            focused->map()->zoomIn();
    });
    connect(actions->getZoomOutAction(), &QAction::triggered, this, [this] {
        if (focused)
            focused->map()->zoomOut();
    });
    // Heat-map settings and groups are small windows of their own, so that
    // the window still fits a small screen; they act on every run.
    heatPanel = new HeatMapPanel(this);
    groupPanel = new GroupPanel(this);
    connect(actions->getHeatMapAction(), &QAction::toggled, this, [this](bool on) {
        for (RecordingSession *session : std::as_const(sessions))
            session->map()->setHeatMapVisible(on);
    });
    connect(actions->getHideAgentsAction(), &QAction::toggled, heatPanel,
            &HeatMapPanel::setAgentsHidden);
    connect(heatPanel, &HeatMapPanel::agentsHiddenChanged, actions->getHideAgentsAction(),
            &QAction::setChecked);
    for (QWidget *panel : {static_cast<QWidget *>(heatPanel), static_cast<QWidget *>(groupPanel)})
        panel->setWindowFlag(Qt::Tool);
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
    loader = new RecordingLoader(this);
    loadProgress = new LoadProgress(loader, this);
    auto *drops = new FileDrops(this);
    connect(loader, &RecordingLoader::finished, this, &OrvelleMainWindow::recordingLoaded);
    connect(actions, &OrvelleActions::openRequested, this, &OrvelleMainWindow::openRecording);
    connect(actions, &OrvelleActions::openBesideRequested, this, &OrvelleMainWindow::openBeside);
    connect(actions, &OrvelleActions::closeRunRequested, this, &OrvelleMainWindow::closeRun);
    connect(actions, &OrvelleActions::reloadRequested, this, &OrvelleMainWindow::reloadRecording);
    connect(actions, &OrvelleActions::followRequested, this, &OrvelleMainWindow::followRecording);
    connect(actions, &OrvelleActions::openStudyRequested, this, &OrvelleMainWindow::openStudy);
    connect(actions->getFollowAction(), &QAction::triggered, this, [this](bool on) {
        if (on && focused && !focused->isLive())
            startFollow(focused->fileName(), focused);
        else if (!on && focused)
            focused->stopFollowing();
        showLive();
    });
    connect(drops, &FileDrops::fileDropped, this, &OrvelleMainWindow::openRecording);
    connect(drops, &FileDrops::fileDroppedBeside, this, &OrvelleMainWindow::openBeside);
    // An export asks questions and shows progress, so the event loop turns
    // while it reads the focused run: the run holds still meanwhile, and
    // frames read or a rewritten file's new reading wait until it is done.
    const auto exportHeld = [this](const std::function<void(RecordingSession *)> &work) {
        const QPointer<RecordingSession> session = focused;
        if (!session)
            return;
        session->hold();
        work(session);
        if (session)
            session->release();
    };
    connect(actions, &OrvelleActions::exportMapRequested, this, [exportHeld] {
        exportHeld([](RecordingSession *session) { session->map()->exportToImage(); });
    });
    auto *videoExport = new VideoExport(this);
    connect(actions, &OrvelleActions::exportVideoRequested, this, [exportHeld, videoExport] {
        exportHeld([videoExport](RecordingSession *session) {
            videoExport->exportVideo(session->map(), int(session->model()->getFrames().size()));
        });
    });
    auto *tableExport = new TableExport(this);
    connect(actions, &OrvelleActions::exportTableRequested, this, [exportHeld, tableExport] {
        exportHeld([tableExport](RecordingSession *session) {
            tableExport->exportTable(session->model(), session->fileName());
        });
    });

    // The start files, else the default file, are loaded before the window is
    // first shown, so the open dialog is never needed for them.
    if (!startFiles.isEmpty()) {
        fileChosen = true;
        loadAtStart(startFiles.mid(0, maximumRuns));
    } else if (QFile::exists(fileName)) {
        loadAtStart({fileName});
    }
}

OrvelleMainWindow::~OrvelleMainWindow()
{
    loader->cancel();
    // Plot windows are windows of their own; the runs' views go before the
    // models they read, each run in one piece.
    plots->closeAll();
    // The clock reports every run that leaves; nothing here follows it now.
    disconnect(clock, nullptr, this, nullptr);
    focused = nullptr;
    dropShelved();
    qDeleteAll(std::exchange(sessions, {}));
    delete ui;
}

bool OrvelleMainWindow::isLoading() const
{
    return loader->isLoading() || progressiveLoad || progressiveRun;
}

void OrvelleMainWindow::setProgressiveThreshold(qint64 bytes)
{
    progressiveThreshold = bytes;
}

void OrvelleMainWindow::leaveRecordingToExit()
{
    // Kept where leak checkers still find them, as memory in use to the end;
    // plain pointers, so that nothing at exit lets go of them.
    // A list object would free its array at exit and hide them.
    static MappingRawData *left[maximumRuns] = {};
    for (MappingRawData *&model : left)
        delete std::exchange(model, nullptr);
    plots->closeAll();
    navigationBar->setMaps({});
    focused = nullptr;
    int count = 0;
    for (RecordingSession *session : std::exchange(sessions, {})) {
        left[count++] = session->leaveModel();
        delete session;
    }
}

void OrvelleMainWindow::updateAgentAdicionalInfo(Agent *a)
{
    if (!a)
        return;
    ui->nAgentLabel->setText(a->getId());
    ui->coordsTextBrowser->setText(number(a->getPosition().x()) + ' ' +
                                   number(a->getPosition().y()));

    ui->goalListWidget->clear();
    ui->goalListWidget->addItems(a->getGoals());

    ui->emotionListWidget->clear();
    for (const Emotion *emotion : a->getEmotions())
        ui->emotionListWidget->addItem(emotion->getName() + ' ' + number(emotion->getIntensity()));

    ui->beliefsListWidget->clear();
    ui->beliefsListWidget->addItems(a->getBeliefs());
}

void OrvelleMainWindow::clockMoved(double time)
{
    if (std::isnan(time)) {
        // A clock without steps: the focused map shows its first frame.
        if (focused)
            showTime(focused->map()->getShownTime());
        return;
    }
    showTime(time);

    // Setting the value emits no user action, so this does not seek. The
    // handle the user moves stays where it was put.
    QSlider *slider = ui->mapSlider;
    if (!sliderSeeking && !slider->isSliderDown()) {
        const qreal last = sliderEnd();
        const qreal range = qreal(slider->maximum()) - slider->minimum();
        slider->setValue(last == 0 ? slider->minimum()
                                   : truncated(slider->minimum() + time / last * range));
    }
}

void OrvelleMainWindow::clockTicked()
{
    // While the user types a rate, the box is theirs.
    if (clock->isPlaying() && !ui->frameRateSpinBox->hasFocus())
        ui->frameRateSpinBox->setValue(truncated(clock->rate()));
}

void OrvelleMainWindow::sliderModed(int p)
{
    QSlider *slider = ui->mapSlider;
    const qreal span = qreal(slider->maximum()) - slider->minimum();
    if (span == 0 || clock->times().isEmpty())
        return;
    sliderSeeking = true;
    // Beyond the frames read so far, the clock shows the last of them.
    clock->seek(sliderEnd() * ((p - slider->minimum()) / span));
    sliderSeeking = false;
}

void OrvelleMainWindow::sliderActed(int action)
{
    // A drag reports itself through sliderMoved.
    if (action == QAbstractSlider::SliderNoAction ||
        (action == QAbstractSlider::SliderMove && ui->mapSlider->isSliderDown()))
        return;
    sliderModed(ui->mapSlider->sliderPosition());
}

void OrvelleMainWindow::showAgentAbsent(const QString &id)
{
    clearAgentPanel();
    ui->nAgentLabel->setText(tr("%1 (absent now)").arg(id));
}

void OrvelleMainWindow::clearAgentPanel()
{
    ui->nAgentLabel->clear();
    ui->coordsTextBrowser->clear();
    ui->goalListWidget->clear();
    ui->emotionListWidget->clear();
    ui->beliefsListWidget->clear();
}

void OrvelleMainWindow::tooglePlayPauseBtn()
{
    if (!sessions.isEmpty())
        clock->togglePlaying();
}

void OrvelleMainWindow::toPlayBtn()
{
    if (sessions.isEmpty())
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
    QList<PlotRun> runs;
    QList<RecordingSession *> plotted;
    for (RecordingSession *session : std::as_const(sessions)) {
        if (session->model()->getFrames().isEmpty())
            continue;
        const int index = int(runs.size());
        runs.append({sessions.size() > 1 ? session->caption() : QString(), session->model(),
                     session->averages(), Qt::PenStyle(Qt::SolidLine + index)});
        plotted.append(session);
    }
    if (runs.isEmpty())
        return;
    DataPlot *plot = plots->plotAverages(runs);
    for (RecordingSession *session : std::as_const(plotted))
        session->keepPlot(plot);
}

void OrvelleMainWindow::plotShares()
{
    if (!focused || focused->model()->getFrames().isEmpty())
        return;
    focused->keepPlot(plots->plotShares({QString(), focused->model()}));
}

void OrvelleMainWindow::plotGroupAverage(const AgentGroup &group)
{
    QList<PlotRun> runs;
    QList<RecordingSession *> plotted;
    for (RecordingSession *session : std::as_const(sessions)) {
        if (session->model()->getFrames().isEmpty())
            continue;
        runs.append(groupRun(session));
        plotted.append(session);
    }
    DataPlot *plot = plots->plotGroupAverage(runs, group);
    for (RecordingSession *session : std::as_const(plotted))
        session->keepPlot(plot);
}

void OrvelleMainWindow::plotGroupShares(const AgentGroup &group)
{
    for (RecordingSession *session : std::as_const(sessions)) {
        if (!session->model()->getFrames().isEmpty())
            session->keepPlot(plots->plotGroupShares(groupRun(session), group));
    }
}

PlotRun OrvelleMainWindow::groupRun(const RecordingSession *session) const
{
    return {sessions.size() > 1 ? session->caption() : QString(), session->model(), nullptr,
            Qt::PenStyle(Qt::SolidLine + sessions.indexOf(session))};
}

void OrvelleMainWindow::plotAgent(int plotKind)
{
    const auto kind = PlotWindows::Kind(plotKind);
    if (!focused || focused->model()->getFrames().isEmpty())
        return;
    const int selected = focused->map()->getSelectedAgent();
    if (selected < 0)
        return;
    const QString id = focused->map()->getAgentIds().value(selected);
    if (id.isNull())
        return;

    QCheckBox *addBox = ui->emotionsPlotCheckBox;
    if (kind == PlotWindows::Kind::Goals)
        addBox = ui->goalPlotCheckBox;
    else if (kind == PlotWindows::Kind::Beliefs)
        addBox = ui->beliefsPlotCheckBox;

    // Every run that has the agent, the focused one first.
    QList<PlotRun> runs;
    QList<RecordingSession *> plotted;
    QList<RecordingSession *> order = sessions;
    order.move(order.indexOf(focused), 0);
    for (RecordingSession *session : std::as_const(order)) {
        if (session->map()->getAgentIds().indexOf(id) < 0)
            continue;
        const int index = int(sessions.indexOf(session));
        runs.append({sessions.size() > 1 ? session->caption() : QString(), session->model(),
                     nullptr, Qt::PenStyle(Qt::SolidLine + index)});
        plotted.append(session);
    }
    const bool adding = addBox->isChecked() && !plots->windows().isEmpty();
    DataPlot *plot = plots->plotAgent(kind, runs, id, adding);
    if (!plot)
        return;
    // Nothing was open to add to, so the box no longer says what happened.
    if (!adding)
        addBox->setChecked(false);
    for (RecordingSession *session : std::as_const(plotted))
        session->keepPlot(plot);
}

void OrvelleMainWindow::selectAgent(const QString &id)
{
    bool inFocused = false;
    bool inAnyRun = false;
    for (RecordingSession *session : std::as_const(sessions)) {
        const bool found = session->map()->selectAgentById(id);
        inAnyRun = inAnyRun || found;
        inFocused = inFocused || (found && session == focused);
    }
    // An id that no run has leaves the panel as it is.
    if (inAnyRun && !inFocused && focused)
        showAgentAbsent(id);
}

void OrvelleMainWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    closed = true;
    loader->cancel();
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
        startFailed = true;
        startCancelled = true;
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
        showTitle();
    }
}

void OrvelleMainWindow::openRecording(const QString &mapFile)
{
    startLoad(mapFile, LoadPurpose::Replace);
}

void OrvelleMainWindow::openBeside(const QString &mapFile)
{
    if (sessions.isEmpty()) {
        openRecording(mapFile);
        return;
    }
    if (loader->isLoading())
        return;
    if (sessions.size() >= maximumRuns) {
        QMessageBox::information(this, tr("Orvelle"),
                                 tr("At most %1 runs can be shown side by side. Close a run "
                                    "before opening %2.")
                                     .arg(maximumRuns)
                                     .arg(QFileInfo(mapFile).fileName()));
        return;
    }
    startLoad(mapFile, LoadPurpose::Beside);
}

void OrvelleMainWindow::reloadRecording(const QString &mapFile)
{
    if (loader->isLoading())
        return;
    RecordingSession *run = runToReload(mapFile);
    startLoad(mapFile, LoadPurpose::Reload);
    if (loader->isLoading())
        reloaded = run;
}

RecordingSession *OrvelleMainWindow::runToReload(const QString &mapFile) const
{
    // The run of that file is read again, the focused one if it is one of them.
    if (focused && focused->fileName() == mapFile)
        return focused;
    for (RecordingSession *session : std::as_const(sessions)) {
        if (session->fileName() == mapFile)
            return session;
    }
    return focused;
}

void OrvelleMainWindow::closeRun()
{
    if (!focused)
        return;
    removeSession(focused);
    if (!sessions.isEmpty())
        return;
    // Back to the empty window, which asks for a file as at start-up; asked
    // once this action has returned.
    QTimer::singleShot(0, this, [this] {
        if (!sessions.isEmpty() || loader->isLoading() || closed)
            return;
        if (const QString chosen = askForFile(); !chosen.isEmpty())
            openRecording(chosen);
    });
}

void OrvelleMainWindow::startLoad(const QString &mapFile, LoadPurpose why)
{
    if (isLoading())
        return;
    if (QFileInfo(mapFile).size() > progressiveThreshold) {
        startProgressive(mapFile, why);
        return;
    }
    if (!loader->load(mapFile))
        return;
    purpose = why;
    reloaded = nullptr;
    actions->setLoading(true);
    loadProgress->start(mapFile);
}

void OrvelleMainWindow::loadAtStart(const QStringList &files)
{
    // The start-up waits here for its files while events go on, so the
    // progress dialog can be seen and cancelled.
    starting = true;
    for (qsizetype i = 0; i < files.size(); ++i) {
        startLoad(files.at(i), i == 0 ? LoadPurpose::Replace : LoadPurpose::Beside);
        // A large one is on screen once its first frame is; it loads on.
        while (progressiveLoad)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (loader->isLoading()) {
            QEventLoop wait;
            connect(loader, &RecordingLoader::finished, &wait, &QEventLoop::quit);
            wait.exec();
        }
        if (closed || startCancelled)
            break;
    }
    starting = false;
    // Of several files, those that opened are a usable start.
    if (files.size() > 1 && !sessions.isEmpty() && !startCancelled) {
        startFailed = false;
        startProblem.clear();
    }
}

void OrvelleMainWindow::recordingLoaded()
{
    LoadResult result = loader->takeResult();
    const LoadPurpose why = std::exchange(purpose, LoadPurpose::Replace);
    RecordingSession *replaced = std::exchange(reloaded, nullptr);
    actions->setLoading(false);
    const bool first = starting && why == LoadPurpose::Replace;
    if (result.cancelled || closed) {
        if (first) {
            startFailed = true;
            startCancelled = true;
        }
        return;
    }
    // Among several runs a message says which file it is about.
    const bool several = why == LoadPurpose::Beside || sessions.size() > 1;
    const QString about =
        several ? QFileInfo(result.fileName).fileName() + QStringLiteral(": ") : QString();
    if (result.problem)
        QMessageBox::information(this, tr("Orvelle"), about + result.problem->text,
                                 QMessageBox::Ok);
    if (!result.errorsText().isEmpty())
        showLoadErrors(about + result.errorsText());
    if (!result.isClean()) {
        // Later loads leave what is on screen. A failed start-up still puts
        // a recording with content errors on the map, as it always has.
        if (!starting)
            return;
        if (first) {
            startFailed = true;
            startProblem = (result.problem ? result.problem->text : result.errorsText())
                               .trimmed()
                               .replace(QLatin1Char('\n'), QLatin1String(" "));
        }
        if (!result.model)
            return;
    }
    const bool clean = result.isClean();

    if (why == LoadPurpose::Beside && sessions.size() < maximumRuns) {
        addSession(std::move(result.model), result.fileName, int(sessions.size()));
    } else if (why == LoadPurpose::Reload && sessions.contains(replaced)) {
        // What the user was looking at, to look at it again in the reloaded file.
        const double shownTime = clock->currentTime();
        const QString selectedId =
            replaced->map()->getAgentIds().value(replaced->map()->getSelectedAgent());
        const bool wasFocused = replaced == focused;
        const int index = int(sessions.indexOf(replaced));
        removeSession(replaced);
        RecordingSession *session = addSession(std::move(result.model), result.fileName, index);
        if (wasFocused)
            focusSession(session);
        clock->seek(shownTime);
        session->map()->selectAgentById(selectedId);
    } else {
        forgetRecordings();
        addSession(std::move(result.model), result.fileName, 0);
    }
    if (clean)
        actions->setCurrentFile(result.fileName);
}

RecordingSession *OrvelleMainWindow::addSession(std::unique_ptr<MappingRawData> model,
                                                const QString &mapFile, int index)
{
    auto *session = new RecordingSession(std::move(model), mapFile, clock, this);
    SpacialAndTemporalMapWidget *map = session->map();
    map->setMinimumSize(mapMinimumSize);
    map->setHeatMapVisible(actions->getHeatMapAction()->isChecked());
    sessions.insert(index, session);
    connect(session, &RecordingSession::focusRequested, this, &OrvelleMainWindow::focusSession);
    // The panel shows the focused run's agent only.
    connect(map, &SpacialAndTemporalMapWidget::adicionalInfoChanged, this,
            [this, session](Agent *agent) {
                if (session == focused)
                    updateAgentAdicionalInfo(agent);
            });
    connect(map, &SpacialAndTemporalMapWidget::selectedAgentAbsent, this,
            [this, session](const QString &id) {
                if (session == focused)
                    showAgentAbsent(id);
            });
    connect(map, &SpacialAndTemporalMapWidget::agentClicked, this, &OrvelleMainWindow::selectAgent);
    connect(map, &SpacialAndTemporalMapWidget::zoomLevelChanged, this,
            [this, map](int level) { zoomMaps(level, map); });
    // The legend filter applies to every run.
    connect(map, &SpacialAndTemporalMapWidget::emotionHiddenChanged, this,
            [this](const QString &emotion, bool hidden) {
                for (RecordingSession *each : std::as_const(sessions))
                    each->map()->setEmotionHidden(emotion, hidden);
            });
    for (RecordingSession *each : std::as_const(sessions)) {
        for (const QString &emotion : each->map()->getEmotionNames()) {
            if (each != session && each->map()->isEmotionHidden(emotion))
                map->setEmotionHidden(emotion, true);
        }
    }
    if (!focused)
        focused = session;
    // The controls show their state once there is something to play.
    if (sessions.size() == 1) {
        ui->stopButton->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
        showPlaySymbol(clock->isPlaying());
        ui->frameRateSpinBox->setValue(truncated(clock->rate()));
    }
    runsChanged();
    return session;
}

void OrvelleMainWindow::removeSession(RecordingSession *session)
{
    if (!sessions.removeOne(session))
        return;
    if (focused == session)
        focused = sessions.value(0);
    // A run closed while it loads ends its load; what it was to replace goes.
    if (session == progressiveRun) {
        actions->setLoading(false);
        loadBar->clear();
        dropShelved();
    }
    dropReloadOf(session);
    // Its plots, map and model go with it; its times leave the clock.
    delete session;
    if (sessions.isEmpty())
        forgetRecordings();
    else
        runsChanged();
    if (focused) {
        focusSession(focused);
    }
}

void OrvelleMainWindow::dropReloadOf(const RecordingSession *session)
{
    // A reading that was to replace the run is not wanted any more; were it
    // to go on, it would find its run gone and take the place of every run.
    if (pendingFollow && followReplaces == session)
        pendingFollow.reset();
    if (progressiveLoad && progressivePurpose == LoadPurpose::Reload &&
        progressiveReplaces == session) {
        progressiveLoad.reset();
        actions->setLoading(false);
        loadBar->clear();
    }
    if (reloaded == session) {
        reloaded = nullptr;
        loader->cancel();
    }
}

void OrvelleMainWindow::forgetRecordings()
{
    plots->closeAll();
    focused = nullptr;
    qDeleteAll(std::exchange(sessions, {}));
    clearAgentPanel();
    ui->currentTimeTextBrowser->clear();
    ui->mapSlider->setValue(0);
    // A new map view starts at the neutral zoom.
    ui->zoomHorizontalSlider->setValue(10);
    runsChanged();
}

void OrvelleMainWindow::runsChanged()
{
    const int count = int(sessions.size());
    QStringList files;
    for (const RecordingSession *session : std::as_const(sessions))
        files << session->fileName();
    const QStringList captions = RunLayout::captions(files);
    for (int i = 0; i < count; ++i) {
        RecordingSession *session = sessions.at(i);
        runsGrid->removeWidget(session->view());
        runsGrid->addWidget(session->view(), RunLayout::rowOf(i, count),
                            RunLayout::columnOf(i, count));
        session->view()->show();
        session->setCaption(captions.at(i));
        session->setCaptionVisible(count > 1);
    }
    // The colours follow the runs open now, also after the first one closed.
    shareColours();
    // Groups and the heat map apply to every run, also to one opened later.
    QList<SpacialAndTemporalMapWidget *> maps;
    QList<GroupPanel::Run> groupRuns;
    for (RecordingSession *session : std::as_const(sessions)) {
        maps.append(session->map());
        groupRuns.append({session->caption(), session->map(), session->model()});
    }
    heatPanel->setMaps(maps);
    groupPanel->setRuns(groupRuns);
    actions->setRunCount(count);
    ui->mapSlider->setMaximum(clock->times().isEmpty() ? 0 : truncated(clock->times().last()));
    showTitle();
    showFocus();
    if (count > 0)
        clockMoved(clock->currentTime());
}

void OrvelleMainWindow::showFocus()
{
    const int count = int(sessions.size());
    QList<SpacialAndTemporalMapWidget *> maps;
    if (focused)
        maps.append(focused->map());
    for (RecordingSession *session : std::as_const(sessions)) {
        if (session != focused)
            maps.append(session->map());
    }
    for (RecordingSession *session : std::as_const(sessions))
        session->setFocused(count > 1 && session == focused);
    navigationBar->setMaps(maps);
    actions->getFollowAction()->setChecked(pendingFollow || (focused && focused->isLive()));
    ui->agentInfoGroupBox->setTitle(
        count > 1 && focused ? tr("Agent info: %1").arg(focused->caption()) : tr("Agent info"));
}

void OrvelleMainWindow::focusSession(RecordingSession *session)
{
    if (!sessions.contains(session))
        return;
    if (focused == session)
        return;
    focused = session;
    showFocus();
    SpacialAndTemporalMapWidget *map = focused->map();
    ui->zoomHorizontalSlider->blockSignals(true);
    ui->zoomHorizontalSlider->setValue(map->getZoomLevel());
    ui->zoomHorizontalSlider->blockSignals(false);
    if (Agent *agent = map->getShownAgent(map->getSelectedAgent()))
        updateAgentAdicionalInfo(agent);
    else if (map->getSelectedAgent() >= 0)
        showAgentAbsent(map->getAgentIds().value(map->getSelectedAgent()));
    else
        clearAgentPanel();
}

void OrvelleMainWindow::zoomMaps(int level, SpacialAndTemporalMapWidget *from)
{
    if (zoomingLinked)
        return;
    zoomingLinked = true;
    const bool linked = actions->getLinkViewsAction()->isChecked();
    for (RecordingSession *session : std::as_const(sessions)) {
        SpacialAndTemporalMapWidget *map = session->map();
        if (map != from && (linked || session == focused))
            map->setZoom(level);
    }
    if (!from || (focused && from == focused->map()) || linked)
        ui->zoomHorizontalSlider->setValue(level);
    zoomingLinked = false;
}

void OrvelleMainWindow::showTitle()
{
    if (sessions.isEmpty()) {
        setWindowTitle(tr("Orvelle"));
        return;
    }
    QStringList names;
    for (const RecordingSession *session : std::as_const(sessions)) {
        names.append(session->isLive() ? tr("%1 (live, %2 frames)")
                                             .arg(session->caption())
                                             .arg(session->model()->getFrames().size())
                                       : session->caption());
    }
    setWindowTitle(tr("%1 - Orvelle").arg(names.join(QStringLiteral(" | "))));
}

void OrvelleMainWindow::showTime(qreal t)
{
    ui->currentTimeTextBrowser->setText(number(t) + QStringLiteral(" sec"));
    ui->currentTimeTextBrowser->setAlignment(Qt::AlignRight);
}

void OrvelleMainWindow::showPlaySymbol(bool playing)
{
    ui->playPauseButton->setIcon(
        style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

void OrvelleMainWindow::showLoadErrors(const QString &errors)
{
    if (!errors.isEmpty())
        QMessageBox::warning(this, tr("Error found"), errors, QMessageBox::Ok);
}

void OrvelleMainWindow::followRecording(const QString &mapFile)
{
    // The file is chosen: the window asks for none when it shows.
    fileChosen = true;
    startFollow(mapFile, nullptr);
}

bool OrvelleMainWindow::openStudy(const QString &path)
{
    fileChosen = true;
    return StudyLink::open(this, path, &startProblem) != nullptr;
}

void OrvelleMainWindow::startFollow(const QString &mapFile, RecordingSession *replaces)
{
    pendingFollow = std::make_unique<RecordingFollower>(mapFile, RecordingFollower::Mode::Follow);
    followReplaces = replaces;
    followTime = clock->currentTime();
    connect(pendingFollow.get(), &RecordingFollower::framesPublished, this,
            &OrvelleMainWindow::showFollowed);
    connect(pendingFollow.get(), &RecordingFollower::ended, this, &OrvelleMainWindow::showFollowed);
    pendingFollow->start();
    showLive();
}

void OrvelleMainWindow::showFollowed()
{
    if (!pendingFollow || (pendingFollow->framesRead() == 0 && pendingFollow->isReading()))
        return;
    std::unique_ptr<RecordingFollower> follower = std::move(pendingFollow);
    const QString mapFile = follower->fileName();
    if (follower->framesRead() == 0) {
        QString text = follower->problem() ? follower->problem()->text
                                           : tr("%1 holds no complete frame.").arg(mapFile);
        if (follower->state() == RecordingFollower::State::Deleted)
            text = tr("%1 was deleted.").arg(mapFile);
        showLive();
        QMessageBox::information(this, tr("Orvelle"), text, QMessageBox::Ok);
        return;
    }
    std::unique_ptr<MappingRawData> model = follower->takeModel();
    follower->adopt();
    RecordingSession *session = nullptr;
    if (followReplaces && sessions.contains(followReplaces)) {
        // A rewritten file shows the same time, as a reload does.
        const bool wasFocused = followReplaces == focused;
        const int index = int(sessions.indexOf(followReplaces));
        removeSession(followReplaces);
        session = addSession(std::move(model), mapFile, index);
        if (wasFocused)
            focusSession(session);
        clock->seek(followTime);
    } else {
        forgetRecordings();
        session = addSession(std::move(model), mapFile, 0);
    }
    session->follow(std::move(follower));
    followGrowth(session);
    connect(session, &RecordingSession::followEnded, this,
            [this, session] { followEnded(session); });
    showLive();
}

void OrvelleMainWindow::followEnded(RecordingSession *session)
{
    showLive();
    const RecordingFollower *follower = session->follower();
    const QString about = sessions.size() > 1
                              ? QFileInfo(session->fileName()).fileName() + QStringLiteral(": ")
                              : QString();
    switch (follower->state()) {
    case RecordingFollower::State::Complete:
        // The whole file is there now: the checks report as for any file.
        if (follower->contentProblems().isEmpty())
            actions->setCurrentFile(session->fileName());
        else
            showLoadErrors(about + ContentProblem::listText(follower->contentProblems()));
        break;
    case RecordingFollower::State::Failed:
        QMessageBox::information(this, tr("Orvelle"), about + follower->problem()->text,
                                 QMessageBox::Ok);
        break;
    case RecordingFollower::State::Rewritten:
        startFollow(session->fileName(), session);
        break;
    case RecordingFollower::State::Deleted: {
        // Said without waiting for an answer: the frames read stay on screen.
        auto *box = new QMessageBox(
            QMessageBox::Information, tr("Orvelle"),
            tr("%1 was deleted. The frames read so far stay on screen.").arg(session->fileName()),
            QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        break;
    }
    case RecordingFollower::State::Reading:
    case RecordingFollower::State::Cancelled:
        break;
    }
}

void OrvelleMainWindow::showLive()
{
    bool live = false;
    for (const RecordingSession *session : std::as_const(sessions))
        live = live || session->isLive();
    liveMark->setVisible(live);
    actions->getFollowAction()->setChecked(pendingFollow || (focused && focused->isLive()));
    showTitle();
}

void OrvelleMainWindow::shareColours()
{
    const EmotionPalette palette = sharedPalette(sessions);
    for (RecordingSession *session : std::as_const(sessions))
        session->map()->setEmotionPalette(palette);
    plots->setPalette(palette);
}

void OrvelleMainWindow::followGrowth(RecordingSession *session)
{
    connect(session, &RecordingSession::grew, this, &OrvelleMainWindow::runGrew);
    connect(session, &RecordingSession::grew, plots,
            [this, session] { plots->runGrew(session->model()); });
    connect(session, &RecordingSession::emotionsAppeared, this,
            &OrvelleMainWindow::showNewEmotions);
}

void OrvelleMainWindow::showNewEmotions()
{
    shareColours();
    heatPanel->emotionsChanged();
    groupPanel->emotionsChanged();
}

void OrvelleMainWindow::runGrew()
{
    const double end = sliderEnd();
    ui->mapSlider->setMaximum(truncated(end));
    ui->mapSlider->setProperty(TimeSliderStyle::loadedProperty,
                               progressiveRun && end > 0 ? clock->times().last() / end : 1.0);
    ui->mapSlider->update();
    clockMoved(clock->currentTime());
    showTitle();
}

double OrvelleMainWindow::sliderEnd() const
{
    const double last = clock->times().isEmpty() ? 0 : clock->times().last();
    const RecordingFollower *reading = progressiveRun ? progressiveRun->follower() : nullptr;
    if (!reading || !reading->isReading() || reading->bytesRead() <= 0)
        return last;
    // Frames are spread evenly enough through a file to tell its end from
    // the share read.
    return std::max(last, last * double(reading->fileSize()) / double(reading->bytesRead()));
}

void OrvelleMainWindow::startProgressive(const QString &mapFile, LoadPurpose why)
{
    progressiveLoad = std::make_unique<RecordingFollower>(mapFile, RecordingFollower::Mode::Load);
    progressivePurpose = why;
    progressiveReplaces = why == LoadPurpose::Reload ? runToReload(mapFile) : nullptr;
    connect(progressiveLoad.get(), &RecordingFollower::framesPublished, this,
            &OrvelleMainWindow::showProgressive);
    connect(progressiveLoad.get(), &RecordingFollower::ended, this,
            &OrvelleMainWindow::showProgressive);
    actions->setLoading(true);
    loadBar->watch(progressiveLoad.get());
    progressiveLoad->start();
}

void OrvelleMainWindow::showProgressive()
{
    if (!progressiveLoad || (progressiveLoad->framesRead() == 0 && progressiveLoad->isReading()))
        return;
    std::unique_ptr<RecordingFollower> follower = std::move(progressiveLoad);
    const QString mapFile = follower->fileName();
    const QString about = progressivePurpose == LoadPurpose::Beside || sessions.size() > 1
                              ? QFileInfo(mapFile).fileName() + QStringLiteral(": ")
                              : QString();
    if (follower->framesRead() == 0) {
        // Ended before any frame: as a load that failed, nothing changes.
        actions->setLoading(false);
        loadBar->clear();
        if (follower->state() == RecordingFollower::State::Cancelled || closed) {
            if (starting && progressivePurpose == LoadPurpose::Replace)
                startFailed = startCancelled = true;
            return;
        }
        const QString text =
            follower->problem()
                ? follower->problem()->text
                : QCoreApplication::translate("RecordingLoader",
                                              "The element frame_set holds no frame: there is "
                                              "nothing to show.");
        if (starting && progressivePurpose == LoadPurpose::Replace) {
            startFailed = true;
            startProblem = text.trimmed().replace(QLatin1Char('\n'), QLatin1String(" "));
        }
        QMessageBox::information(this, tr("Orvelle"), about + text, QMessageBox::Ok);
        return;
    }
    std::unique_ptr<MappingRawData> model = follower->takeModel();
    follower->adopt();
    const double shownTime = clock->currentTime();
    RecordingSession *session = nullptr;
    if (progressivePurpose == LoadPurpose::Beside && sessions.size() < maximumRuns) {
        session = addSession(std::move(model), mapFile, int(sessions.size()));
    } else if (progressivePurpose == LoadPurpose::Reload &&
               sessions.contains(progressiveReplaces)) {
        const int index = int(sessions.indexOf(progressiveReplaces));
        const bool wasFocused = progressiveReplaces == focused;
        shelve({progressiveReplaces});
        session = addSession(std::move(model), mapFile, index);
        if (wasFocused)
            focusSession(session);
        clock->seek(shownTime);
    } else {
        shelve(sessions);
        session = addSession(std::move(model), mapFile, 0);
    }
    progressiveRun = session;
    session->follow(std::move(follower));
    followGrowth(session);
    // Queued: a broken recording's run is taken away, which must not happen
    // while it reports.
    connect(
        session, &RecordingSession::followEnded, this,
        [this, session] { progressiveEnded(session); }, Qt::QueuedConnection);
    runGrew();
}

void OrvelleMainWindow::progressiveEnded(RecordingSession *session)
{
    if (!sessions.contains(session)) {
        // Closed while it loaded.
        actions->setLoading(false);
        loadBar->clear();
        dropShelved();
        return;
    }
    progressiveRun = nullptr;
    actions->setLoading(false);
    const RecordingFollower *follower = session->follower();
    const QString about = sessions.size() > 1
                              ? QFileInfo(session->fileName()).fileName() + QStringLiteral(": ")
                              : QString();
    switch (follower->state()) {
    case RecordingFollower::State::Failed:
        // As a load that fails: the box, and what was on screen before.
        loadBar->clear();
        QMessageBox::information(this, tr("Orvelle"), about + follower->problem()->text,
                                 QMessageBox::Ok);
        if (sessions.contains(session))
            removeSession(session);
        restoreShelved();
        return;
    case RecordingFollower::State::Cancelled:
        dropShelved();
        loadBar->showCancelledAt(session->model()->getLastFrame()->getTime());
        break;
    default:
        dropShelved();
        loadBar->clear();
        if (follower->contentProblems().isEmpty())
            actions->setCurrentFile(session->fileName());
        break;
    }
    runsChanged();
    runGrew();
    if (!follower->contentProblems().isEmpty())
        showLoadErrors(about + ContentProblem::listText(follower->contentProblems()));
}

void OrvelleMainWindow::shelve(const QList<RecordingSession *> &runs)
{
    if (runs.size() == sessions.size())
        plots->closeAll();
    for (RecordingSession *session : runs) {
        const int index = int(sessions.indexOf(session));
        sessions.removeOne(session);
        runsGrid->removeWidget(session->view());
        session->view()->hide();
        // Off the clock while it waits.
        clock->updateRun(session->map()->getRunId(), {});
        shelved.append({session, index});
        if (focused == session)
            focused = sessions.value(0);
    }
}

void OrvelleMainWindow::restoreShelved()
{
    for (const auto &[session, index] : std::exchange(shelved, {})) {
        sessions.insert(std::min(index, int(sessions.size())), session);
        QVector<double> times;
        for (const Frame *frame : session->model()->getFrames())
            times.append(frame->getTime());
        clock->updateRun(session->map()->getRunId(), times);
        if (!focused)
            focused = session;
    }
    runsChanged();
}

void OrvelleMainWindow::dropShelved()
{
    for (const auto &entry : std::exchange(shelved, {}))
        delete entry.first;
}
