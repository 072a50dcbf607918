#ifndef PLAYBACK_H
#define PLAYBACK_H

#include "frametimeindex.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QVector>

class QTimer;

// The one owner of time over the open runs. The clock steps through the union
// of every run's frame times in order; maps, slider, counter and plots follow
// its signals and keep no time of their own.
class Playback : public QObject
{
    Q_OBJECT

public:
    explicit Playback(QObject *parent = nullptr);

    // Adds a run given by its frame times in file order and returns its id,
    // never reused. Times that are not finite have no place on the clock.
    int addRun(const QVector<double> &frameTimes);
    // A run that grew or changed, as while it is still loading.
    bool updateRun(int runId, const QVector<double> &frameTimes);
    bool removeRun(int runId);
    QList<int> runIds() const;

    // The clock times: finite, rising, each once.
    const QVector<double> &times() const;
    int stepCount() const;
    // The clock step on screen; -1 while the clock has no steps.
    int currentStep() const;
    // The time of the clock step on screen; not a number while the clock has no steps.
    double currentTime() const;
    bool isPlaying() const;
    // Frames per second of wall time, as the timer can keep it.
    double rate() const;
    // Milliseconds between two playback steps.
    int stepInterval() const;
    bool isLooping() const;

    // The frame of a run on screen at a time (see FrameTimeIndex::frameAt),
    // for one question: a run asked often keeps a FrameTimeIndex.
    static int frameIndexAt(const QVector<double> &frameTimes, double time);
    // The frame of a run on screen at the current time, from the run's
    // index; -1 for an unknown run.
    int shownFrame(int runId) const;

signals:
    // The clock step on screen or its time changed.
    void timeChanged(double time, int step);
    // The clock times changed: a run came, went or changed.
    void timesChanged();
    void playingChanged(bool playing);
    // Playing reached the last step with looping off and stopped.
    void finished();

public slots:
    // Playing from the last step without looping starts again from the first.
    void play();
    void pause();
    void togglePlaying();
    // Single steps, clamped to the clock; they pause playing.
    void stepForward();
    void stepBack();
    void first();
    void last();
    // Shows the last step at or before time, the first when time is before
    // them all; a time that is not a number leaves the clock where it is.
    // Playing goes on from there.
    void seek(double time);
    // Shows a step, clamped to the clock; playing goes on from there.
    void seekStep(int step);
    // Below one frame per second is refused, as in the frame-rate box.
    void setRate(int framesPerSecond);
    // After the last step playing wraps to the first.
    void setLoop(bool on);
    // One step as the running timer makes it.
    void playStep();

private:
    void rebuildTimes();
    void showStep(int step);
    void stop();
    // The last step at or before time; 0 when time is before them all.
    int stepAtOrBefore(double time) const;

    QTimer *timer;
    struct Run
    {
        QVector<double> times;
        FrameTimeIndex index;
    };

    QMap<int, Run> runs;
    QVector<double> clockTimes;
    int nextRunId = 0;
    int step = -1;
    // The timer's interval: 2 frames per second until set.
    int interval = 500;
    bool looping = false;
};

#endif
