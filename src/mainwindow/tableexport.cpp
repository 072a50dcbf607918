#include "tableexport.h"

#include "prompts.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

// The progress bar's steps, whatever the size of the recording.
constexpr int progressSteps = 1000;
// A table written faster than this shows no progress dialog.
constexpr int quietMilliseconds = 400;

// The part of a save-dialog filter such as "CSV Files (*.csv.gz)" a name
// without a known suffix takes.
QString suffixOf(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*(\\.[\\w.]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QStringLiteral(".csv");
}

} // namespace

TableExport::TableExport(QWidget *window) : QObject(window), window(window) {}

QStringList TableExport::kindLabels()
{
    return {tr("Agents: place and strongest emotion"),
            tr("Emotions: every emotion"),
            tr("Goals: every goal"),
            tr("Beliefs: every belief"),
            tr("Frames: count and mean of each emotion"),
            tr("All tables, in one SQLite database")};
}

void TableExport::exportTable(const MappingRawData *model, const QString &recordingFile)
{
    Prompts *prompts = Prompts::installed();
    if (!model || !prompts)
        return;
    const QFileInfo recording(recordingFile);
    const QString caption = tr("Export Table of %1").arg(recording.fileName());
    const int chosen = prompts->chooseItem(
        window, caption,
        tr("Which table of %1? Rows are per agent in each frame, or per frame.\n"
           "A .sqlite file holds every table, whichever is chosen.")
            .arg(recording.fileName()),
        kindLabels());
    if (chosen < 0 || chosen >= kindLabels().size())
        return;
    const auto kind = TableWriter::Kind(chosen);
    // Every table at once fits only a database.
    const QString filters = kind == TableWriter::Kind::All
                                ? TableWriter::fileFilter().split(QLatin1String(";;")).last()
                                : TableWriter::fileFilter();
    QString filter;
    // The run's name and the table's, in the first format offered.
    const QString suggested =
        kind == TableWriter::Kind::All
            ? recording.completeBaseName() + QStringLiteral(".sqlite")
            : QStringLiteral("%1-%2.csv")
                  .arg(recording.completeBaseName(), TableWriter::kindNames().at(chosen));
    QString fileName = prompts->saveFileName(window, caption, filters, &filter, suggested);
    if (fileName.isEmpty())
        return;
    if (TableWriter::formatFor(fileName) == TableWriter::Format::Unknown)
        fileName += suffixOf(filter.isEmpty() ? filters : filter);

    TableWriter writer(*model, recordingFile);
    write(writer, kind, fileName);
}

void TableExport::write(TableWriter &writer, TableWriter::Kind kind, const QString &fileName)
{
    const QString caption = tr("Export Table");
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> stop{false};
    writer.setProgress([&](qint64 stepsDone, qint64 steps) {
        total = steps;
        done = stepsDone;
        return !stop;
    });

    QProgressDialog progress(tr("Writing %1…").arg(QFileInfo(fileName).fileName()), tr("Cancel"), 0,
                             progressSteps, window);
    progress.setWindowTitle(caption);
    progress.setWindowModality(Qt::WindowModal);
    // A small table is written before the dialog would show.
    progress.setMinimumDuration(quietMilliseconds);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Cancel keeps the dialog, and with it the window's block, until the
    // writer has stopped and removed its file.
    disconnect(&progress, &QProgressDialog::canceled, &progress, &QProgressDialog::cancel);
    const auto cancel = [&] {
        if (stop.exchange(true))
            return;
        progress.setLabelText(tr("Stopping…"));
        if (auto *button = progress.findChild<QPushButton *>())
            button->setEnabled(false);
    };
    connect(&progress, &QProgressDialog::canceled, &progress, cancel);

    bool written = false;
    bool ended = false;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { written = writer.write(kind, fileName); }));
    connect(worker.get(), &QThread::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer tick;
    connect(&tick, &QTimer::timeout, &progress, [&] {
        if (progress.wasCanceled())
            cancel();
        const qint64 steps = total;
        if (steps > 0)
            progress.setValue(int(done * progressSteps / steps));
    });
    tick.start(50);
    worker->start();
    // Until the dialog shows, and with it the window's block, the window
    // draws but takes no input: nothing may close or replace the run
    // being written.
    QTimer quiet;
    quiet.setSingleShot(true);
    connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    quiet.start(quietMilliseconds);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!ended) {
        progress.show();
        loop.exec();
    }
    worker->wait();
    tick.stop();
    progress.hide();

    if (written || writer.wasCancelled())
        return;
    if (Prompts *prompts = Prompts::installed())
        prompts->warn(window, caption,
                      tr("The table could not be saved to %1.\n%2")
                          .arg(QDir::toNativeSeparators(fileName), writer.errorString()));
}
