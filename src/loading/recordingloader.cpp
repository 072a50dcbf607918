#include "recordingloader.h"

#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "memorybudget.h"
#include "xmlhandler.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <new>

RecordingLoader::RecordingLoader(QObject *parent) : QObject(parent) {}

RecordingLoader::~RecordingLoader()
{
    if (!worker)
        return;
    cancelRequested = true;
    worker->wait();
    delete worker;
}

bool RecordingLoader::load(const QString &fileName)
{
    if (worker)
        return false;
    cancelRequested = false;
    lastPercent = -1;
    QThread *owner = thread();
    worker = QThread::create([this, fileName, owner] {
        pending = run(fileName, owner, [this](int percent) {
            if (lastPercent.exchange(percent) != percent) {
                // Queued to this object: dropped if the loader is gone, and
                // delivered before finished(), which is queued after it.
                QMetaObject::invokeMethod(
                    this, [this, percent] { emit progressChanged(percent); }, Qt::QueuedConnection);
            }
            return !cancelRequested;
        });
    });
    connect(worker, &QThread::finished, this, &RecordingLoader::workerDone);
    worker->start();
    return true;
}

bool RecordingLoader::isLoading() const
{
    return worker != nullptr;
}

LoadResult RecordingLoader::takeResult()
{
    return std::move(result);
}

LoadResult RecordingLoader::loadNow(const QString &fileName)
{
    return run(fileName, QThread::currentThread(), [](int) { return true; });
}

void RecordingLoader::cancel()
{
    if (worker)
        cancelRequested = true;
}

LoadResult RecordingLoader::run(const QString &fileName, QThread *modelThread,
                                const std::function<bool(int)> &report)
{
    LoadResult outcome;
    outcome.fileName = fileName;
    if (std::optional<LoadProblem> refused = MemoryBudget::check(fileName)) {
        outcome.problem = std::move(refused);
        return outcome;
    }
    try {
        return build(fileName, modelThread, report);
    } catch (const std::bad_alloc &) {
        // What was built is gone with the builder by now.
        outcome.problem = MemoryBudget::ranOut(fileName);
        return outcome;
    }
}

LoadResult RecordingLoader::build(const QString &fileName, QThread *modelThread,
                                  const std::function<bool(int)> &report)
{
    LoadResult outcome;
    outcome.fileName = fileName;

    MappingDataBuilder builder;
    // A relative background is looked for next to the recording first.
    builder.setRecordingFolder(QFileInfo(fileName).absolutePath());
    XMLHandler reader(fileName);
    reader.setProgressCallback([&report](qint64 done, qint64 total) {
        return report(total > 0 ? int(done * 100 / total) : 100);
    });
    reader.parse(&builder);

    // A cancel that comes after the last read still wins.
    if (reader.wasCancelled() || !report(100)) {
        // The builder frees the partial model with itself.
        outcome.cancelled = true;
        return outcome;
    }
    if (reader.hasProblem())
        outcome.problem = reader.getProblem();
    outcome.model.reset(builder.getMappingRawData());
    outcome.contentProblems = builder.getProblems();
    if (outcome.model && outcome.model->getFrames().isEmpty() && !outcome.problem) {
        outcome.problem = LoadProblem{
            QCoreApplication::translate("RecordingLoader",
                                        "The element frame_set holds no frame: there is nothing "
                                        "to show."),
            0, 0};
    }
    if (outcome.problem)
        outcome.model.reset();
    if (outcome.model) {
        // Counted here, off the thread that shows the model: the population
        // plots and tables read these counts instead of every agent.
        outcome.model->getAggregates();
        outcome.model->moveToThread(modelThread);
    }
    return outcome;
}

void RecordingLoader::workerDone()
{
    worker->wait();
    delete worker;
    worker = nullptr;
    result = std::move(pending);
    emit finished();
}
