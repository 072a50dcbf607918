/*
 * Merges the finite times of the runs into one sorted clock and moves a step index along it, by
 * timer, by single steps or by seeking. Adding, updating or removing a run rebuilds the clock and
 * places the step anew from the time shown. Slots move the step through showStep, which signals
 * only real changes, and shownFrame turns the clock's time into a frame of one run. The step is -1
 * only while the clock is empty, so the slots test it before clamping.
 */
#include "playback.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

Playback::Playback(QObject *parent) : QObject(parent), timer(new QTimer(this))
{
    timer->setObjectName(QStringLiteral("playbackTimer"));
    // High rates need the timer to keep its interval, not round it.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(interval);
    connect(timer, &QTimer::timeout, this, &Playback::playStep);
}

int Playback::addRun(const QVector<double> &frameTimes)
{
    const int runId = nextRunId++;
    runs.insert(runId, Run{frameTimes, FrameTimeIndex(frameTimes)});
    rebuildTimes();
    return runId;
}

bool Playback::updateRun(int runId, const QVector<double> &frameTimes)
{
    auto run = runs.find(runId);
    if (run == runs.end())
        return false;
    *run = Run{frameTimes, FrameTimeIndex(frameTimes)};
    rebuildTimes();
    return true;
}

bool Playback::removeRun(int runId)
{
    if (!runs.remove(runId))
        return false;
    rebuildTimes();
    return true;
}

QList<int> Playback::runIds() const
{
    return runs.keys();
}

const QVector<double> &Playback::times() const
{
    return clockTimes;
}

int Playback::stepCount() const
{
    return clockTimes.size();
}

int Playback::currentStep() const
{
    return step;
}

double Playback::currentTime() const
{
    return step < 0 ? std::numeric_limits<double>::quiet_NaN() : clockTimes.at(step);
}

bool Playback::isPlaying() const
{
    return timer->isActive();
}

double Playback::rate() const
{
    // Worked out from whole milliseconds, so a rate can read back differently: 60 is kept as 16 ms
    // and reads 62.5.
    return 1000.0 / interval;
}

int Playback::stepInterval() const
{
    return interval;
}

bool Playback::isLooping() const
{
    return looping;
}

int Playback::frameIndexAt(const QVector<double> &frameTimes, double time)
{
    // Times need not rise through a file, so every frame is looked at.
    int atOrBefore = -1;
    int earliest = -1;
    for (int i = 0; i < frameTimes.size(); ++i) {
        const double t = frameTimes.at(i);
        if (!std::isfinite(t))
            continue;
        // Accepting equal times lets the later duplicate win: 1, 3, 3 asked at 4 give frame 2. A
        // time that is NaN fails this test throughout and leaves the choice to earliest.
        if (t <= time && (atOrBefore < 0 || t >= frameTimes.at(atOrBefore)))
            atOrBefore = i;
        if (earliest < 0 || t <= frameTimes.at(earliest))
            earliest = i;
    }
    if (atOrBefore >= 0)
        return atOrBefore;
    if (earliest >= 0)
        return earliest;
    return frameTimes.isEmpty() ? -1 : 0;
}

int Playback::shownFrame(int runId) const
{
    const auto run = runs.constFind(runId);
    if (run == runs.constEnd())
        return -1;
    // With an empty clock the time is NaN and no run has a finite time, so the result is 0, or -1
    // for a run without frames.
    return run->index.frameAt(currentTime());
}

void Playback::play()
{
    if (clockTimes.isEmpty() || timer->isActive())
        return;
    if (step == stepCount() - 1 && !looping)
        showStep(0);
    timer->start(interval);
    emit playingChanged(true);
}

void Playback::pause()
{
    stop();
}

void Playback::togglePlaying()
{
    if (timer->isActive())
        pause();
    else
        play();
}

void Playback::stepForward()
{
    stop();
    if (step >= 0)
        showStep(std::min(step + 1, stepCount() - 1));
}

void Playback::stepBack()
{
    stop();
    if (step >= 0)
        showStep(std::max(step - 1, 0));
}

void Playback::first()
{
    stop();
    if (step >= 0)
        showStep(0);
}

void Playback::last()
{
    stop();
    if (step >= 0)
        showStep(stepCount() - 1);
}

void Playback::seek(double time)
{
    // NaN must not reach the search: nothing compares greater than it, so the clock would jump to
    // its last step.
    if (step >= 0 && !std::isnan(time))
        showStep(stepAtOrBefore(time));
}

void Playback::seekStep(int toStep)
{
    if (step >= 0)
        showStep(std::clamp(toStep, 0, stepCount() - 1));
}

void Playback::setRate(int framesPerSecond)
{
    if (framesPerSecond < 1)
        return;
    // Above 1000 frames per second the timer cannot go faster than 1 ms.
    const int newInterval = std::max(1000 / framesPerSecond, 1);
    // Setting an interval restarts a running timer, even the same one.
    if (newInterval == interval)
        return;
    interval = newInterval;
    timer->setInterval(interval);
}

void Playback::setLoop(bool on)
{
    looping = on;
}

void Playback::playStep()
{
    // A clock without steps has nothing to show and nothing to finish.
    if (clockTimes.isEmpty())
        return;
    const int lastStep = stepCount() - 1;
    if (step < lastStep)
        showStep(step + 1);
    else if (looping)
        showStep(0);
    // Tested after the move, so the tick that reaches the last step also ends playing: of 3 steps,
    // the one from 1 to 2. Listeners hear playingChanged before finished.
    if (step == lastStep && !looping) {
        stop();
        emit finished();
    }
}

void Playback::rebuildTimes()
{
    QVector<double> merged;
    for (const Run &run : std::as_const(runs)) {
        for (double t : run.times) {
            // Adding zero turns a time of minus zero into zero for display.
            if (std::isfinite(t))
                merged.append(t + 0.0);
        }
    }
    std::sort(merged.begin(), merged.end());
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    if (merged == clockTimes)
        return;

    // The time on screen stays: the new clock shows its last step at or before it.
    const int oldStep = step;
    // Must be read before the clock is replaced, because currentTime looks the step up in
    // clockTimes.
    const double oldTime = currentTime();
    clockTimes = std::move(merged);
    if (clockTimes.isEmpty())
        step = -1;
    else if (oldStep < 0)
        step = 0;
    else
        step = stepAtOrBefore(oldTime);
    emit timesChanged();
    if (step < 0)
        stop();
    // Either half can change alone: adding 2 to a clock of 1, 3 shown at 3 moves the step from 1
    // to 2, while 2, 4 becoming 1, 4 keeps step 0 but shows 1.
    if (step != oldStep || (step >= 0 && clockTimes.at(step) != oldTime))
        emit timeChanged(currentTime(), step);
}

void Playback::showStep(int toStep)
{
    if (toStep == step)
        return;
    step = toStep;
    emit timeChanged(currentTime(), step);
}

void Playback::stop()
{
    if (!timer->isActive())
        return;
    timer->stop();
    emit playingChanged(false);
}

int Playback::stepAtOrBefore(double time) const
{
    const auto after = std::upper_bound(clockTimes.cbegin(), clockTimes.cend(), time);
    // The search finds the first later time, so the step is one back: 0, 10, 20 asked at 15 finds
    // index 2 and gives 1. An empty clock also gives 0, so callers rule that out first.
    return std::max(int(after - clockTimes.cbegin()) - 1, 0);
}
