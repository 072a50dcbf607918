// A large recording shown while it loads, and a recording followed while a
// writer appends to it: the first frame on screen against the whole load,
// the GUI thread's longest stall during a progressive load, the whole load
// with and without progressive display, and the follow latency from a
// frame flushed by a writer to that frame on screen.
//
// live_bench [FRAMES]   (default 9000 frames of 100 agents, about 200 MB)
// live_bench --huge     (45000 such frames, about 1 GB)
#include "orvellemainwindow.h"
#include "recordingsession.h"
#include "spacialandtemporalmapwidget.h"
#include "windowbenchrecordings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

struct Load
{
    double firstFrameSeconds = 0;
    double wholeSeconds = 0;
    double longestGapMs = 0;
};

// Each figure's median over the loads, taken on its own.
Load medianLoad(const QList<Load> &loads)
{
    const auto median = [&loads](double Load::*figure) {
        QList<double> values;
        for (const Load &load : loads)
            values << load.*figure;
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    };
    return {median(&Load::firstFrameSeconds), median(&Load::wholeSeconds),
            median(&Load::longestGapMs)};
}

// Opens a recording and turns the event loop until it has loaded, noting
// when its run first stood on screen and the longest gap between two turns.
Load openAndWatch(OrvelleMainWindow &window, const QString &path)
{
    Load load;
    QElapsedTimer whole, gap;
    qint64 longest = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = qMax(longest, gap.nsecsElapsed());
        gap.restart();
    });
    whole.start();
    gap.start();
    turns.start();
    window.openRecording(path);
    while (window.isLoading()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const bool shown =
            !window.getSessions().isEmpty() && window.getSessions().first()->fileName() == path;
        if (shown && load.firstFrameSeconds == 0)
            load.firstFrameSeconds = whole.nsecsElapsed() / 1e9;
    }
    load.wholeSeconds = whole.nsecsElapsed() / 1e9;
    if (load.firstFrameSeconds == 0)
        load.firstFrameSeconds = load.wholeSeconds;
    longest = qMax(longest, gap.nsecsElapsed());
    load.longestGapMs = longest / 1e6;
    return load;
}

QByteArray frameText(int time)
{
    QByteArray xml = "<f t=\"" + QByteArray::number(time) + "\">";
    for (int i = 0; i < 100; ++i)
        xml += "<a n=\"a" + QByteArray::number(i) + "\" c=\"" + QByteArray::number(i) +
               " 5\"><el><e n=\"happy\" i=\"0.5\"/></el></a>";
    return xml + "</f>\n";
}

// Milliseconds from each of appends frames written and flushed, one every
// 100 ms, to the window holding it; the median.
double followLatencyMs(const QString &path, int appends)
{
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        file.write("<orvelle version=\"1.0\"><geographic_bonduaries><type>2d_carthesian</type>"
                   "<lower_left><x>0</x><y>0</y></lower_left><upper_right><x>100</x><y>100</y>"
                   "</upper_right></geographic_bonduaries><frame_set time_units=\"seg\">" +
                   frameText(0));
    }
    OrvelleMainWindow window;
    window.followRecording(path);
    window.show();
    QElapsedTimer clock;
    clock.start();
    const auto frames = [&] {
        const auto sessions = window.getSessions();
        return sessions.isEmpty() ? 0 : sessions.first()->map()->getFrameCount();
    };
    while (frames() < 1 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::vector<double> latencies;
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return -1;
    for (int i = 1; i <= appends; ++i) {
        QElapsedTimer since;
        file.write(frameText(i));
        file.flush();
        since.start();
        while (frames() < i + 1 && since.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        latencies.push_back(since.nsecsElapsed() / 1e6);
        QThread::msleep(100);
    }
    std::sort(latencies.begin(), latencies.end());
    return latencies.at(latencies.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray argument = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const int frames =
        argument == "--huge" ? 45000 : (argument.isEmpty() ? 9000 : argument.toInt());

    const WindowBenchRecordings recordings(frames);
    if (!recordings.isValid())
        return 1;
    const QString small = recordings.small();
    const QString large = recordings.large();
    const double megabytes = recordings.largeMegabytes();

    OrvelleMainWindow window(small);
    window.show();
    // The same file whole and shown while it loads, taking turns three
    // times: a single pair varies by a quarter on a shared machine.
    QList<Load> wholeLoads, progressiveLoads;
    for (int turn = 0; turn < 3; ++turn) {
        for (const bool shownWhileLoading : {turn % 2 == 1, turn % 2 == 0}) {
            OrvelleMainWindow::setProgressiveThreshold(shownWhileLoading ? 0 : qint64(1) << 50);
            (shownWhileLoading ? progressiveLoads : wholeLoads) << openAndWatch(window, large);
            openAndWatch(window, small);
        }
    }
    const Load whole = medianLoad(wholeLoads);
    const Load progressive = medianLoad(progressiveLoads);
    // The stall counts at its worst, not its median.
    double longestStall = 0;
    for (const Load &load : std::as_const(progressiveLoads))
        longestStall = std::max(longestStall, load.longestGapMs);

    std::printf(
        "| First frame of a %.1f MB recording on screen | %.3f s | %.3f x its whole "
        "load of %.2f s (at most 0.05 x); medians of 3, the two kinds of load taking turns |\n",
        megabytes, progressive.firstFrameSeconds,
        progressive.firstFrameSeconds / whole.wholeSeconds, whole.wholeSeconds);
    // While the whole load runs the GUI thread only waits: its longest gap
    // then is what a busy machine alone costs.
    std::printf("| GUI-thread stall during a progressive %.1f MB load | %.1f ms | longest gap "
                "between two event-loop turns, the worst of 3 loads (at most 50 ms); %.1f ms "
                "(median) while it only waited for the whole load |\n",
                megabytes, longestStall, whole.longestGapMs);
    std::printf("| Whole load with progressive display | %.2f s | %.2f x the load without it "
                "(at most 1.1 x) |\n",
                progressive.wholeSeconds, progressive.wholeSeconds / whole.wholeSeconds);
    const double latency = followLatencyMs(recordings.path(QStringLiteral("live.xml")), 100);
    std::printf("| Follow latency | %.0f ms | median over 100 frames of 100 agents, from the "
                "writer's flush to the frame in the window (at most 500 ms) |\n",
                latency);
    return 0;
}
