#include "recordingjob.h"

#include "frame.h"
#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "memorybudget.h"
#include "xmlhandler.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdint>
#include <new>
#include <vector>

namespace {

constexpr auto pollInterval = std::chrono::milliseconds(250);
constexpr int bufferSize = 1 << 16;
constexpr qsizetype tailSize = 64;

struct Identity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

Identity identityOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, status.st_dev, status.st_ino};
}

Identity identityOf(int handle, qint64 *length)
{
    struct stat status = {};
    if (::fstat(handle, &status) != 0)
        return {};
    *length = qint64(status.st_size);
    return {true, status.st_dev, status.st_ino};
}

// What is there now, up to size bytes: unlike a QFile, which waits on a pipe
// until the whole size has come.
qint64 readSome(int handle, char *buffer, qint64 size)
{
    for (;;) {
        const ssize_t read = ::read(handle, buffer, size_t(size));
        if (read >= 0 || errno != EINTR)
            return qint64(read);
    }
}

LoadProblem noFrameProblem()
{
    return LoadProblem{QCoreApplication::translate("RecordingLoader",
                                                   "The element frame_set holds no frame: there "
                                                   "is nothing to show."),
                       0, 0};
}

bool hasBytes(int handle)
{
    pollfd watched = {handle, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0;
}

} // namespace

qsizetype RecordingJob::unclosedFrameCount(const QString &fileName)
{
    // Counts the frames without building them.
    class FrameCounter : public AbstractMappingDataBuilder
    {
    public:
        void endFrame() override { ++frames; }
        qsizetype frames = 0;
    };
    QFile input(fileName);
    if (!input.open(QIODevice::ReadOnly))
        return -1;
    FrameCounter counter;
    XMLHandler reader(fileName);
    reader.begin(&counter);
    std::vector<char> buffer(bufferSize);
    for (;;) {
        const qint64 read = input.read(buffer.data(), bufferSize);
        if (read < 0 || (read > 0 && !reader.feed(buffer.data(), int(read))))
            return -1;
        if (read == 0)
            return reader.isClosed() ? -1 : counter.frames;
    }
}

LoadResult RecordingJob::readWhole(const QString &fileName, QThread *modelThread,
                                   const std::function<bool(int)> &report)
{
    LoadResult outcome;
    outcome.fileName = fileName;
    if (std::optional<LoadProblem> refused = MemoryBudget::check(fileName)) {
        outcome.problem = std::move(refused);
        return outcome;
    }
    try {
        return buildWhole(fileName, modelThread, report);
    } catch (const std::bad_alloc &) {
        // What was built is gone with the builder by now.
        outcome.problem = MemoryBudget::ranOut(fileName);
        return outcome;
    }
}

LoadResult RecordingJob::buildWhole(const QString &fileName, QThread *modelThread,
                                    const std::function<bool(int)> &report)
{
    LoadResult outcome;
    outcome.fileName = fileName;

    MappingDataBuilder builder;
    // A relative background is looked for next to the recording first.
    builder.setRecordingFolder(QFileInfo(fileName).absolutePath());
    XMLHandler reader(fileName);
    reader.setProgressCallback([&report](qint64 done, qint64 total) {
        return report(total > 0 ? int(done * 100 / total) : 100);
    });
    reader.parse(&builder);

    // A cancel that comes after the last read still wins.
    if (reader.wasCancelled() || !report(100)) {
        // The builder frees the partial model with itself.
        outcome.cancelled = true;
        return outcome;
    }
    if (reader.hasProblem())
        outcome.problem = reader.getProblem();
    outcome.model.reset(builder.getMappingRawData());
    outcome.contentProblems = builder.getProblems();
    if (outcome.model && outcome.model->getFrames().isEmpty() && !outcome.problem)
        outcome.problem = noFrameProblem();
    if (outcome.problem)
        outcome.model.reset();
    if (outcome.model) {
        outcome.frameOffsets = reader.getFrameOffsets();
        // Counted here, off the thread that shows the model: the population
        // plots and tables read these counts instead of every agent.
        outcome.model->getAggregates();
        outcome.model->moveToThread(modelThread);
    }
    return outcome;
}

bool RecordingJob::isPipe(const QString &fileName)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(fileName).constData(), &status) == 0 &&
           S_ISFIFO(status.st_mode);
}

RecordingJob::RecordingJob(const QString &fileName, Kind kind, QObject *parent)
    : QObject(parent), file(fileName), jobKind(kind),
      wakeHandle(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

RecordingJob::~RecordingJob()
{
    if (worker) {
        discarding = true;
        stopRequested = true;
        poke();
        worker->wait();
        delete worker;
    }
    if (wakeHandle >= 0)
        ::close(wakeHandle);
    // What the worker published and nobody adopted goes to the model, which
    // frees frames with itself.
    MappingRawData *model = handedOver ? handedOver : published.load();
    if (!model)
        return;
    for (; adopted < frames.count(); ++adopted)
        model->addFrame(frames.at(adopted));
    if (!modelTaken)
        delete model;
}

bool RecordingJob::isEnd(State state)
{
    switch (state) {
    case State::WaitingForFile:
    case State::Reading:
    case State::FirstFrame:
    case State::Growing:
        return false;
    case State::Complete:
    case State::Failed:
    case State::Cancelled:
    case State::Rewritten:
    case State::Deleted:
        break;
    }
    return true;
}

bool RecordingJob::isReading() const
{
    return !isEnd(state());
}

void RecordingJob::start()
{
    if (worker)
        return;
    // A pipe's bytes are read once, as they come: never by a whole read,
    // which would wait for a writer where no cancel reaches it.
    readInPieces = jobKind != Kind::Whole || isPipe(file);
    if (jobKind == Kind::Follow) {
        if (!QFileInfo::exists(file))
            currentState.store(State::WaitingForFile, std::memory_order_release);
        watcher = new QFileSystemWatcher(this);
        watcher->addPath(file);
        connect(watcher, &QFileSystemWatcher::fileChanged, this, &RecordingJob::poke);
    }
    ownerThread = thread();
    worker = QThread::create([this] { run(); });
    worker->start();
}

LoadResult RecordingJob::takeResult()
{
    if (readInPieces)
        return resultOfPieces();
    return std::move(whole);
}

LoadResult RecordingJob::resultOfPieces()
{
    LoadResult result;
    result.fileName = file;
    if (state() == State::Cancelled) {
        // The frames read go with the job.
        result.cancelled = true;
        return result;
    }
    result.contentProblems = problems;
    result.problem = loadProblem;
    if (result.problem)
        return result;
    std::unique_ptr<MappingRawData> model = takeModel();
    adopt();
    handedOver = nullptr;
    if (!model || model->getFrames().isEmpty()) {
        result.problem = noFrameProblem();
        return result;
    }
    if (std::optional<FrameAggregates> all = takeAggregates())
        model->adoptAggregates(std::move(*all));
    result.model = std::move(model);
    return result;
}

std::unique_ptr<MappingRawData> RecordingJob::takeModel()
{
    if (modelTaken || !published.load(std::memory_order_acquire))
        return nullptr;
    modelTaken = true;
    handedOver = published.load(std::memory_order_acquire);
    State expected = State::FirstFrame;
    if (currentState.compare_exchange_strong(expected, State::Growing) ||
        (expected == State::Reading &&
         currentState.compare_exchange_strong(expected, State::Growing)))
        emit stateChanged(State::Growing);
    return std::unique_ptr<MappingRawData>(handedOver);
}

int RecordingJob::adopt()
{
    if (!handedOver)
        return 0;
    const qsizetype count = frames.count();
    const int added = int(count - adopted);
    for (; adopted < count; ++adopted)
        handedOver->addFrame(frames.at(adopted));
    return added;
}

void RecordingJob::poke()
{
    {
        const std::lock_guard<std::mutex> lock(wakeMutex);
        poked = true;
    }
    wake.notify_one();
    // A reader waiting on a pipe wakes too.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeHandle, &one, sizeof one);
}

void RecordingJob::cancel()
{
    stopRequested = true;
    poke();
}

void RecordingJob::run()
{
    if (!readInPieces) {
        readWholeHere();
        return;
    }
    // A file that would not fit in memory is refused before it is read; an
    // allocation that fails anyway ends the reading with a problem.
    if (std::optional<LoadProblem> refused = MemoryBudget::check(file)) {
        loadProblem = std::move(refused);
        finishWith(State::Failed);
        return;
    }
    try {
        readPieces();
    } catch (const std::bad_alloc &) {
        loadProblem = MemoryBudget::ranOut(file);
        finishWith(State::Failed);
    }
}

void RecordingJob::readWholeHere()
{
    whole = readWhole(file, ownerThread, [this](int percent) {
        if (lastPercent.exchange(percent) != percent) {
            // Queued to this object: dropped if the job is gone, and
            // delivered before ended(), which is queued after it.
            QMetaObject::invokeMethod(
                this, [this, percent] { emit progressChanged(percent); }, Qt::QueuedConnection);
        }
        return !stopRequested;
    });
    finishWith(whole.cancelled ? State::Cancelled
                               : (whole.problem ? State::Failed : State::Complete));
}

bool RecordingJob::waitForFile()
{
    while (!QFileInfo::exists(file)) {
        if (stopRequested)
            return false;
        waitForChange();
    }
    if (stopRequested)
        return false;
    enter(State::Reading);
    return true;
}

void RecordingJob::readPieces()
{
    if (state() == State::WaitingForFile && !waitForFile()) {
        finishWith(State::Cancelled);
        return;
    }
    QFile input(file);
    // A pipe is opened without waiting for a writer, and read only once
    // poll() says there are bytes, so that a cancel is never stuck in a
    // read or open that waits for a writer.
    const bool pipe = isPipe(file);
    if (pipe) {
        const int handle =
            ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (handle >= 0)
            input.open(handle, QIODevice::ReadOnly | QIODevice::Unbuffered,
                       QFileDevice::AutoCloseHandle);
    } else {
        input.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    if (!input.isOpen()) {
        loadProblem = LoadProblem{
            QCoreApplication::translate("XMLHandler", "Parse error at line %1, column %2:\n%3")
                .arg(0)
                .arg(0)
                .arg(input.errorString()),
            0, 0};
        finishWith(State::Failed);
        return;
    }
    qint64 length = 0;
    const Identity opened = identityOf(input.handle(), &length);
    size = length;

    MappingDataBuilder builder;
    builder.setRecordingFolder(QFileInfo(file).absolutePath());
    builder.setFrameSink([this, &builder](Frame *frame) {
        // The model is handed over with its first frame, before a problem
        // later in the same piece could take it back: the frames read
        // live in its memory.
        if (!published.load(std::memory_order_relaxed))
            publishModel(builder.releaseModel());
        if (!frames.append(frame))
            delete frame;
    });
    XMLHandler reader(file);
    reader.begin(&builder);
    std::vector<char> buffer(bufferSize);
    qint64 offset = 0;
    // The last bytes read: a file written anew as fast as it was cut is told
    // from one that grew by them.
    QByteArray tail;
    // Publishes what the reader made of the bytes; false once it failed.
    const auto afterReading = [&](bool fine) {
        if (!published.load(std::memory_order_relaxed))
            publishModel(builder.releaseModel());
        publishFrames();
        if (fine)
            return true;
        loadProblem = reader.getProblem();
        finishWith(State::Failed);
        return false;
    };
    for (;;) {
        if (stopRequested) {
            finishWith(State::Cancelled);
            return;
        }
        // Before waiting, the frame that the last bytes ended is shown.
        if (pipe && !hasBytes(input.handle()) && !afterReading(reader.catchUp()))
            return;
        if (pipe && !waitForBytes(input.handle())) {
            finishWith(State::Cancelled);
            return;
        }
        const qint64 read = readSome(input.handle(), buffer.data(), bufferSize);
        const bool nothingYet = read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        // A cancel that came while the read waited wins over what it brought.
        if (stopRequested) {
            finishWith(State::Cancelled);
            return;
        }
        if (pipe && nothingYet)
            continue;
        if (read > 0) {
            offset += read;
            const qint64 kept = qMin<qint64>(read, tailSize);
            tail.append(buffer.data() + read - kept, kept);
            tail = tail.right(tailSize);
            position.store(offset, std::memory_order_relaxed);
            if (offset > size.load(std::memory_order_relaxed))
                size.store(offset, std::memory_order_relaxed);
            if (!afterReading(reader.feed(buffer.data(), int(read))))
                return;
            continue;
        }
        if (read < 0 || reader.isClosed() || jobKind != Kind::Follow || pipe) {
            // The end of the file is the end of the recording: the checks of
            // a whole file decide. A pipe ends when its writer has gone: it
            // cannot be read again.
            if (read < 0 || !reader.finish())
                loadProblem = reader.getProblem();
            problems = builder.getProblems();
            if (!loadProblem)
                countFrames();
            publishFrames();
            finishWith(loadProblem ? State::Failed : State::Complete);
            return;
        }
        const Identity named = identityOf(file);
        if (!named.exists) {
            finishWith(State::Deleted);
            return;
        }
        if (identityOf(input.handle(), &length).exists)
            size.store(length, std::memory_order_relaxed);
        if (named.device != opened.device || named.inode != opened.inode || length < offset) {
            finishWith(State::Rewritten);
            return;
        }
        if (!afterReading(reader.catchUp()))
            return;
        waitForChange();
        if (!stillReads(input, offset, tail)) {
            finishWith(State::Rewritten);
            return;
        }
    }
}

bool RecordingJob::stillReads(QFile &input, qint64 offset, const QByteArray &tail)
{
    if (!input.seek(offset - tail.size()))
        return false;
    const QByteArray again = input.read(tail.size());
    return input.seek(offset) && again == tail;
}

bool RecordingJob::waitForBytes(int handle)
{
    pollfd watched[2] = {{handle, POLLIN, 0}, {wakeHandle, POLLIN, 0}};
    while (!stopRequested) {
        // Without a timeout: a pipe with no writer yet reports nothing, one
        // whose writer has gone reports a hang-up, which the read then meets
        // as its end.
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            return true;
        if (watched[1].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t drained = ::read(wakeHandle, &count, sizeof count);
        }
        if (watched[0].revents != 0)
            return !stopRequested;
    }
    return false;
}

void RecordingJob::waitForChange()
{
    std::unique_lock<std::mutex> lock(wakeMutex);
    wake.wait_for(lock, pollInterval, [this] { return poked; });
    poked = false;
}

void RecordingJob::countFrames()
{
    QList<Frame *> all;
    all.reserve(frames.count());
    for (qsizetype i = 0; i < frames.count(); ++i)
        all.append(frames.at(i));
    counted.emplace(all);
}

void RecordingJob::enter(State state)
{
    currentState.store(state, std::memory_order_release);
    QMetaObject::invokeMethod(
        this, [this, state] { emit stateChanged(state); }, Qt::QueuedConnection);
}

void RecordingJob::finishWith(State state)
{
    // The frames read stay on screen: counted here, off the thread that
    // shows them, unless nobody will show them.
    if ((state == State::Cancelled || state == State::Deleted) && !counted && !discarding)
        countFrames();
    enter(state);
    QMetaObject::invokeMethod(
        this, [this] { emit ended(); }, Qt::QueuedConnection);
}

void RecordingJob::publishModel(MappingRawData *model)
{
    if (!model)
        return;
    model->moveToThread(ownerThread);
    published.store(model, std::memory_order_release);
    QMetaObject::invokeMethod(
        this, [this] { emit modelReady(); }, Qt::QueuedConnection);
}

void RecordingJob::publishFrames()
{
    if (frames.count() == signalled)
        return;
    signalled = frames.count();
    // A whole job hands its model over only at the end.
    State expected = State::Reading;
    if (jobKind != Kind::Whole && published.load(std::memory_order_relaxed) &&
        currentState.compare_exchange_strong(expected, State::FirstFrame))
        QMetaObject::invokeMethod(
            this, [this] { emit stateChanged(State::FirstFrame); }, Qt::QueuedConnection);
    if (!framesSignalPending.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                framesSignalPending = false;
                emit framesPublished();
            },
            Qt::QueuedConnection);
    }
}
