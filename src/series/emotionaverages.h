#ifndef EMOTIONAVERAGES_H
#define EMOTIONAVERAGES_H

#include "plotseries.h"

#include <QList>
#include <QObject>

#include <atomic>

class MappingRawData;
class QThread;

// The average intensity of every emotion over all agents, frame by frame,
// worked out once per recording on a thread of its own: over millions of
// agent-frames that takes seconds, and the window must not wait for it.
class EmotionAverages : public QObject
{
    Q_OBJECT

public:
    // Starts at once. The model must stay unchanged and outlive this object.
    EmotionAverages(const MappingRawData *data, QObject *parent = nullptr);
    // Stops the work early and waits for its thread.
    ~EmotionAverages() override;

    bool isReady() const { return ready; }
    // Empty until ready.
    const QList<PlotSeries> &getSeries() const { return series; }

signals:
    // Once, on the thread this object lives in, when the series are there.
    void finished();

private:
    QThread *thread;
    std::atomic<bool> cancelled{false};
    QList<PlotSeries> series;
    QList<PlotSeries> computed;
    bool ready = false;
};

#endif
