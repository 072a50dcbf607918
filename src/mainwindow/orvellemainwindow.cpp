#include "orvellemainwindow.h"

#include "agent.h"
#include "agentpanellayout.h"
#include "dataplot.h"
#include "digitkeysonly.h"
#include "emotion.h"
#include "filedrops.h"
#include "frame.h"
#include "loadprogress.h"
#include "mapnavigationbar.h"
#include "mappingrawdata.h"
#include "orvelleactions.h"
#include "recordingloader.h"
#include "spacialandtemporalmapwidget.h"
#include "timesliderstyle.h"
#include "ui_orvellemainwindow.h"
#include "videoexport.h"

#include <QAction>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

QString number(qreal value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

int OrvelleMainWindow::truncated(qreal value)
{
    if (std::isnan(value))
        return 0;
    return int(std::clamp(std::trunc(value), qreal(INT_MIN), qreal(INT_MAX - 1)));
}

OrvelleMainWindow::OrvelleMainWindow(QWidget *parent) : OrvelleMainWindow(QString(), parent) {}

OrvelleMainWindow::OrvelleMainWindow(const QString &startFile, QWidget *parent)
    : QWidget(parent), ui(new Ui::OrvelleMainWindow)
{
    ui->setupUi(this);
    AgentPanelLayout::apply(ui->agentInfoGroupBox);
    // A click on the time slider's groove jumps there.
    auto *sliderStyle = new TimeSliderStyle;
    sliderStyle->setParent(ui->mapSlider);
    ui->mapSlider->setStyle(sliderStyle);
    new DigitKeysOnly(ui->frameRateSpinBox);
    navigationBar = new MapNavigationBar(ui->controlsGroupBox);
    ui->gridLayout_2->addWidget(navigationBar, 1, 0, 1, 12);
    fileName = QStringLiteral("emotional_map.xml");
    fileChosen = false;
    startFailed = false;

    actions = new OrvelleActions(this);
    connect(actions->getPlayPauseAction(), &QAction::triggered, this, [this] {
        // Through the button, so that its symbol follows.
        if (mapWidget)
            ui->playPauseButton->click();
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
    loader = new RecordingLoader(this);
    loadProgress = new LoadProgress(loader, this);
    auto *drops = new FileDrops(this);
    connect(loader, &RecordingLoader::finished, this, &OrvelleMainWindow::recordingLoaded);
    connect(actions, &OrvelleActions::openRequested, this, &OrvelleMainWindow::openRecording);
    connect(actions, &OrvelleActions::reloadRequested, this, &OrvelleMainWindow::reloadRecording);
    connect(drops, &FileDrops::fileDropped, this, &OrvelleMainWindow::openRecording);
    connect(actions, &OrvelleActions::exportMapRequested, this, [this] {
        if (mapWidget)
            mapWidget->exportToImage();
    });
    auto *videoExport = new VideoExport(this);
    connect(actions, &OrvelleActions::exportVideoRequested, this, [this, videoExport] {
        if (mapWidget)
            videoExport->exportVideo(mapWidget, int(rawData->getFrames().size()));
    });

    // The start file, else the default file, is loaded before the window is
    // first shown, so the open dialog is never needed for it.
    if (!startFile.isEmpty()) {
        fileChosen = true;
        loadEmotionMap(startFile);
    } else if (QFile::exists(fileName)) {
        loadEmotionMap(fileName);
    }
}

OrvelleMainWindow::~OrvelleMainWindow()
{
    delete ui;
    // The map view reads the model until it is gone, so it goes first.
    delete mapWidget;
    delete rawData;
}

void OrvelleMainWindow::leaveRecordingToExit()
{
    // Kept where leak checkers still find it, as memory in use to the end;
    // a plain pointer, so that nothing at exit lets go of it.
    static MappingRawData *left = nullptr;
    delete left;
    left = rawData;
    // The map view goes now, while the model it reads is still whole.
    if (mapWidget)
        navigationBar->setMap(nullptr, nullptr);
    delete mapWidget;
    mapWidget = nullptr;
    rawData = nullptr;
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

void OrvelleMainWindow::mapTicked(qreal)
{
    // While the user types a rate, the box is theirs.
    if (!ui->frameRateSpinBox->hasFocus())
        ui->frameRateSpinBox->setValue(truncated(mapWidget->getFrameRate()));
}

void OrvelleMainWindow::mapFrameShown(int, qreal t)
{
    showTime(t);

    // Setting the value emits no user action, so this does not seek. The
    // handle the user moves stays where it was put.
    QSlider *slider = ui->mapSlider;
    if (!sliderSeeking && !slider->isSliderDown()) {
        const qreal last = rawData->getLastFrame()->getTime();
        const qreal range = qreal(slider->maximum()) - slider->minimum();
        slider->setValue(last == 0 ? slider->minimum()
                                   : truncated(slider->minimum() + t / last * range));
    }
}

void OrvelleMainWindow::sliderModed(int p)
{
    QSlider *slider = ui->mapSlider;
    const qreal span = qreal(slider->maximum()) - slider->minimum();
    if (span == 0)
        return;
    sliderSeeking = true;
    mapWidget->seekTime(rawData->getLastFrame()->getTime() * ((p - slider->minimum()) / span));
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
    ui->nAgentLabel->setText(tr("%1 (absent now)").arg(id));
    ui->coordsTextBrowser->clear();
    ui->goalListWidget->clear();
    ui->emotionListWidget->clear();
    ui->beliefsListWidget->clear();
}

void OrvelleMainWindow::tooglePlayPauseBtn()
{
    if (paused) {
        ui->playPauseButton->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
        paused = false;
    } else {
        showPlaySymbol();
    }
}

void OrvelleMainWindow::toPlayBtn()
{
    showPlaySymbol();
}

void OrvelleMainWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    closed = true;
    loader->cancel();
}

void OrvelleMainWindow::resizeEvent(QResizeEvent *)
{
    if (mapWidget)
        mapWidget->viewSizeChanged();
}

void OrvelleMainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    closed = false;
    // Only the first show of a window without the default file asks for a
    // file; restoring a minimised window must not ask again.
    if (fileChosen || QFile::exists(fileName))
        return;

    const QString chosen = QFileDialog::getOpenFileName(
        this, tr("Open Emotion Map"), QStringLiteral("."), tr("XML Files (*.xml);;All Files (*)"));
    if (chosen.isEmpty()) {
        startFailed = true;
        startCancelled = true;
        return;
    }
    // Set first: the window may be shown again while the file loads.
    fileChosen = true;
    loadEmotionMap(chosen);
}

void OrvelleMainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        showTitle();
    }
}

bool OrvelleMainWindow::isLoading() const
{
    return loader->isLoading();
}

void OrvelleMainWindow::openRecording(const QString &mapFile)
{
    if (!loader->load(mapFile))
        return;
    actions->setLoading(true);
    loadProgress->start(mapFile);
}

void OrvelleMainWindow::reloadRecording(const QString &mapFile)
{
    if (loader->isLoading())
        return;
    openRecording(mapFile);
    reloading = loader->isLoading();
}

void OrvelleMainWindow::loadEmotionMap(QString mapFile)
{
    // The start-up waits here for its file while events go on, so the
    // progress dialog can be seen and cancelled.
    starting = true;
    openRecording(mapFile);
    if (loader->isLoading()) {
        QEventLoop wait;
        connect(loader, &RecordingLoader::finished, &wait, &QEventLoop::quit);
        wait.exec();
    }
    starting = false;
}

void OrvelleMainWindow::recordingLoaded()
{
    LoadResult result = loader->takeResult();
    const bool reloaded = std::exchange(reloading, false);
    actions->setLoading(false);
    if (result.cancelled || closed) {
        if (starting) {
            startFailed = true;
            startCancelled = true;
        }
        return;
    }
    if (result.problem)
        QMessageBox::information(this, tr("Orvelle"), result.problem->text, QMessageBox::Ok);
    loadErrors = result.errors;
    showLoadErrors();
    if (!result.isClean()) {
        // Later loads leave what is on screen. A failed start-up still puts
        // a recording with content errors on the map, as it always has.
        if (!starting)
            return;
        startFailed = true;
        startProblem = (result.problem ? result.problem->text : result.errors)
                           .trimmed()
                           .replace(QLatin1Char('\n'), QLatin1String(" "));
        if (!result.model)
            return;
    }

    // What the user was looking at, to look at it again in the reloaded file.
    const qreal shownTime = reloaded && mapWidget ? mapWidget->getShownTime() : 0;
    const QString selectedId = reloaded && mapWidget
                                   ? mapWidget->getAgentIds().value(mapWidget->getSelectedAgent())
                                   : QString();
    const bool clean = result.isClean();
    forgetRecording();
    rawData = result.model.release();
    shownFile = result.fileName;
    showMap();
    showTitle();
    if (reloaded) {
        mapWidget->seekTime(shownTime);
        mapWidget->selectAgentById(selectedId);
    }
    if (clean)
        actions->setCurrentFile(result.fileName);
}

void OrvelleMainWindow::forgetRecording()
{
    for (const QPointer<DataPlot> &plot : std::as_const(plotWindows)) {
        if (plot)
            plot->close();
    }
    plotWindows.clear();
    if (!mapWidget)
        return;

    // The connections showMap() made to this window; those to the map view
    // go with it.
    disconnect(ui->mapSlider, &QSlider::sliderMoved, this, &OrvelleMainWindow::sliderModed);
    disconnect(ui->mapSlider, &QSlider::actionTriggered, this, &OrvelleMainWindow::sliderActed);
    disconnect(ui->playPauseButton, &QPushButton::clicked, this,
               &OrvelleMainWindow::tooglePlayPauseBtn);
    disconnect(ui->stopButton, &QPushButton::clicked, this, &OrvelleMainWindow::toPlayBtn);
    disconnect(ui->emotionsPlotPushButton, &QPushButton::clicked, this,
               &OrvelleMainWindow::plotEmotions);
    disconnect(ui->goalsPlotPushButton, &QPushButton::clicked, this, &OrvelleMainWindow::plotGoals);
    disconnect(ui->beliefsPlotPushButton, &QPushButton::clicked, this,
               &OrvelleMainWindow::plotBeliefs);
    disconnect(ui->emotionsPlotAllPushButton, &QPushButton::clicked, this,
               &OrvelleMainWindow::plotAllEmotions);
    disconnect(ui->emotionsPlotSharesPushButton, &QPushButton::clicked, this,
               &OrvelleMainWindow::plotShares);

    // The map view reads the model until it is gone, so it goes first.
    navigationBar->setMap(nullptr, nullptr);
    delete mapWidget;
    mapWidget = nullptr;
    delete rawData;
    rawData = nullptr;

    ui->nAgentLabel->clear();
    ui->coordsTextBrowser->clear();
    ui->emotionListWidget->clear();
    ui->goalListWidget->clear();
    ui->beliefsListWidget->clear();
    ui->currentTimeTextBrowser->clear();
    ui->mapSlider->setValue(0);
    // A new map view starts at the neutral zoom.
    ui->zoomHorizontalSlider->setValue(10);
}

// Connections made here to this window are undone by forgetRecording().
void OrvelleMainWindow::showMap()
{
    mapWidget = new SpacialAndTemporalMapWidget(rawData, 500, 281);
    // Less than the scene it draws, so that the window fits a small screen;
    // the view scales the scene to the room it gets.
    mapWidget->setMinimumSize(mapMinimumSize);
    ui->mapLayout->addWidget(mapWidget, 0);

    // Where one signal has two receivers, the map view's slot is connected
    // first so that it has acted before the window updates its controls.
    connect(mapWidget, &SpacialAndTemporalMapWidget::adicionalInfoChanged, this,
            &OrvelleMainWindow::updateAgentAdicionalInfo);
    connect(mapWidget, &SpacialAndTemporalMapWidget::tick, this, &OrvelleMainWindow::mapTicked);
    connect(ui->mapSlider, &QSlider::sliderMoved, this, &OrvelleMainWindow::sliderModed);
    connect(ui->stopButton, &QPushButton::clicked, mapWidget, &SpacialAndTemporalMapWidget::stop);
    connect(ui->playPauseButton, &QPushButton::clicked, mapWidget,
            &SpacialAndTemporalMapWidget::tooglePlay);
    connect(ui->frameRateSpinBox, &QSpinBox::valueChanged, mapWidget,
            &SpacialAndTemporalMapWidget::setFrameRate);
    connect(ui->zoomHorizontalSlider, &QSlider::valueChanged, mapWidget,
            &SpacialAndTemporalMapWidget::setZoom);

    ui->stopButton->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    ui->playPauseButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));

    connect(ui->playPauseButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::tooglePlayPauseBtn);
    connect(ui->stopButton, &QPushButton::clicked, this, &OrvelleMainWindow::toPlayBtn);

    paused = true;
    ui->mapSlider->setMaximum(truncated(rawData->getLastFrame()->getTime()));

    connect(ui->emotionsPlotPushButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::plotEmotions);
    connect(ui->goalsPlotPushButton, &QPushButton::clicked, this, &OrvelleMainWindow::plotGoals);
    connect(ui->beliefsPlotPushButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::plotBeliefs);
    connect(ui->exportButton, &QPushButton::clicked, mapWidget,
            &SpacialAndTemporalMapWidget::exportToImage);
    connect(ui->emotionsPlotAllPushButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::plotAllEmotions);
    connect(ui->emotionsPlotSharesPushButton, &QPushButton::clicked, this,
            &OrvelleMainWindow::plotShares);

    connect(mapWidget, &SpacialAndTemporalMapWidget::frameShown, this,
            &OrvelleMainWindow::mapFrameShown);
    connect(mapWidget, &SpacialAndTemporalMapWidget::playbackFinished, this,
            &OrvelleMainWindow::showPlaySymbol);
    connect(mapWidget, &SpacialAndTemporalMapWidget::selectedAgentAbsent, this,
            &OrvelleMainWindow::showAgentAbsent);
    connect(mapWidget, &SpacialAndTemporalMapWidget::zoomLevelChanged, ui->zoomHorizontalSlider,
            &QSlider::setValue);
    connect(ui->mapSlider, &QSlider::actionTriggered, this, &OrvelleMainWindow::sliderActed);
    navigationBar->setMap(mapWidget, ui->playPauseButton);
    connect(actions->getZoomInAction(), &QAction::triggered, mapWidget,
            &SpacialAndTemporalMapWidget::zoomIn);
    connect(actions->getZoomOutAction(), &QAction::triggered, mapWidget,
            &SpacialAndTemporalMapWidget::zoomOut);
    // The first frame is on screen before any Play.
    ui->frameRateSpinBox->setValue(truncated(mapWidget->getFrameRate()));
    mapFrameShown(mapWidget->getShownFrameIndex(), mapWidget->getShownTime());
}

void OrvelleMainWindow::showTitle()
{
    if (shownFile.isEmpty())
        setWindowTitle(tr("Orvelle"));
    else
        setWindowTitle(tr("%1 - Orvelle").arg(QFileInfo(shownFile).fileName()));
}

void OrvelleMainWindow::showTime(qreal t)
{
    ui->currentTimeTextBrowser->setText(number(t) + QStringLiteral(" sec"));
    ui->currentTimeTextBrowser->setAlignment(Qt::AlignRight);
}

void OrvelleMainWindow::showPlaySymbol()
{
    ui->playPauseButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    paused = true;
}

void OrvelleMainWindow::showLoadErrors()
{
    if (!loadErrors.isEmpty())
        QMessageBox::warning(this, tr("Error found"), loadErrors, QMessageBox::Ok);
}
