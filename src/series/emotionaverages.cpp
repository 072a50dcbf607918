#include "emotionaverages.h"

#include "frame.h"
#include "frameaggregates.h"
#include "mappingrawdata.h"
#include "seriesoperations.h"

#include <QPointer>
#include <QThread>

EmotionAverages::EmotionAverages(const MappingRawData *data, bool growing, QObject *parent)
    : QObject(parent), data(data), fromFrames(growing)
{
    // A whole model's colours come with its counts, which are there; a
    // growing one's are worked out from the names the series find.
    if (!growing)
        palette = data->getEmotionPalette();
    countNewFrames();
}

EmotionAverages::~EmotionAverages()
{
    cancelled = true;
    if (job)
        job->wait();
}

void EmotionAverages::grow()
{
    if (!job)
        countNewFrames();
}

void EmotionAverages::countNewFrames()
{
    // A copy of the list, so that frames added meanwhile do not move what
    // the job reads; the frames themselves never change.
    const QList<Frame *> frames = data->getFrames();
    const qsizetype first = counted;
    const qsizetype end = frames.size();
    if (end <= first && ready)
        return;
    const bool ownCounts = !ready && !fromFrames;
    job = QThread::create([this, frames, first, end, ownCounts] {
        if (ownCounts) {
            SeriesOperations::collectAverages(data->getAggregates(), frames, 0, collector,
                                              &cancelled);
            return;
        }
        const FrameAggregates sums(frames.mid(first, end - first));
        SeriesOperations::collectAverages(sums, frames, first, collector, &cancelled);
    });
    connect(job, &QThread::finished, this, [this, end] { jobDone(end); });
    job->setParent(this);
    job->start(QThread::LowPriority);
}

void EmotionAverages::jobDone(qsizetype frames)
{
    delete job;
    job = nullptr;
    counted = frames;
    series = collector.series;
    if (fromFrames) {
        QStringList names;
        for (const PlotSeries &one : std::as_const(series))
            names.append(one.name);
        palette = EmotionPalette(data->getEmotionColors(), names);
    }
    for (PlotSeries &one : series)
        one.color = palette.color(one.name);
    const bool first = !ready;
    ready = true;
    const QPointer<EmotionAverages> alive(this);
    if (first)
        emit finished();
    else
        emit grew();
    // Frames that came while the job ran.
    if (alive && data->getFrames().size() > counted)
        countNewFrames();
}
