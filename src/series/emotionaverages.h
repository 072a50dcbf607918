#ifndef EMOTIONAVERAGES_H
#define EMOTIONAVERAGES_H

#include "emotionpalette.h"
#include "plotseries.h"
#include "seriescollector.h"

#include <QList>
#include <QObject>

#include <atomic>

class MappingRawData;
class QThread;

// The average intensity of every emotion over all agents, frame by frame,
// worked out on a thread of its own: over millions of agent-frames that
// takes seconds, and the window must not wait for it. A recording that
// grows (followed, or shown while it loads) has the frames it gains
// counted as they come, each frame once.
class EmotionAverages : public QObject
{
    Q_OBJECT

public:
    // Starts at once with the frames the model holds. The model must
    // outlive this object. A growing model is only read through the frames
    // it held when asked, never while it adds one; a model that is not
    // growing stays unchanged until the first series are there, and its own
    // counts are used.
    EmotionAverages(const MappingRawData *data, bool growing, QObject *parent = nullptr);
    // Stops the work early and waits for its thread.
    ~EmotionAverages() override;

    bool isReady() const { return ready; }
    // Empty until ready.
    const QList<PlotSeries> &getSeries() const { return series; }
    // The frames the series count so far.
    qsizetype frameCount() const { return counted; }
    // Counts the frames the model gained since; call it on this object's
    // thread after adding them. The series grow later (grew()).
    void grow();

signals:
    // Once, on the thread this object lives in, when the series are there.
    void finished();
    // The series count more frames.
    void grew();

private:
    // Counts the frames from the last counted one to the model's last.
    void countNewFrames();
    void jobDone(qsizetype frames);

    const MappingRawData *data;
    const bool fromFrames;
    QThread *job = nullptr;
    std::atomic<bool> cancelled{false};
    // Only the job touches it while it runs.
    SeriesCollector collector;
    EmotionPalette palette;
    QList<PlotSeries> series;
    qsizetype counted = 0;
    bool ready = false;
};

#endif
