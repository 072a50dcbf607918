/*
 * Tests a playback clock whose steps are the merged frame times of several runs: seeking, single
 * steps, timed playing, looping, the rate, and runs that come, grow and go. Signal spies are
 * attached after the setup, so they hold just what the tested action announced. Ticks come from a
 * real timer, so the timed tests let the event loop run until a count is reached or a generous
 * limit passes. The data-driven tests take their rows from the function of the same name ending in
 * _data.
 */
#include "frametimeindex.h"
#include "playback.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Times = QVector<double>;
using Runs = QList<Times>;

// NaN plays two parts here: a frame time with no place on the clock, and the current time of a
// clock without steps. It never equals itself, so it is checked with std::isnan and not by
// comparison.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
// Generous: the machine running the tests may be busy.
constexpr int PlayTimeout = 10000;

// The steps announced by a spy on timeChanged, checking each time against
// the clock.
QList<int> announcedSteps(const QSignalSpy &spy, const Playback &playback)
{
    // The times are compared with the clock as it is at this call, not as it was when the signal
    // was sent, so call this before the steps change again. The QTest functions are called
    // directly because QVERIFY and QCOMPARE contain a plain return, which does not compile in a
    // function that returns a value. A mismatch marks the test as failed, but the loop goes on.
    QList<int> steps;
    for (const QList<QVariant> &arguments : spy) {
        const int step = arguments.at(1).toInt();
        const double time = arguments.at(0).toDouble();
        if (step < 0)
            QTest::qVerify(std::isnan(time), "time of no step", "", __FILE__, __LINE__);
        else
            QTest::qCompare(time, playback.times().value(step), "announced time", "clock time",
                            __FILE__, __LINE__);
        steps << step;
    }
    return steps;
}

// Times half a second apart: a count of 5 gives {0, 0.5, 1, 1.5, 2}, so the last step is count -
// 1. Halves are exact in binary, so the sums bring no rounding into the comparisons.
Times steppedTimes(int count)
{
    Times times;
    for (int i = 0; i < count; ++i)
        times << i * 0.5;
    return times;
}

} // namespace

// Needed for these types to travel through test columns; the macro has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Times)
Q_DECLARE_METATYPE(Runs)

class TestPlayback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unionOfTimes_data();
    void unionOfTimes();
    void seek_data();
    void seek();
    void seekStepIsClamped();
    void singleStepsPause_data();
    void singleStepsPause();
    void frameIndexAt_data();
    void frameIndexAt();
    void stepCostHardlyGrowsWithTheFrames();
    void runsFollowTheClock();
    void playsToTheEndAndFinishes();
    void playingFromTheLastStepStartsAgain();
    void loopWrapsWithoutFinishing();
    void stepOnAnEmptyClockDoesNothing_data();
    void stepOnAnEmptyClockDoesNothing();
    void seekWhilePlayingGoesOn();
    void togglePlaying();
    void rate_data();
    void rate();
    void rateGovernsARunningTimer();
    void sameRateKeepsTheBeat();
    void runsComeAndGoKeepingTheTime_data();
    void runsComeAndGoKeepingTheTime();
    void runsChangeWhilePlaying();
    void emptyClockIsSafe();
};

void TestPlayback::initTestCase()
{
    // Sends the standard paths to test folders, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
}

void TestPlayback::unionOfTimes_data()
{
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<Times>("expected");
    // The clock starts at the first time of the first run with one and keeps
    // that time as later runs come.
    QTest::addColumn<double>("startTime");

    QTest::newRow("one run") << Runs{{0, 1, 2}} << Times{0, 1, 2} << 0.0;
    QTest::newRow("interleaved runs") << Runs{{0, 2, 4}, {1, 3}} << Times{0, 1, 2, 3, 4} << 0.0;
    QTest::newRow("shared times once") << Runs{{0, 1, 2}, {1, 2, 3}} << Times{0, 1, 2, 3} << 0.0;
    QTest::newRow("duplicates in a run") << Runs{{1, 1, 2, 2, 2}} << Times{1, 2} << 1.0;
    // The first time of a run is its smallest, not the one listed first: the clock starts at -1
    // although the run begins with 3.
    QTest::newRow("unsorted run") << Runs{{3, -1, 2, 0.5}} << Times{-1, 0.5, 2, 3} << -1.0;
    QTest::newRow("non-finite dropped")
        << Runs{{NaN, 1, Inf}, {-Inf, 0, NaN}} << Times{0, 1} << 1.0;
    // Without a finite time the clock has no steps, and the expected start is NaN.
    QTest::newRow("only non-finite") << Runs{{NaN, Inf, -Inf}} << Times{} << NaN;
    QTest::newRow("empty run beside one") << Runs{{}, {5, 6}} << Times{5, 6} << 5.0;
    // -0.0 and 0.0 compare equal, so comparing the lists cannot tell which was kept; the loop over
    // signbit in the test does.
    QTest::newRow("signed zeros are one time") << Runs{{-0.0}, {0.0, 1}} << Times{0, 1} << 0.0;
    // The second run lands in front of the first. The time stays 100, so its step moves from 0 to
    // 2.
    QTest::newRow("disjoint ranges") << Runs{{100, 101}, {0, 1}} << Times{0, 1, 100, 101} << 100.0;
    // Neighbouring doubles stay two steps: times are merged when equal, not when nearly equal.
    QTest::newRow("close but distinct")
        << Runs{{1.0}, {std::nextafter(1.0, 2.0)}} << Times{1.0, std::nextafter(1.0, 2.0)} << 1.0;
}

void TestPlayback::unionOfTimes()
{
    QFETCH(Runs, runs);
    QFETCH(Times, expected);
    QFETCH(double, startTime);

    Playback playback;
    for (const Times &run : runs)
        playback.addRun(run);

    QCOMPARE(playback.times(), expected);
    // A time box would show minus zero as "-0".
    for (double t : playback.times())
        QVERIFY(t != 0 || !std::signbit(t));
    QCOMPARE(playback.stepCount(), expected.size());
    // A run is listed even if none of its times got onto the clock.
    QCOMPARE(playback.runIds().size(), runs.size());
    if (expected.isEmpty()) {
        QCOMPARE(playback.currentStep(), -1);
        QVERIFY(std::isnan(playback.currentTime()));
    } else {
        QCOMPARE(playback.currentTime(), startTime);
        QCOMPARE(playback.currentStep(), int(expected.indexOf(startTime)));
    }
}

void TestPlayback::seek_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<int>("expectedStep");

    // The clock is {0, 1, 2.5, 4} and starts at step 2.
    QTest::newRow("before the first") << -3.0 << 0;
    QTest::newRow("minus infinity") << -Inf << 0;
    QTest::newRow("at the first") << 0.0 << 0;
    // A time between two steps goes to the last step not after it, here 0 and not the equally near
    // 1.
    QTest::newRow("between two") << 0.5 << 0;
    QTest::newRow("at a step") << 1.0 << 1;
    // The largest double below 2.5 still belongs to step 1, so seeking does not round up.
    QTest::newRow("just before a step") << std::nextafter(2.5, 0.0) << 1;
    QTest::newRow("at the step on screen") << 2.5 << 2;
    QTest::newRow("at the last") << 4.0 << 3;
    QTest::newRow("after the last") << 100.0 << 3;
    QTest::newRow("plus infinity") << Inf << 3;
    QTest::newRow("not a number stays") << NaN << 2;
}

void TestPlayback::seek()
{
    QFETCH(double, time);
    QFETCH(int, expectedStep);

    Playback playback;
    playback.addRun({0, 1, 2.5, 4});
    // Step 2 is neither the first nor the last, so a seek that is ignored cannot be mistaken for
    // one that was clamped to an end.
    playback.seekStep(2);
    QSignalSpy changed(&playback, &Playback::timeChanged);

    playback.seek(time);

    QCOMPARE(playback.currentStep(), expectedStep);
    QCOMPARE(playback.currentTime(), playback.times().at(expectedStep));
    // Announced exactly when the step on screen changed.
    const QList<int> expected = expectedStep == 2 ? QList<int>{} : QList<int>{expectedStep};
    QCOMPARE(announcedSteps(changed, playback), expected);
}

void TestPlayback::seekStepIsClamped()
{
    Playback playback;
    playback.addRun({0, 1, 2});
    QSignalSpy changed(&playback, &Playback::timeChanged);

    // The clock starts at step 0 of 0 to 2. The request for 99 is cut to 2 and the one for -5 to
    // 0, and each of the three moves is announced.
    playback.seekStep(1);
    playback.seekStep(99);
    playback.seekStep(-5);

    QCOMPARE(announcedSteps(changed, playback), (QList<int>{1, 2, 0}));
    QCOMPARE(playback.currentTime(), 0.0);
}

void TestPlayback::singleStepsPause_data()
{
    QTest::addColumn<int>("startStep");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expectedStep");

    // The clock has steps 0 to 3.
    QTest::newRow("forward") << 1 << "forward" << 2;
    // At either end the step stays and no time is announced, but playing still has to stop.
    QTest::newRow("forward at the last") << 3 << "forward" << 3;
    QTest::newRow("back") << 2 << "back" << 1;
    QTest::newRow("back at the first") << 0 << "back" << 0;
    QTest::newRow("first") << 2 << "first" << 0;
    QTest::newRow("last") << 1 << "last" << 3;
}

void TestPlayback::singleStepsPause()
{
    QFETCH(int, startStep);
    QFETCH(QString, action);
    QFETCH(int, expectedStep);

    Playback playback;
    playback.addRun({10, 20, 30, 40});
    playback.setRate(1);
    // Play comes before the seek: started on the last step, play() would jump back to step 0 and
    // spoil the rows that start at 3. The rate of one step a second keeps the timer from ticking
    // in between.
    playback.play();
    playback.seekStep(startStep);
    QVERIFY(playback.isPlaying());
    QSignalSpy changed(&playback, &Playback::timeChanged);
    QSignalSpy playing(&playback, &Playback::playingChanged);

    if (action == "forward")
        playback.stepForward();
    else if (action == "back")
        playback.stepBack();
    else if (action == "first")
        playback.first();
    else
        playback.last();

    QVERIFY(!playback.isPlaying());
    QCOMPARE(playing.count(), 1);
    QCOMPARE(playing.first().first().toBool(), false);
    QCOMPARE(playback.currentStep(), expectedStep);
    const QList<int> expected = expectedStep == startStep ? QList<int>{} : QList<int>{expectedStep};
    QCOMPARE(announcedSteps(changed, playback), expected);
}

void TestPlayback::frameIndexAt_data()
{
    QTest::addColumn<Times>("frameTimes");
    QTest::addColumn<double>("time");
    QTest::addColumn<int>("expected");

    // The frame shown is the one with the latest finite time not after the time asked for, given
    // as its index in file order. If there is no such frame, the earliest finite one is shown.
    QTest::newRow("at a frame") << Times{0, 1, 2} << 1.0 << 1;
    QTest::newRow("between frames") << Times{0, 1, 2} << 1.5 << 1;
    QTest::newRow("after the last") << Times{0, 1, 2} << 9.0 << 2;
    QTest::newRow("before the first shows the first") << Times{3, 4} << 1.0 << 0;
    QTest::newRow("not a number shows the first") << Times{3, 4} << NaN << 0;
    QTest::newRow("minus infinity shows the first") << Times{3, 4} << -Inf << 0;
    // Of 0, 2 and 1, the times not after 2.5, the latest is 2 at index 1. The next row asks for
    // 1.5, which leaves 0 and 1, and so index 2.
    QTest::newRow("unsorted: latest time wins") << Times{0, 2, 1, 3} << 2.5 << 1;
    QTest::newRow("unsorted: a later earlier time") << Times{0, 2, 1, 3} << 1.5 << 2;
    QTest::newRow("unsorted: first in time is not first in file") << Times{3, 1, 2} << 0.0 << 1;
    QTest::newRow("same time: the later in file") << Times{0, 1, 1, 2} << 1.0 << 2;
    // The earliest time 0 occurs at indexes 1 and 2. The later one wins here too, so the picture
    // does not change when the clock reaches 0.
    QTest::newRow("same first time: before it as at it") << Times{1, 0, 0} << -1.0 << 2;
    QTest::newRow("non-finite frames skipped") << Times{NaN, 1, Inf, 2} << 1.5 << 1;
    QTest::newRow("infinite frame never shown") << Times{0, Inf} << 1e300 << 0;
    // The only frame not after 0 is infinite and does not count, so the first finite frame, index
    // 1, is shown although its time is still to come.
    QTest::newRow("minus infinite frame never shown") << Times{-Inf, 5} << 0.0 << 1;
    QTest::newRow("before a run led by not a number") << Times{NaN, 4, 5} << 0.0 << 1;
    // Frames without a usable time still give index 0; -1 is kept for a run with no frames.
    QTest::newRow("no finite frame shows the first") << Times{NaN, Inf} << 1.0 << 0;
    QTest::newRow("no frames") << Times{} << 1.0 << -1;
}

void TestPlayback::frameIndexAt()
{
    QFETCH(Times, frameTimes);
    QFETCH(double, time);
    QFETCH(int, expected);

    // The direct lookup and the prepared index have to agree on every row.
    QCOMPARE(Playback::frameIndexAt(frameTimes, time), expected);
    QCOMPARE(FrameTimeIndex(frameTimes).frameAt(time), expected);
}

void TestPlayback::stepCostHardlyGrowsWithTheFrames()
{
    // A step with the frame each run shows, as the maps ask for it, at
    // 1,000 and at 1,000,000 frames; looking at every frame would make the
    // second a thousand times the first. The fastest of several rounds, so
    // that a busy machine does not decide.
    const auto stepNanoseconds = [](int frames) {
        Times times = steppedTimes(frames);
        // Times need not rise through a file.
        std::swap(times[1], times[2]);
        Playback playback;
        const int run = playback.addRun(times);
        constexpr int steps = 2000;
        qint64 fastest = std::numeric_limits<qint64>::max();
        qint64 shown = 0;
        for (int round = 0; round < 5; ++round) {
            // Seeking back to the middle makes each round repeat the same steps. It happens before
            // the clock starts, as does building the playback, so neither is measured.
            playback.seekStep(frames / 2);
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < steps; ++i) {
                playback.stepForward();
                shown += playback.shownFrame(run);
            }
            fastest = std::min(fastest, clock.nsecsElapsed());
        }
        // Read, so that the steps are not left out.
        if (shown < 0)
            qFatal("no frame shown");
        // The average over the fastest round: 4,000,000 ns for 2,000 steps would give 2,000 ns a
        // step.
        return double(fastest) / steps;
    };
    const double small = stepNanoseconds(1000);
    const double large = stepNanoseconds(1000000);
    // The bound is 3 (see the benchmark); this one holds on a loaded machine.
    QVERIFY2(large < 10 * small,
             qPrintable(QStringLiteral("%1 ns a step at 1,000,000 frames, %2 ns at 1,000")
                            .arg(large)
                            .arg(small)));
}

void TestPlayback::runsFollowTheClock()
{
    Playback playback;
    const int a = playback.addRun({0, 2, 4});
    const int b = playback.addRun({1, 2, 3});
    QCOMPARE(playback.times(), (Times{0, 1, 2, 3, 4}));

    // Per clock step, the frame each run shows; b shows its first frame
    // before it starts, a holds its frame between its times.
    const QList<QPair<int, int>> expected{{0, 0}, {0, 0}, {1, 1}, {1, 2}, {2, 2}};
    for (int step = 0; step < playback.stepCount(); ++step) {
        playback.seekStep(step);
        QCOMPARE(qMakePair(playback.shownFrame(a), playback.shownFrame(b)), expected.at(step));
    }
    // An id that belongs to no run gives -1, which cannot be confused with frame 0.
    QCOMPARE(playback.shownFrame(b + 1), -1);
}

void TestPlayback::playsToTheEndAndFinishes()
{
    Playback playback;
    playback.addRun(steppedTimes(5));
    // This rate gives a tick every 2 ms, so the whole run is over quickly.
    playback.setRate(400);
    QSignalSpy changed(&playback, &Playback::timeChanged);
    QSignalSpy playing(&playback, &Playback::playingChanged);
    QSignalSpy finished(&playback, &Playback::finished);

    playback.play();
    QVERIFY(playback.isPlaying());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, PlayTimeout);

    // Step 0 was on screen before play(), so it is not announced.
    QCOMPARE(announcedSteps(changed, playback), (QList<int>{1, 2, 3, 4}));
    QVERIFY(!playback.isPlaying());
    QCOMPARE(playing.count(), 2);
    QCOMPARE(playing.at(0).first().toBool(), true);
    QCOMPARE(playing.at(1).first().toBool(), false);
    // It stays stopped on the last step.
    QTest::qWait(50);
    // The 50 ms wait would have room for many ticks of 2 ms, so a timer left running would show up
    // in these counts.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(playback.currentStep(), 4);
}

void TestPlayback::playingFromTheLastStepStartsAgain()
{
    Playback playback;
    playback.addRun(steppedTimes(3));
    playback.setRate(400);
    playback.last();
    QSignalSpy changed(&playback, &Playback::timeChanged);
    QSignalSpy finished(&playback, &Playback::finished);

    playback.play();
    // The first step is on screen at once.
    QCOMPARE(announcedSteps(changed, playback), QList<int>{0});
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, PlayTimeout);
    // The spy still holds the 0 sent by play() itself; the timer added 1 and 2.
    QCOMPARE(announcedSteps(changed, playback), (QList<int>{0, 1, 2}));
}

void TestPlayback::loopWrapsWithoutFinishing()
{
    Playback playback;
    playback.addRun(steppedTimes(3));
    playback.setRate(400);
    playback.setLoop(true);
    QVERIFY(playback.isLooping());
    playback.last();
    QSignalSpy changed(&playback, &Playback::timeChanged);
    QSignalSpy finished(&playback, &Playback::finished);

    playback.play();
    // More ticks may arrive before pause() takes effect, so the wait asks for at least five and
    // the comparison below takes just the first five.
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 5, PlayTimeout);
    playback.pause();

    // Starting on the last step begins again at 0, and the wrap from 2 to 0 comes without a
    // finished signal.
    QCOMPARE(announcedSteps(changed, playback).mid(0, 5), (QList<int>{0, 1, 2, 0, 1}));
    QCOMPARE(finished.count(), 0);
    QVERIFY(!playback.isPlaying());

    // Looping switched off while playing: the next end finishes.
    playback.setLoop(false);
    // The pause may have left the clock on any step; from step 0 the end is two ticks away.
    playback.seekStep(0);
    playback.play();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, PlayTimeout);
    QCOMPARE(playback.currentStep(), 2);
}

void TestPlayback::stepOnAnEmptyClockDoesNothing_data()
{
    QTest::addColumn<bool>("looping");
    QTest::newRow("once") << false;
    QTest::newRow("looping") << true;
}

void TestPlayback::stepOnAnEmptyClockDoesNothing()
{
    QFETCH(bool, looping);
    Playback playback;
    playback.setLoop(looping);
    QSignalSpy changed(&playback, &Playback::timeChanged);
    QSignalSpy finished(&playback, &Playback::finished);

    // The step is made by hand because play() leaves an empty clock stopped. With looping there is
    // no step 0 to wrap to, and without it there is no end to report.
    playback.playStep();

    QCOMPARE(playback.currentStep(), -1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(finished.count(), 0);
}

void TestPlayback::seekWhilePlayingGoesOn()
{
    Playback playback;
    playback.addRun(steppedTimes(20));
    playback.setRate(1);
    playback.play();
    QSignalSpy playing(&playback, &Playback::playingChanged);

    // The time 5.0 is step 10 and the next call goes to step 3. Unlike the single steps, seeking
    // leaves playing on and sends no playingChanged.
    playback.seek(5.0);
    playback.seekStep(3);

    QVERIFY(playback.isPlaying());
    QCOMPARE(playing.count(), 0);
    QCOMPARE(playback.currentStep(), 3);
}

void TestPlayback::togglePlaying()
{
    Playback playback;
    playback.addRun(steppedTimes(4));
    playback.setRate(1);
    QSignalSpy playing(&playback, &Playback::playingChanged);

    playback.togglePlaying();
    // Already playing, so this changes nothing, like the pause() after the second toggle.
    playback.play();
    QVERIFY(playback.isPlaying());
    playback.togglePlaying();
    playback.pause();
    QVERIFY(!playback.isPlaying());

    // Playing twice or pausing twice is announced once.
    QCOMPARE(playing.count(), 2);
    QCOMPARE(playing.at(0).first().toBool(), true);
    QCOMPARE(playing.at(1).first().toBool(), false);
}

void TestPlayback::rate_data()
{
    QTest::addColumn<int>("framesPerSecond");
    QTest::addColumn<int>("expectedInterval");

    // From 4 frames per second, as a frame-rate box would send.
    QTest::newRow("one") << 1 << 1000;
    QTest::newRow("ordinary") << 25 << 40;
    // The interval is 1000 divided by the rate, cut to whole milliseconds: 333.3 becomes 333 and,
    // in the next row, 2.5 becomes 2. It does not go below 1, even for 5000 frames per second.
    QTest::newRow("not a divisor of 1000") << 3 << 333;
    QTest::newRow("fastest of the box") << 400 << 2;
    QTest::newRow("timer limit") << 1000 << 1;
    QTest::newRow("beyond the timer") << 5000 << 1;
    QTest::newRow("zero refused") << 0 << 250;
    QTest::newRow("negative refused") << -10 << 250;
}

void TestPlayback::rate()
{
    QFETCH(int, framesPerSecond);
    QFETCH(int, expectedInterval);

    Playback playback;
    QCOMPARE(playback.stepInterval(), 500);
    // Sets an interval of 250 that differs from the initial 500, so a refused rate is seen to keep
    // the previous one and not to fall back to the initial one.
    playback.setRate(4);

    playback.setRate(framesPerSecond);

    QCOMPARE(playback.stepInterval(), expectedInterval);
    // rate() tells the speed the timer really has, not the one asked for: 400 gives 2 ms and so
    // reads 500.
    QCOMPARE(playback.rate(), 1000.0 / expectedInterval);
}

void TestPlayback::rateGovernsARunningTimer()
{
    Playback playback;
    playback.addRun(steppedTimes(20));
    playback.setRate(1);
    QSignalSpy changed(&playback, &Playback::timeChanged);
    QSignalSpy finished(&playback, &Playback::finished);

    playback.play();
    // Well short of the first tick, which is due after 1000 ms.
    QTest::qWait(300);
    QCOMPARE(changed.count(), 0);

    // At one frame per second the end would be 19 seconds away.
    playback.setRate(400);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    // Twenty steps, less the first one, which was on screen from the start.
    QCOMPARE(changed.count(), 19);
}

void TestPlayback::sameRateKeepsTheBeat()
{
    Playback playback;
    playback.addRun(steppedTimes(20));
    playback.setRate(10);
    QSignalSpy changed(&playback, &Playback::timeChanged);

    // A frame-rate box kept in step sends the same rate again and again;
    // restarting the timer each time would never let a step come.
    playback.play();
    QElapsedTimer elapsed;
    elapsed.start();
    // A tick is due after 100 ms and the rate is sent again about every 20 ms. The time limit
    // turns a tick that never comes into a failure instead of an endless loop.
    while (changed.isEmpty() && elapsed.elapsed() < PlayTimeout) {
        playback.setRate(10);
        QTest::qWait(20);
    }
    QVERIFY(!changed.isEmpty());
}

void TestPlayback::runsComeAndGoKeepingTheTime_data()
{
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<double>("seekTo");
    // A run to add, or the index of a run in runs to remove.
    QTest::addColumn<Times>("added");
    QTest::addColumn<int>("removed");
    QTest::addColumn<double>("expectedTime");
    QTest::addColumn<int>("expectedStep");
    QTest::addColumn<bool>("timesChange");
    QTest::addColumn<bool>("timeAnnounced");

    // The merged clock is {0, 0.5, 1, 1.5, 2, 2.5, 3}, so time 2 moves from step 2 to step 4. The
    // time is the same, but the new step number has to be announced.
    QTest::newRow("added run shifts the step")
        << Runs{{0, 1, 2, 3}} << 2.0 << Times{0.5, 1.5, 2.5} << -1 << 2.0 << 4 << true << true;
    QTest::newRow("added run after the time")
        << Runs{{0, 1, 2}} << 1.0 << Times{5, 6} << -1 << 1.0 << 1 << true << false;
    // Both times are on the clock already, so not even timesChanged is sent.
    QTest::newRow("added run with the same times")
        << Runs{{0, 1, 2}} << 1.0 << Times{2, 1} << -1 << 1.0 << 1 << false << false;
    // Without {1, 3} the time 3 is gone; the clock falls back to the last time not after it, 2 at
    // step 1 of {0, 2, 4}.
    QTest::newRow("removed run held the time")
        << Runs{{0, 2, 4}, {1, 3}} << 3.0 << Times{} << 1 << 2.0 << 1 << true << true;
    QTest::newRow("removed run held an earlier time")
        << Runs{{0, 2, 4}, {1, 3}} << 4.0 << Times{} << 1 << 4.0 << 2 << true << true;
    // No time at or before 0 is left, so the clock goes to 5. The step number stays 0, but the
    // time has changed and is announced.
    QTest::newRow("removed run led: the first of the rest")
        << Runs{{5, 6}, {0, 1}} << 0.0 << Times{} << 1 << 5.0 << 0 << true << true;
    QTest::newRow("removed run after the time")
        << Runs{{0, 1}, {7, 8}} << 1.0 << Times{} << 1 << 1.0 << 1 << true << false;
    // The seek on the empty clock leaves no trace: the new run starts at its smallest time, 2.
    QTest::newRow("first run to a clock")
        << Runs{} << 0.0 << Times{3, 2} << -1 << 2.0 << 0 << true << true;
}

void TestPlayback::runsComeAndGoKeepingTheTime()
{
    QFETCH(Runs, runs);
    QFETCH(double, seekTo);
    QFETCH(Times, added);
    QFETCH(int, removed);
    QFETCH(double, expectedTime);
    QFETCH(int, expectedStep);
    QFETCH(bool, timesChange);
    QFETCH(bool, timeAnnounced);

    Playback playback;
    // The rows name runs by position, so the ids handed out are kept in the same order to find the
    // run to remove.
    QList<int> ids;
    for (const Times &run : runs)
        ids << playback.addRun(run);
    playback.seek(seekTo);
    QSignalSpy timesChanged(&playback, &Playback::timesChanged);
    QSignalSpy changed(&playback, &Playback::timeChanged);

    if (removed >= 0)
        QVERIFY(playback.removeRun(ids.at(removed)));
    else
        playback.addRun(added);

    QCOMPARE(playback.currentTime(), expectedTime);
    QCOMPARE(playback.currentStep(), expectedStep);
    QCOMPARE(timesChanged.count(), timesChange ? 1 : 0);
    const QList<int> expected = timeAnnounced ? QList<int>{expectedStep} : QList<int>{};
    QCOMPARE(announcedSteps(changed, playback), expected);
}

void TestPlayback::runsChangeWhilePlaying()
{
    Playback playback;
    const int a = playback.addRun(steppedTimes(10));
    const int b = playback.addRun({100});
    playback.setRate(1);
    // Step 4 of the clock. The longer run and the removal of the one at 100 both change times
    // behind it, so step and time stay and nothing is announced.
    playback.seek(2.0);
    playback.play();
    QSignalSpy changed(&playback, &Playback::timeChanged);
    QSignalSpy playing(&playback, &Playback::playingChanged);

    // A run that grows while loading keeps the time and the playing.
    QVERIFY(playback.updateRun(a, steppedTimes(30)));
    QVERIFY(playback.removeRun(b));
    QVERIFY(playback.isPlaying());
    QCOMPARE(playback.currentTime(), 2.0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(playback.stepCount(), 30);

    // Removing the last run empties the clock: playing stops, and step -1 is announced with a time
    // that is not a number.
    QVERIFY(playback.removeRun(a));
    QVERIFY(!playback.removeRun(a));
    QVERIFY(!playback.isPlaying());
    QCOMPARE(playing.count(), 1);
    QCOMPARE(announcedSteps(changed, playback), QList<int>{-1});
    QVERIFY(std::isnan(playback.currentTime()));
    QVERIFY(playback.runIds().isEmpty());

    // Ids are not reused: a new run never answers for a closed one.
    const int c = playback.addRun({1});
    QVERIFY(c != a && c != b);
    QCOMPARE(playback.shownFrame(a), -1);
}

void TestPlayback::emptyClockIsSafe()
{
    Playback playback;
    // The run exists but has no finite time, so the clock has no steps and every call below has to
    // leave it unchanged and silent.
    const int unplaceable = playback.addRun({NaN, Inf});
    QSignalSpy changed(&playback, &Playback::timeChanged);
    QSignalSpy playing(&playback, &Playback::playingChanged);
    QSignalSpy finished(&playback, &Playback::finished);

    playback.play();
    playback.togglePlaying();
    playback.stepForward();
    playback.stepBack();
    playback.first();
    playback.last();
    playback.seek(1.0);
    playback.seekStep(3);
    playback.setLoop(true);
    playback.play();
    playback.pause();
    // At 2 ms a tick, a timer started by mistake would fire during the wait.
    playback.setRate(400);
    QTest::qWait(20);

    QVERIFY(!playback.isPlaying());
    QCOMPARE(playback.stepCount(), 0);
    QCOMPARE(playback.currentStep(), -1);
    QVERIFY(std::isnan(playback.currentTime()));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(playing.count(), 0);
    QCOMPARE(finished.count(), 0);
    // The run's frames have no place on the clock, yet the map shows one.
    QCOMPARE(playback.shownFrame(unplaceable), 0);
    // Unknown ids are refused with false; an update does not create a run.
    QVERIFY(!playback.updateRun(unplaceable + 1, {1}));
    QVERIFY(!playback.removeRun(unplaceable + 1));
}

// The clock needs an event loop for its timer but no windows, so the test runs without a display.
QTEST_GUILESS_MAIN(TestPlayback)
#include "test_playback.moc"
