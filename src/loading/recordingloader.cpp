#include "recordingloader.h"

#include "mappingrawdata.h"
#include "recordingjob.h"

#include <QThread>

RecordingLoader::RecordingLoader(QObject *parent) : QObject(parent) {}

RecordingLoader::~RecordingLoader() = default;

bool RecordingLoader::load(const QString &fileName)
{
    if (job)
        return false;
    job = std::make_unique<RecordingJob>(fileName, RecordingJob::Kind::Whole);
    connect(job.get(), &RecordingJob::progressChanged, this, &RecordingLoader::progressChanged);
    connect(job.get(), &RecordingJob::ended, this, &RecordingLoader::jobEnded);
    job->start();
    return true;
}

bool RecordingLoader::isLoading() const
{
    return job != nullptr;
}

LoadResult RecordingLoader::takeResult()
{
    return std::move(result);
}

LoadResult RecordingLoader::loadNow(const QString &fileName)
{
    return RecordingJob::readWhole(fileName, QThread::currentThread(), [](int) { return true; });
}

void RecordingLoader::cancel()
{
    if (job)
        job->cancel();
}

void RecordingLoader::jobEnded()
{
    result = job->takeResult();
    // It reports from within its own signal: it goes once that is done,
    // with the loader at the latest.
    RecordingJob *done = job.release();
    done->setParent(this);
    done->deleteLater();
    emit finished();
}
