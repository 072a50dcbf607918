/*
 * Keeps paths and process ids in fixed global tables that a signal handler can read. Normal code
 * claims and frees slots by atomic exchanges on a file's state or a process's pid; after
 * install(), the handler goes through both tables and then lets the signal end the program. An
 * entry that is not removed keeps its slot and is still acted on.
 */
#include "interruptcleanup.h"

#include <QFile>

#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int fileSlots = 64;
constexpr int pathLength = 4096;
constexpr int processSlots = 64;

// A slot is free, being filled, or ready for the handler to use.
enum : int
{
    Free,
    Filling,
    Ready
};

struct FileSlot
{
    std::atomic<int> state{Free};
    char path[pathLength];
};

struct ProcessSlot
{
    std::atomic<pid_t> pid{0};
    std::atomic<int> signal{SIGKILL};
};

FileSlot files[fileSlots];
ProcessSlot processes[processSlots];

void onInterrupt(int signal)
{
    for (ProcessSlot &process : processes) {
        const pid_t pid = process.pid.load();
        // Zero marks a free slot, and kill() with zero or a negative number would reach beyond a
        // single process.
        if (pid > 0)
            kill(pid, process.signal.load());
    }
    for (FileSlot &slot : files) {
        if (slot.state.load() == Ready)
            unlink(slot.path);
    }
    // The signal is blocked while its handler runs, so raise() leaves it pending; it takes its
    // default action once the handler returns.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

} // namespace

void InterruptCleanup::install()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Both signals are held back during the handler, so that one cannot interrupt the cleanup
    // begun by the other.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void InterruptCleanup::addFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // The ending zero byte needs room too, so the longest path kept is 4095 bytes.
    if (name.size() >= pathLength)
        return;
    for (FileSlot &slot : files) {
        // A failed exchange overwrites expected, so it is set afresh for each slot.
        int expected = Free;
        if (!slot.state.compare_exchange_strong(expected, Filling))
            continue;
        std::memcpy(slot.path, name.constData(), size_t(name.size()) + 1);
        // Comes after the copy: the handler skips a slot that is still Filling and so does not
        // unlink half a path.
        slot.state.store(Ready);
        return;
    }
}

void InterruptCleanup::removeFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    for (FileSlot &slot : files) {
        int expected = Ready;
        if (slot.state.load() == Ready && std::strcmp(slot.path, name.constData()) == 0 &&
            slot.state.compare_exchange_strong(expected, Free))
            return;
    }
}

void InterruptCleanup::addProcess(qint64 pid, bool letItCleanUp)
{
    for (ProcessSlot &process : processes) {
        pid_t expected = 0;
        if (process.pid.load() != 0)
            continue;
        // Stored before the pid, so that a handler running in between does not find the new pid
        // with an earlier process's signal.
        process.signal.store(letItCleanUp ? SIGTERM : SIGKILL);
        if (process.pid.compare_exchange_strong(expected, pid_t(pid)))
            return;
    }
}

void InterruptCleanup::removeProcess(qint64 pid)
{
    for (ProcessSlot &process : processes) {
        pid_t expected = pid_t(pid);
        if (process.pid.compare_exchange_strong(expected, 0))
            return;
    }
}
