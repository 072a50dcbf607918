#include "orvellemainwindow.h"

#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "spacialandtemporalmapwidget.h"
#include "ui_orvellemainwindow.h"
#include "xmlhandler.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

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

void OrvelleMainWindow::updateAgentAdicionalInfo(Agent *) {}

void OrvelleMainWindow::mapTicked(qreal) {}

void OrvelleMainWindow::sliderModed(int) {}

void OrvelleMainWindow::tooglePlayPauseBtn() {}

void OrvelleMainWindow::toPlayBtn() {}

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
    XMLHandler reader(mapFile, this);
    // The reader has already told the user why it stopped, if it did; the
    // builder's state says all that matters here.
    reader.parse(&builder);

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

void OrvelleMainWindow::showMap() {}

void OrvelleMainWindow::showLoadErrors()
{
    if (!loadErrors.isEmpty())
        QMessageBox::warning(this, tr("Error found"), loadErrors, QMessageBox::Ok);
}
