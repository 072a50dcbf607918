#ifndef STUDYSUMMARISER_H
#define STUDYSUMMARISER_H

#include "runsummary.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QThreadPool;

// Summarises the runs of a study on a bounded pool of threads, so that at
// most that many runs are read at once and each run's model goes as soon
// as its summary is made. Results come back on the thread this object
// lives in, one run at a time, in the order they are done.
class StudySummariser : public QObject
{
    Q_OBJECT

public:
    // What became of one run: its summary, or why it could not be read.
    struct Outcome
    {
        RunSummary summary;
        // Empty when the run was read.
        QString problem;
    };
    // Makes one run's outcome, on a pool thread; it may stop early, with
    // any outcome, once cancelled is set.
    using Summarise =
        std::function<Outcome(const QString &file, const std::atomic<bool> &cancelled)>;

    // Threads 0 takes one per core.
    StudySummariser(const QStringList &files, Summarise summarise, int threads = 0,
                    QObject *parent = nullptr);
    // Cancels and waits for the runs being read.
    ~StudySummariser() override;

    void start();
    bool isFinished() const { return finishedAll; }
    qsizetype runCount() const { return files.size(); }
    qsizetype doneCount() const { return done; }
    bool isCancelled() const { return cancelled.load(); }
    // Whether run index has been summarised (or found unreadable).
    bool isDone(qsizetype index) const { return doneRuns.at(index); }
    // Empty for runs not done or not read.
    const QList<RunSummary> &summaries() const { return results; }
    const QString &problem(qsizetype index) const { return problems.at(index); }
    // Returns once every run is done or left out after a cancel, handing
    // out the results meanwhile.
    void waitForFinished();

signals:
    // Run index is done: its summary is in summaries(), or its problem is
    // set.
    void runDone(int index);
    // Every run is done, or the rest was left out after a cancel.
    void finished();

public slots:
    // Runs not yet begun are left out; those being read end as soon as
    // their reading allows.
    void cancel();

private:
    void take(int index, const Outcome &outcome);
    void taskEnded();

    QStringList files;
    Summarise summarise;
    std::unique_ptr<QThreadPool> pool;
    std::atomic<bool> cancelled{false};
    QList<RunSummary> results;
    QStringList problems;
    QList<bool> doneRuns;
    qsizetype done = 0;
    qsizetype ended = 0;
    bool started = false;
    bool finishedAll = false;
};

#endif
