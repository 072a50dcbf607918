#ifndef RECORDINGFOLLOWER_H
#define RECORDINGFOLLOWER_H

#include "contentproblem.h"
#include "frameaggregates.h"
#include "framelog.h"
#include "loadproblem.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class MappingRawData;
class QFile;
class QFileSystemWatcher;
class QThread;

// Reads a recording on a worker thread while the thread that asked shows it:
// a file still being written (Follow), whose end is only the end of what was
// written so far, or a large file shown while it loads (Load). Each frame is
// published once it is complete; the model, once its area has been read, is
// handed over and the published frames are added to it by adopt(), on the
// model's thread. Waiting for more bytes costs nothing: the reader sleeps
// until the file changes or a quarter of a second has passed. A named pipe
// is read until its writer closes it, and a cancel stops the reader at once
// even while no writer writes.
//
// The follower must go before the model it handed over: the worker places
// the frames' agents in the model's memory.
class RecordingFollower : public QObject
{
    Q_OBJECT

public:
    enum class Mode
    {
        // The end of the file is only the end of what was written so far.
        Follow,
        // The end of the file is its end.
        Load,
    };
    enum class State
    {
        Reading,
        // The root element closed and the file passed the checks of a whole file.
        Complete,
        // A structural problem stopped the reading (see problem()).
        Failed,
        Cancelled,
        // The file was cut, written anew or replaced by another of its name.
        Rewritten,
        Deleted,
    };

    RecordingFollower(const QString &fileName, Mode mode, QObject *parent = nullptr);
    ~RecordingFollower() override;

    // For a file whose bytes are sound but whose root element has not
    // closed, as while it is being written: how many frames it holds
    // complete. -1 for any other file. Reads on the calling thread.
    static qsizetype unclosedFrameCount(const QString &fileName);

    void start();
    const QString &fileName() const { return file; }
    Mode mode() const { return readMode; }
    State state() const { return currentState.load(std::memory_order_acquire); }
    bool isReading() const { return state() == State::Reading; }

    // The model, once its area has been read (modelReady()); null before and
    // after it was taken. The caller owns it.
    std::unique_ptr<MappingRawData> takeModel();
    // Adds the frames published since the last call to the model handed over;
    // returns how many. Call it on the model's thread.
    int adopt();
    // Frames complete so far, in the model or still to adopt.
    qsizetype framesRead() const { return frames.count(); }
    qint64 bytesRead() const { return position.load(std::memory_order_relaxed); }
    qint64 fileSize() const { return size.load(std::memory_order_relaxed); }

    // Once the reading has ended: what stopped it, and the builder's content
    // problems.
    const std::optional<LoadProblem> &problem() const { return loadProblem; }
    const QList<ContentProblem> &contentProblems() const { return problems; }
    // Once complete, cancelled or deleted: the counts of every frame read,
    // worked out by the reader; empty before, and after they were taken.
    std::optional<FrameAggregates> takeAggregates() { return std::exchange(counted, {}); }

signals:
    // The area has been read: takeModel() gives the model.
    void modelReady();
    // New frames are ready to adopt; one signal for any number of them.
    void framesPublished();
    // The reading has ended; state() says how.
    void ended();

public slots:
    // The file changed: reads on at once instead of at the next poll.
    void poke();
    // Stops reading; what was read stays.
    void cancel();

private:
    void run();
    // Sleeps until poked, stopped or the poll interval has passed.
    void waitForChange();
    // Sleeps until the pipe has bytes or an end to read; false when stopped.
    bool waitForBytes(int handle);
    void finishWith(State state);
    // The counts of every frame read, for takeAggregates().
    void countFrames();
    void publishFrames();
    // The bytes before offset are still the tail read there.
    static bool stillReads(QFile &input, qint64 offset, const QByteArray &tail);

    QString file;
    Mode readMode;
    QThread *worker = nullptr;
    QThread *ownerThread = nullptr;
    QFileSystemWatcher *watcher = nullptr;
    FrameLog frames;
    qsizetype adopted = 0;
    // The worker's count of frames it has told about.
    qsizetype signalled = 0;
    std::atomic<MappingRawData *> published{nullptr};
    MappingRawData *handedOver = nullptr;
    bool modelTaken = false;
    std::atomic<State> currentState{State::Reading};
    std::atomic<qint64> position{0};
    std::atomic<qint64> size{0};
    std::atomic_bool stopRequested{false};
    // Set when the frames read go with the follower: nothing is counted.
    std::atomic_bool discarding{false};
    std::atomic_bool framesSignalPending{false};
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool poked = false;
    // Written to wake a reader waiting on a pipe.
    const int wakeHandle;
    // Written by the worker before it ends, read once ended.
    std::optional<LoadProblem> loadProblem;
    QList<ContentProblem> problems;
    std::optional<FrameAggregates> counted;
};

#endif
