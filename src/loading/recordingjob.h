#ifndef RECORDINGJOB_H
#define RECORDINGJOB_H

#include "contentproblem.h"
#include "frameaggregates.h"
#include "framelog.h"
#include "loadproblem.h"
#include "loadresult.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class MappingRawData;
class QFile;
class QFileSystemWatcher;
class QThread;

// One opening of a recording, read on a worker thread of its own while the
// thread that asked stays free. Three kinds share one course:
//   Whole        read to the end, then handed over at once (takeResult());
//   Progressive  a large file shown from its first frame while it loads;
//   Follow       a file still being written, whose end is only the end of
//                what was written so far; it is waited for if not there yet.
//
//   WaitingForFile -> Reading -> FirstFrame -> Growing -> Complete
//                        |            |           |   \-> Rewritten, Deleted
//                        +------------+-----------+-----> Failed, Cancelled
//
// A job read in pieces (Progressive, Follow, and any named pipe) publishes
// each frame once it is complete; the model, once its first frame is there,
// is handed over (takeModel(), FirstFrame -> Growing) and the published
// frames are added to it by adopt(), on the model's thread. A structural
// problem after the first frames keeps them: the model and the frames read
// stay valid, and the job ends Failed. A cancel stops the worker within a
// fraction of a second whatever it waits for: a file to appear, a writer
// of a pipe, or more bytes.
//
// The job must go before the model it handed over: the worker places the
// frames' agents in the model's memory.
class RecordingJob : public QObject
{
    Q_OBJECT

public:
    enum class Kind
    {
        Whole,
        Progressive,
        Follow,
    };
    enum class State
    {
        // A followed file that does not exist yet.
        WaitingForFile,
        Reading,
        // The model holds its first frame and waits to be taken.
        FirstFrame,
        // The model was taken; frames go on joining it.
        Growing,
        // The root element closed and the file passed the checks of a whole file.
        Complete,
        // A structural problem stopped the reading (see problem()).
        Failed,
        Cancelled,
        // A followed file was cut, written anew or replaced by another of its name.
        Rewritten,
        Deleted,
    };

    RecordingJob(const QString &fileName, Kind kind, QObject *parent = nullptr);
    // Cancels a running job and waits for its worker, which never takes long.
    ~RecordingJob() override;

    // For a file whose bytes are sound but whose root element has not
    // closed, as while it is being written: how many frames it holds
    // complete. -1 for any other file. Reads on the calling thread.
    static qsizetype unclosedFrameCount(const QString &fileName);
    // A whole load on the calling thread, its model handed to modelThread;
    // report is told the percent done, and returning false cancels.
    static LoadResult readWhole(const QString &fileName, QThread *modelThread,
                                const std::function<bool(int)> &report);
    // Whether the file is a named pipe: it is read once, in pieces.
    static bool isPipe(const QString &fileName);

    void start();
    const QString &fileName() const { return file; }
    Kind kind() const { return jobKind; }
    State state() const { return currentState.load(std::memory_order_acquire); }
    // Not ended yet (waiting, reading, or growing).
    bool isReading() const;
    // Ended in one of the last five states.
    static bool isEnd(State state);

    // A whole job, once ended: what it came to. Call it once.
    LoadResult takeResult();

    // The model, once its first frame is there (state FirstFrame); null
    // before and after it was taken. The caller owns it.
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
    void stateChanged(RecordingJob::State state);
    // Percent of a whole load's file dealt with, 0 to 100; only when it changes.
    void progressChanged(int percent);
    // The area has been read.
    void modelReady();
    // New frames are ready to adopt; one signal for any number of them.
    void framesPublished();
    // The job has ended; state() says how.
    void ended();

public slots:
    // The file changed: reads on at once instead of at the next poll.
    void poke();
    // Stops the job; in pieces, what was read stays.
    void cancel();

private:
    void run();
    // readWhole once the memory check has passed; may throw std::bad_alloc.
    static LoadResult buildWhole(const QString &fileName, QThread *modelThread,
                                 const std::function<bool(int)> &report);
    void readWholeHere();
    void readPieces();
    // Until the followed file exists; false when stopped first.
    bool waitForFile();
    // Sleeps until poked, stopped or the poll interval has passed.
    void waitForChange();
    // Sleeps until the pipe has bytes or an end to read; false when stopped.
    bool waitForBytes(int handle);
    void enter(State state);
    void finishWith(State state);
    // The counts of every frame read, for takeAggregates().
    void countFrames();
    void publishModel(MappingRawData *model);
    void publishFrames();
    // A whole job read in pieces: its model with every frame, as a result.
    LoadResult resultOfPieces();
    // The bytes before offset are still the tail read there.
    static bool stillReads(QFile &input, qint64 offset, const QByteArray &tail);

    QString file;
    Kind jobKind;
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
    std::atomic_int lastPercent{-1};
    std::atomic_bool stopRequested{false};
    // Set when the frames read go with the job: nothing is counted.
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
    LoadResult whole;
    bool readInPieces = false;
};

#endif
