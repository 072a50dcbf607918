// How the window answers while a large recording loads: the longest gap
// between two turns of the GUI thread's event loop during the load, and the
// resident memory before a recording is replaced, with the large one and
// after going back to the small one.
//
// loadstall_bench [FRAMES]   (default 9000 frames of 100 agents, about 200 MB)
#include "orvellemainwindow.h"
#include "windowbenchrecordings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <malloc.h>

namespace {

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Processor time of the calling thread, in ns: unlike the wall clock, it
// does not grow while the scheduler runs other processes.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Watch
{
    double longestGapMs = 0; // wall clock between two turns
    double longestCpuMs = 0; // the GUI thread's own work between two turns
    double showingMs = 0;    // the turn that puts the recording on screen
    double seconds = 0;
};

// Opens a recording in the window and watches the event loop's turns until
// the recording is on screen.
Watch openAndWatch(OrvelleMainWindow &window, const QString &path)
{
    Watch watch;
    QElapsedTimer clock, whole;
    qint64 longest = 0;
    qint64 longestCpu = 0;
    qint64 cpu = threadCpuNs();
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = qMax(longest, clock.nsecsElapsed());
        clock.restart();
        const qint64 now = threadCpuNs();
        longestCpu = qMax(longestCpu, now - cpu);
        cpu = now;
    });
    whole.start();
    clock.start();
    turns.start();
    window.openRecording(path);
    QElapsedTimer turn;
    qint64 lastTurn = 0;
    while (window.isLoading()) {
        turn.start();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        lastTurn = turn.nsecsElapsed();
    }
    // The turn that put the new recording on screen counts too.
    longest = qMax(longest, clock.nsecsElapsed());
    longestCpu = qMax(longestCpu, threadCpuNs() - cpu);
    watch.longestGapMs = longest / 1e6;
    watch.longestCpuMs = longestCpu / 1e6;
    watch.showingMs = lastTurn / 1e6;
    watch.seconds = whole.elapsed() / 1000.0;
    return watch;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int frames = argc > 1 ? QByteArray(argv[1]).toInt() : 9000;

    const WindowBenchRecordings recordings(frames);
    if (!recordings.isValid())
        return 1;
    const QString small = recordings.small();
    const QString large = recordings.large();
    const double megabytes = recordings.largeMegabytes();

    OrvelleMainWindow window(small);
    window.show();
    malloc_trim(0);
    const qint64 before = residentKb();
    const Watch watch = openAndWatch(window, large);
    const qint64 withLarge = residentKb();
    openAndWatch(window, small);
    malloc_trim(0);
    const qint64 after = residentKb();

    std::printf("| GUI-thread stall during a %.1f MB load | %.1f ms | longest gap between two "
                "event-loop turns (wall clock); longest GUI-thread work between two turns %.1f "
                "ms; putting the recording on screen %.1f ms; load %.2f s in the window |\n",
                megabytes, watch.longestGapMs, watch.longestCpuMs, watch.showingMs, watch.seconds);
    std::printf("| Memory around replacing a %.1f MB recording | %.1f -> %.1f -> %.1f MB | "
                "RSS with the small recording, with the large one, back to the small one |\n",
                megabytes, before / 1024.0, withLarge / 1024.0, after / 1024.0);
    return 0;
}
