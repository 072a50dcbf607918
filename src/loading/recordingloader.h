#ifndef RECORDINGLOADER_H
#define RECORDINGLOADER_H

#include "contentproblem.h"
#include "loadproblem.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class MappingRawData;
class QThread;

// What one load came to. The model is there only when the recording can be
// shown (it has at least one frame); it may still come with the builder's
// content problems, and the caller decides what to do with those.
struct LoadResult
{
    QString fileName;
    std::unique_ptr<MappingRawData> model;
    QList<ContentProblem> contentProblems;
    std::optional<LoadProblem> problem;
    bool cancelled = false;

    // Loaded without any problem, content problem or cancel.
    bool isClean() const { return model && contentProblems.isEmpty() && !problem && !cancelled; }
    // The content problems as the user reads them, one line each.
    QString errorsText() const { return ContentProblem::listText(contentProblems); }
};

// Reads and builds one recording at a time on a worker thread of its own, so
// the thread that asked stays free. Reports progress in percent of the work,
// can be cancelled, and hands the outcome over as data when it is done.
class RecordingLoader : public QObject
{
    Q_OBJECT

public:
    explicit RecordingLoader(QObject *parent = nullptr);
    // Cancels a running load and waits for its thread.
    ~RecordingLoader() override;

    // Starts reading fileName. Refused (false, nothing changes) while another
    // load runs: two loads never run at once.
    bool load(const QString &fileName);
    bool isLoading() const;
    // Takes the outcome of the load that finished last; call it once per
    // finished().
    LoadResult takeResult();

    // The same reading and building on the calling thread, for programs that
    // have nothing else to do meanwhile.
    static LoadResult loadNow(const QString &fileName);

signals:
    // Percent of the file dealt with, 0 to 100; only when it changes.
    void progressChanged(int percent);
    // The load has ended, however: the result is ready for takeResult().
    void finished();

public slots:
    // Asks a running load to stop; it does so within a fraction of a second,
    // frees what it built and then reports finished() with cancelled set.
    void cancel();

private:
    // Runs on the worker thread.
    // The model is handed to the thread that will own it.
    // A file that would not fit in memory is refused before it is read; an
    // allocation that fails anyway is a problem too.
    static LoadResult run(const QString &fileName, QThread *modelThread,
                          const std::function<bool(int)> &report);
    static LoadResult build(const QString &fileName, QThread *modelThread,
                            const std::function<bool(int)> &report);
    void workerDone();

    QThread *worker = nullptr;
    std::atomic_bool cancelRequested{false};
    std::atomic_int lastPercent{-1};
    LoadResult result;
    LoadResult pending;
};

#endif
