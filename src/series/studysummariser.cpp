/*
 * Summarises each file in a task on a private thread pool and hands the outcomes back as queued
 * calls. Results, problems and counters are therefore touched only on the object's own thread,
 * which needs a running event loop; the atomic cancel flag is what both sides share. The summarise
 * function is called from several threads at once.
 */
#include "studysummariser.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

StudySummariser::StudySummariser(const QStringList &files, Summarise summarise, int threads,
                                 QObject *parent)
    : QObject(parent), files(files), summarise(std::move(summarise)),
      pool(std::make_unique<QThreadPool>())
{
    pool->setMaxThreadCount(threads > 0 ? threads : std::max(1, QThread::idealThreadCount()));
    // Sized up front, since runs finish in any order and are stored by index.
    results.resize(files.size());
    problems.resize(files.size());
    doneRuns.fill(false, files.size());
}

StudySummariser::~StudySummariser()
{
    cancelled = true;
    // The tasks use this object's members, so none may outlive it.
    pool->waitForDone();
}

void StudySummariser::start()
{
    if (started)
        return;
    started = true;
    if (files.isEmpty()) {
        finishedAll = true;
        QMetaObject::invokeMethod(this, &StudySummariser::finished, Qt::QueuedConnection);
        return;
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString file = files.at(i);
        pool->start([this, file, index = int(i)] {
            if (!cancelled) {
                Outcome outcome = summarise(file, cancelled);
                // A reading stopped by the cancel is not a problem of the run.
                if (!cancelled || outcome.problem.isEmpty())
                    QMetaObject::invokeMethod(
                        this, [this, index, outcome] { take(index, outcome); },
                        Qt::QueuedConnection);
            }
            // Posted after the outcome, so it arrives after it, and posted for skipped runs too,
            // so that the count still reaches the number of files after a cancel.
            QMetaObject::invokeMethod(this, &StudySummariser::taskEnded, Qt::QueuedConnection);
        });
    }
}

void StudySummariser::waitForFinished()
{
    if (!started)
        start();
    QEventLoop loop;
    connect(this, &StudySummariser::finished, &loop, &QEventLoop::quit);
    // finishedAll changes on this same thread, so finished cannot slip in between the check and
    // the loop.
    if (!finishedAll)
        loop.exec();
}

void StudySummariser::cancel()
{
    cancelled = true;
}

void StudySummariser::take(int index, const Outcome &outcome)
{
    results[index] = outcome.summary;
    problems[index] = outcome.problem;
    doneRuns[index] = true;
    ++done;
    // Emitted last, so that a slot already finds the run's result stored.
    emit runDone(index);
}

void StudySummariser::taskEnded()
{
    if (++ended == files.size()) {
        finishedAll = true;
        emit finished();
    }
}
