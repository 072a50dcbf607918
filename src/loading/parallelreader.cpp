#include "parallelreader.h"

#include "frameaggregates.h"
#include "framesplit.h"
#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "partrecorder.h"
#include "xmlhandler.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Below this a read on one core ends before threads would pay.
constexpr qint64 defaultMinimumSize = qint64(8) << 20;
constexpr qint64 defaultPartSize = qint64(4) << 20;
constexpr int pieceSize = 1 << 20;
// More parsers than this outrun the one builder that takes what they read.
constexpr int mostThreads = 6;

std::atomic<qint64> minimumSize{defaultMinimumSize};
std::atomic<qint64> partSize{defaultPartSize};
std::atomic_int forcedThreads{0};

struct Part
{
    std::unique_ptr<PartRecorder> recorder;
    std::vector<qint64> offsets;
    bool done = false;
    bool fine = false;
};

// The parts in flight, shared by the reading threads and the one that builds.
class Parts
{
public:
    Parts(const FrameSplit &split, const QString &fileName, int threads)
        : split(split), fileName(fileName), parts(split.partStarts().size()),
          window(std::size_t(threads) + 2)
    {
        // Under a tight limit of address space a thread may not start: the
        // parts are read by those that did.
        try {
            for (int i = 0; i < threads; ++i)
                workers.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
        }
    }
    ~Parts()
    {
        stop();
        for (std::thread &worker : workers)
            worker.join();
    }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopped = true;
        }
        changed.notify_all();
    }
    // Waits for a part, up to a while; null when not read yet.
    Part *waitFor(std::size_t index)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return parts[index].done; });
        return parts[index].done ? &parts[index] : nullptr;
    }
    // The part was built: its room goes to a later one.
    void release(std::size_t index)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            parts[index].recorder.reset();
            built = index + 1;
        }
        changed.notify_all();
    }
    qint64 bytesRead() const { return progress.load(std::memory_order_relaxed); }
    bool hasWorkers() const { return !workers.empty(); }

private:
    void work()
    {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Read ahead of the builder only so far: what is read waits in memory.
                changed.wait(
                    lock, [&] { return stopped || next >= parts.size() || next < built + window; });
                if (stopped || next >= parts.size())
                    return;
                index = next++;
            }
            Part part;
            try {
                part = readPart(index);
            } catch (const std::bad_alloc &) {
                part = Part();
            }
            {
                const std::lock_guard<std::mutex> lock(mutex);
                part.done = true;
                parts[index] = std::move(part);
            }
            changed.notify_all();
        }
    }

    Part readPart(std::size_t index)
    {
        Part part;
        part.recorder = std::make_unique<PartRecorder>();
        const qint64 start = split.partStarts()[index];
        const qint64 end = split.partEnd(index);
        const bool last = index + 1 == parts.size();
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !file.seek(start))
            return part;
        XMLHandler reader(fileName);
        reader.begin(part.recorder.get());
        const QByteArray &prolog = split.prolog();
        if (!reader.feed(prolog.constData(), int(prolog.size())))
            return part;
        const QByteArray &setEnd = split.frameSetEnd();
        // The end of the last piece, so that an end of the frame set split
        // between two pieces is found.
        const qsizetype carried = setEnd.size() - 1;
        QByteArray buffer(carried + pieceSize, Qt::Uninitialized);
        qsizetype kept = 0;
        for (qint64 at = start; at < end;) {
            if (isStopped())
                return part;
            const qint64 wanted = qMin<qint64>(pieceSize, end - at);
            // A file cut short while it is read reads on one core.
            if (file.read(buffer.data() + kept, wanted) != wanted)
                return part;
            const QByteArrayView seen(buffer.constData(), kept + wanted);
            if (!last && seen.indexOf(setEnd) >= 0)
                return part;
            if (!reader.feed(buffer.constData() + kept, int(wanted)))
                return part;
            at += wanted;
            progress.fetch_add(wanted, std::memory_order_relaxed);
            kept = qMin(carried, seen.size());
            std::memmove(buffer.data(), seen.constData() + seen.size() - kept, std::size_t(kept));
        }
        if (!last && !reader.feed(split.closing().constData(), int(split.closing().size())))
            return part;
        if (!reader.finish())
            return part;
        // Each part must begin with a frame exactly where it was cut.
        const std::vector<qint64> &offsets = reader.getFrameOffsets();
        if (offsets.empty() || offsets.front() != prolog.size() ||
            qsizetype(offsets.size()) != part.recorder->frameCount())
            return part;
        part.offsets.reserve(offsets.size());
        for (const qint64 offset : offsets)
            part.offsets.push_back(offset - prolog.size() + start);
        part.fine = true;
        return part;
    }

    bool isStopped()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return stopped;
    }

    const FrameSplit &split;
    const QString fileName;
    std::vector<Part> parts;
    const std::size_t window;
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;
    std::size_t built = 0;
    bool stopped = false;
    std::atomic<qint64> progress{0};
    std::vector<std::thread> workers;
};

// The counts of every frame, worked out for runs of frames on threads of
// their own and put together in file order: names in the order first met,
// as when one thread counts them all.
FrameAggregates countInParts(const QList<Frame *> &frames, int threads)
{
    const qsizetype runs = qMin<qsizetype>(threads, frames.size());
    std::vector<FrameAggregates> counted(std::size_t(qMax<qsizetype>(runs, 1)));
    {
        std::vector<std::thread> counters;
        try {
            for (qsizetype run = 1; run < runs; ++run)
                counters.emplace_back([&, run] {
                    const qsizetype from = frames.size() * run / runs;
                    const qsizetype to = frames.size() * (run + 1) / runs;
                    counted[std::size_t(run)] = FrameAggregates(frames.mid(from, to - from));
                });
        } catch (const std::system_error &) {
            for (std::thread &counter : counters)
                counter.join();
            return FrameAggregates(frames);
        }
        counted[0] = FrameAggregates(frames.mid(0, frames.size() / qMax<qsizetype>(runs, 1)));
        for (std::thread &counter : counters)
            counter.join();
    }
    FrameAggregates::Parts whole = counted[0].parts();
    QHash<QString, int> indices;
    for (int index = 0; index < int(whole.names.size()); ++index)
        indices.insert(whole.names.at(index), index);
    for (std::size_t run = 1; run < counted.size(); ++run) {
        FrameAggregates::Parts part = counted[run].parts();
        std::vector<int> renumbered;
        renumbered.reserve(std::size_t(part.names.size()));
        for (const QString &name : std::as_const(part.names)) {
            auto found = indices.constFind(name);
            if (found == indices.constEnd()) {
                found = indices.insert(name, int(whole.names.size()));
                whole.names.append(name);
            }
            renumbered.push_back(found.value());
        }
        for (std::size_t frame = 0; frame + 1 < part.cellStart.size(); ++frame) {
            const auto begin = part.cells.begin() + std::ptrdiff_t(part.cellStart[frame]);
            const auto end = part.cells.begin() + std::ptrdiff_t(part.cellStart[frame + 1]);
            for (auto cell = begin; cell != end; ++cell)
                cell->emotion = renumbered[std::size_t(cell->emotion)];
            std::sort(begin, end,
                      [](const FrameAggregates::Cell &a, const FrameAggregates::Cell &b) {
                          return a.emotion < b.emotion;
                      });
            whole.cellStart.push_back(whole.cells.size() + part.cellStart[frame + 1]);
        }
        whole.cells.insert(whole.cells.end(), part.cells.begin(), part.cells.end());
        whole.agentCounts.insert(whole.agentCounts.end(), part.agentCounts.begin(),
                                 part.agentCounts.end());
        whole.noneCounts.insert(whole.noneCounts.end(), part.noneCounts.begin(),
                                part.noneCounts.end());
    }
    return FrameAggregates(std::move(whole));
}

int cgroupCores()
{
    QFile limit(QStringLiteral("/sys/fs/cgroup/cpu.max"));
    if (!limit.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = limit.readAll().simplified().split(' ');
    bool quotaRead = false;
    bool periodRead = false;
    const double quota = fields.value(0).toDouble(&quotaRead);
    const double period = fields.value(1).toDouble(&periodRead);
    if (!quotaRead || !periodRead || period <= 0)
        return 0;
    return qMax(1, int(std::ceil(quota / period)));
}

} // namespace

int ParallelReader::cores()
{
    const int ideal = QThread::idealThreadCount();
    const int share = cgroupCores();
    return share > 0 ? qMin(ideal, share) : ideal;
}

void ParallelReader::setSplitting(qint64 minimum, qint64 size, int threads)
{
    minimumSize = minimum;
    partSize = qMax<qint64>(size, 1);
    forcedThreads = threads;
}

void ParallelReader::resetSplitting()
{
    setSplitting(defaultMinimumSize, defaultPartSize, 0);
}

namespace {

std::optional<LoadResult> readInParts(const QString &fileName, QThread *modelThread,
                                      const std::function<bool(int)> &report)
{
    const int threads =
        forcedThreads > 0 ? forcedThreads.load() : qMin(ParallelReader::cores(), mostThreads);
    QFile file(fileName);
    if (threads < 2 || !QFileInfo(fileName).isFile() || QFileInfo(fileName).size() < minimumSize ||
        !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    const int wanted = int(qBound<qint64>(threads, size / partSize + 1, qint64(1) << 16));
    const FrameSplit split = FrameSplit::of(file, size, wanted);
    file.close();
    if (split.partStarts().size() < 2)
        return std::nullopt;

    LoadResult outcome;
    outcome.fileName = fileName;
    LoadResult cancelled;
    cancelled.fileName = fileName;
    cancelled.cancelled = true;
    MappingDataBuilder builder;
    // A relative background is looked for next to the recording first.
    builder.setRecordingFolder(QFileInfo(fileName).absolutePath());
    {
        Parts parts(split, fileName, qMin(threads, int(split.partStarts().size())));
        if (!parts.hasWorkers())
            return std::nullopt;
        // Percents below 100 until the model is complete; false on a cancel.
        // Asked at every turn, not only when the percent moves: a cancel
        // must be seen while a slow part is still being read.
        const auto reportRead = [&] {
            return report(int(qMin<qint64>(parts.bytesRead() * 100 / size, 99)));
        };
        for (std::size_t index = 0; index < split.partStarts().size(); ++index) {
            Part *part = nullptr;
            while (!(part = parts.waitFor(index))) {
                if (!reportRead())
                    return cancelled;
            }
            if (!part->fine)
                return std::nullopt;
            part->recorder->replay(builder, index == 0);
            outcome.frameOffsets.insert(outcome.frameOffsets.end(), part->offsets.begin(),
                                        part->offsets.end());
            parts.release(index);
            if (!reportRead())
                return cancelled;
        }
    }
    // A cancel that comes after the last read still wins.
    if (!report(100))
        return cancelled;
    outcome.model.reset(builder.getMappingRawData());
    outcome.contentProblems = builder.getProblems();
    if (!outcome.model)
        return std::nullopt;
    // Counted here, off the thread that shows the model, as on one core.
    outcome.model->adoptAggregates(countInParts(outcome.model->getFrames(), threads));
    outcome.model->moveToThread(modelThread);
    return outcome;
}

} // namespace

std::optional<LoadResult> ParallelReader::read(const QString &fileName, QThread *modelThread,
                                               const std::function<bool(int)> &report)
{
    try {
        return readInParts(fileName, modelThread, report);
    } catch (const std::bad_alloc &) {
        // The parts read ahead took room of their own: one core may still fit.
        return std::nullopt;
    }
}
