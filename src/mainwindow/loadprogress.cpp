#include "loadprogress.h"

#include "recordingloader.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <climits>

LoadProgress::LoadProgress(RecordingLoader *loader, QWidget *window)
    : QObject(window), loader(loader), window(window), delay(new QTimer(this))
{
    delay->setSingleShot(true);
    delay->setTimerType(Qt::PreciseTimer);
    delay->setInterval(delayMs);
    connect(delay, &QTimer::timeout, this, &LoadProgress::show);
    connect(loader, &RecordingLoader::progressChanged, this, [this](int percent) {
        if (dialog)
            dialog->setValue(percent);
    });
    connect(loader, &RecordingLoader::finished, this, &LoadProgress::finish);
}

void LoadProgress::start(const QString &fileName)
{
    finish();
    const QString name = QFileInfo(fileName).fileName();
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
    connect(dialog, &QProgressDialog::canceled, loader, &RecordingLoader::cancel);
    connect(dialog, &QDialog::rejected, loader, &RecordingLoader::cancel);
    delay->start();
}

void LoadProgress::show()
{
    if (dialog && loader->isLoading())
        dialog->show();
}

void LoadProgress::finish()
{
    delay->stop();
    if (dialog) {
        // Taken down without counting as a cancel.
        dialog->disconnect(loader);
        dialog->hide();
        dialog->deleteLater();
    }
}
