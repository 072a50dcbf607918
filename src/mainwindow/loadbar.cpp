/*
 * Switches one row of widgets between reading, waiting, cut short and hidden. While a job is
 * watched a timer polls it for the bytes read, and the other three states stop that timer. A click
 * on Cancel is only passed on as cancelRequested; the row changes when the next state method is
 * called.
 */
#include "loadbar.h"

#include "recordingjob.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

LoadBar::LoadBar(QWidget *parent)
    : QWidget(parent), bar(new QProgressBar(this)),
      cancelButton(new QPushButton(tr("Cancel"), this)), caption(new QLabel(this)),
      timer(new QTimer(this))
{
    setObjectName(QStringLiteral("loadBar"));
    bar->setObjectName(QStringLiteral("loadBarProgress"));
    bar->setRange(0, 100);
    bar->setMaximumWidth(160);
    cancelButton->setObjectName(QStringLiteral("loadBarCancel"));
    caption->setObjectName(QStringLiteral("loadBarCaption"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(bar);
    layout->addWidget(cancelButton);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, &LoadBar::showProgress);
    connect(cancelButton, &QPushButton::clicked, this, &LoadBar::cancelRequested);
    hide();
}

void LoadBar::watch(RecordingJob *job)
{
    watched = job;
    caption->setText(tr("Loading"));
    bar->setValue(0);
    bar->show();
    cancelButton->show();
    show();
    timer->start();
}

void LoadBar::showWaiting(const QString &fileName)
{
    timer->stop();
    watched = nullptr;
    bar->hide();
    caption->setText(tr("Waiting for %1...").arg(QFileInfo(fileName).fileName()));
    cancelButton->show();
    show();
}

void LoadBar::showCancelledAt(double time)
{
    timer->stop();
    bar->hide();
    cancelButton->hide();
    caption->setText(tr("loaded up to t = %1").arg(time));
    show();
}

void LoadBar::clear()
{
    timer->stop();
    watched = nullptr;
    hide();
}

void LoadBar::showProgress()
{
    // The job is held by a QPointer, so one deleted while the timer runs reads as null here and
    // the bar keeps its last value.
    if (!watched)
        return;
    const qint64 size = watched->fileSize();
    // Multiplied before dividing, since whole-number division would lose the fraction: 50 of 200
    // bytes gives 25. A size of zero or less shows 0.
    bar->setValue(size > 0 ? int(watched->bytesRead() * 100 / size) : 0);
}
