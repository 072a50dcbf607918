#include "orvellemainwindow.h"

#include "agent.h"
#include "dataplot.h"
#include "emotion.h"
#include "frame.h"
#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "spacialandtemporalmapwidget.h"
#include "ui_orvellemainwindow.h"
#include "xmlhandler.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include <algorithm>
#include <climits>
#include <cmath>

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

OrvelleMainWindow::OrvelleMainWindow(QWidget *parent)
    : QWidget(parent), ui(new Ui::OrvelleMainWindow)
{
    ui->setupUi(this);
    fileName = QStringLiteral("emotional_map.xml");
    fileChosen = false;
    startFailed = false;
    // The default file is loaded before the window is first shown, so the
    // open dialog is never needed for it. Its errors are shown here as well,
    // so that no failed start-up ends in silence.
    if (QFile::exists(fileName)) {
        loadEmotionMap(fileName);
        showLoadErrors();
    }
}

OrvelleMainWindow::~OrvelleMainWindow()
{
    delete ui;
    // The map view reads the model until it is gone, so it goes first.
    delete mapWidget;
    delete rawData;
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

void OrvelleMainWindow::mapTicked(qreal t)
{
    showTime(t);

    // While the user types a rate, the box is theirs.
    if (!ui->frameRateSpinBox->hasFocus())
        ui->frameRateSpinBox->setValue(truncated(mapWidget->getFrameRate()));

    // Setting the value emits no sliderMoved, so this does not seek.
    QSlider *slider = ui->mapSlider;
    const qreal last = rawData->getLastFrame()->getTime();
    const qreal range = qreal(slider->maximum()) - slider->minimum();
    slider->setValue(last == 0 ? slider->minimum()
                               : truncated(slider->minimum() + t / last * range));

    // The map view stops by itself after its last frame.
    if (t == last)
        showPlaySymbol();
}

void OrvelleMainWindow::sliderModed(int p)
{
    QSlider *slider = ui->mapSlider;
    const qreal span = qreal(slider->maximum()) - slider->minimum();
    if (span == 0)
        return;
    const qreal fraction = p / span;
    mapWidget->seek(fraction);
    // While playing, the next tick shows the time of the frame sought.
    if (mapWidget->isPlaying())
        return;
    showTime(rawData->getLastFrame()->getTime() * fraction);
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

void OrvelleMainWindow::resizeEvent(QResizeEvent *)
{
    if (mapWidget)
        mapWidget->viewSizeChanged();
}

void OrvelleMainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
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
    loadEmotionMap(chosen);
    showLoadErrors();
    fileChosen = true;
}

void OrvelleMainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void OrvelleMainWindow::loadEmotionMap(QString mapFile)
{
    // Only the model and the error text outlive the load; the reader and the
    // builder go when this returns.
    MappingDataBuilder builder;
    XMLHandler reader(mapFile);
    if (!reader.parse(&builder) && reader.hasProblem())
        QMessageBox::information(this, tr("Orvelle"), reader.getProblem().text, QMessageBox::Ok);

    rawData = builder.getMappingRawData();
    const QString errors = builder.getErrors();
    if (!errors.isEmpty()) {
        startFailed = true;
        loadErrors = errors;
    }
    if (!rawData || rawData->getFrames().isEmpty()) {
        startFailed = true;
        return;
    }
    showMap();
}

void OrvelleMainWindow::showMap()
{
    mapWidget = new SpacialAndTemporalMapWidget(rawData, 500, 281);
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
