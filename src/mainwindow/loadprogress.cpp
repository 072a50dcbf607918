#include "loadprogress.h"

#include "recordingjob.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <climits>

LoadProgress::LoadProgress(QWidget *window)
    : QObject(window), window(window), delay(new QTimer(this))
{
    delay->setSingleShot(true);
    delay->setTimerType(Qt::PreciseTimer);
    delay->setInterval(delayMs);
    connect(delay, &QTimer::timeout, this, &LoadProgress::show);
}

void LoadProgress::start(RecordingJob *started)
{
    finish();
    job = started;
    connect(job, &RecordingJob::progressChanged, this, [this](int percent) {
        if (dialog)
            dialog->setValue(percent);
    });
    connect(job, &RecordingJob::ended, this, &LoadProgress::finish);
    const QString name = QFileInfo(job->fileName()).fileName();
    dialog = new QProgressDialog(tr("Reading %1").arg(name), tr("Cancel"), 0, 100, window);
    dialog->setObjectName(QStringLiteral("loadProgressDialog"));
    dialog->setWindowTitle(tr("Loading %1").arg(name));
    // Not modal: a modal dialog would keep the window from being closed
    // while its load runs.
    dialog->setWindowModality(Qt::NonModal);
    // Shown by the delay alone, never by the dialog's own guess.
    dialog->setMinimumDuration(INT_MAX);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->hide();
    // Cancel, Escape and closing the dialog all end here.
    connect(dialog, &QProgressDialog::canceled, job, &RecordingJob::cancel);
    connect(dialog, &QDialog::rejected, job, &RecordingJob::cancel);
    delay->start();
}

void LoadProgress::show()
{
    if (dialog && job && job->isReading())
        dialog->show();
}

void LoadProgress::finish()
{
    delay->stop();
    if (dialog) {
        // Taken down without counting as a cancel.
        if (job)
            dialog->disconnect(job);
        dialog->hide();
        dialog->deleteLater();
    }
}
