// Measures loading, playback and plotting on recordings written at run time
// by the generator, and prints one table of medians.
//
// Each load runs in a child process of its own, so that its peak memory is
// its own and not what earlier runs left behind.
#include "abstractmappingdatabuilder.h"
#include "agent.h"
#include "dataplot.h"
#include "emotion.h"
#include "emotionaverages.h"
#include "frame.h"
#include "frameaggregates.h"
#include "groupexpression.h"
#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "orvellemainwindow.h"
#include "playback.h"
#include "spacialandtemporalmapwidget.h"
#include "xmlhandler.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QXmlStreamReader>

#include <expat.h>
#ifdef ORVELLE_BENCH_LIBXML2
#include <libxml/xmlreader.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <malloc.h>
#include <memory>
#include <numeric>
#include <unistd.h>

namespace {

// Resident set size figures of this process, in kB, from the kernel.
qint64 statusKb(const char *field)
{
    // The kernel writes this file afresh on reading, so each call sees the current figures. The
    // result is -1 when the file cannot be opened or has no such field.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // With the colon the whole name has to match; a field whose name merely begins with the one
    // asked for is passed over.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   20480 kB" loses its key, is trimmed to "20480 kB", and its
        // first word gives 20480.
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Works on its own copy, so the caller's samples keep their order. No samples give 0; 30, 10, 20
// give 20; and 1, 2, 3, 10 give the mean of the middle two, 2.5.
double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Child: load one file end to end and report seconds, peak growth of the
// resident set, model bytes and agent-frames.
int childLoad(const QString &path)
{
    // Both baselines are taken before the reader exists, so what the process held at its start is
    // subtracted from the figures.
    const qint64 baseline = statusKb("VmRSS");
    const size_t heapBefore = mallinfo2().uordblks;
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<MappingRawData> model;
    QString errors;
    {
        // The block destroys the reader and the builder before the clock and the heap are read.
        // Their teardown therefore counts as load time, while their memory does not count as part
        // of the model.
        XMLHandler reader(path);
        MappingDataBuilder builder;
        // A failed parse does not end the child, because the exit code depends on whether a model
        // came out. On a zero exit runChild does not pass this message on.
        if (!reader.parse(&builder) && reader.hasProblem())
            std::fprintf(stderr, "reader stopped: %s\n", qPrintable(reader.getProblem().text));
        // The unique_ptr takes over the model from here, so it outlives the builder. The error
        // text is copied out for the same reason.
        model.reset(builder.getMappingRawData());
        errors = builder.getErrors();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The arena's chunks are mappings of their own, outside the heap's
    // figure; they count by what they hold.
    const size_t modelBytes =
        mallinfo2().uordblks - heapBefore + (model ? model->getArena().bytesUsed() : 0);
    qint64 agentFrames = 0;
    if (model) {
        for (const Frame *frame : model->getFrames())
            agentFrames += frame->getAgents().size();
    }
    // Remembered now because the pointer is null after the reset below, and the exit code still
    // needs the answer.
    const bool loaded = model != nullptr;
    // What quitting or replacing the recording costs on top of giving the
    // memory back.
    timer.restart();
    // Destroys the whole model, which is all that this second timing covers.
    model.reset();
    const double freeSeconds = timer.nsecsElapsed() / 1e9;
    // benchLoad reads these six fields by position: seconds, peak growth in kB, model bytes,
    // agent-frames, error flag, seconds to free. Their order must change in both places together.
    // VmHWM is a high-water mark, so reading it after the model is gone still gives the peak of
    // the load.
    std::printf("%.6f %lld %zu %lld %d %.6f\n", seconds, statusKb("VmHWM") - baseline, modelBytes,
                agentFrames, errors.isEmpty() ? 0 : 1, freeSeconds);
    return loaded ? 0 : 1;
}

// Child: the reader alone, handing everything to a builder that keeps
// nothing: what the load costs beyond this is building the model.
int childRead(const QString &path)
{
    class Ignoring : public AbstractMappingDataBuilder
    {
    public:
        // Nothing is ever stored, so discarding is possible at any time and has nothing to do.
        bool canDiscard() const override { return true; }
        void discard() override {}
    };
    QElapsedTimer timer;
    timer.start();
    XMLHandler reader(path);
    Ignoring builder;
    // An incomplete parse makes the exit code 1, and runChild then stops the whole benchmark
    // instead of reporting the time of a partial read.
    const bool complete = reader.parse(&builder);
    std::printf("%.6f\n", timer.nsecsElapsed() / 1e9);
    return complete ? 0 : 1;
}

// Child: the floor for any validating reader, a bare streaming pass that
// touches every attribute.
int childBare(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    // Started after the file is open, so only the parsing and the reads it causes are timed.
    QElapsedTimer timer;
    timer.start();
    QXmlStreamReader xml(&file);
    // Summing the lengths and printing the sum gives every attribute value a use, so the pass
    // cannot be optimised down to less work. benchLoad reads only the first field, the time.
    qsizetype touched = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            for (const QXmlStreamAttribute &attribute : xml.attributes())
                touched += attribute.value().size();
        }
    }
    std::printf("%.6f %lld\n", timer.nsecsElapsed() / 1e9, qlonglong(touched));
    // The loop also ends when the reader meets malformed XML, so only hasError tells a finished
    // pass from a broken one.
    return xml.hasError() ? 1 : 0;
}

// Child: the same bare pass with libexpat, read in 64 kB buffers.
int childBareExpat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QElapsedTimer timer;
    timer.start();
    XML_Parser parser = XML_ParserCreate(nullptr);
    qsizetype touched = 0;
    XML_SetUserData(parser, &touched);
    // Expat hands over the attributes as a null-terminated array of alternating names and values,
    // hence the step of 2 and atts[1]. The handler is a plain function pointer and cannot capture,
    // so the sum travels through the user data. Lengths here are UTF-8 bytes, while the Qt pass
    // counts UTF-16 units, so the two sums can differ on text outside ASCII.
    XML_SetStartElementHandler(parser, [](void *data, const XML_Char *, const XML_Char **atts) {
        for (; *atts; atts += 2)
            *static_cast<qsizetype *>(data) += qsizetype(std::strlen(atts[1]));
    });
    bool ok = true;
    // The end is noticed only by a read that returns nothing, so the last call passes an empty
    // buffer marked final; that is when expat reports elements left open. A file of 100,000 bytes
    // is handed over as 65536, 34464 and 0 bytes. A read error also ends the loop, with its -1
    // raised to 0.
    for (bool last = false; ok && !last;) {
        // The file is read straight into memory owned by the parser, which spares a copy. A buffer
        // has to be asked for again before every XML_ParseBuffer.
        void *buffer = XML_GetBuffer(parser, 65536);
        const qint64 got = file.read(static_cast<char *>(buffer), 65536);
        last = got <= 0;
        ok = XML_ParseBuffer(parser, int(qMax<qint64>(got, 0)), last) == XML_STATUS_OK;
    }
    XML_ParserFree(parser);
    std::printf("%.6f %lld\n", timer.nsecsElapsed() / 1e9, qlonglong(touched));
    return ok ? 0 : 1;
}

#ifdef ORVELLE_BENCH_LIBXML2
// Child: the same bare pass with libxml2's streaming reader.
int childBareLibxml2(const QString &path)
{
    // Unlike in the other bare passes, opening the file falls inside the timing, because
    // xmlReaderForFile opens it itself.
    QElapsedTimer timer;
    timer.start();
    xmlTextReaderPtr reader = xmlReaderForFile(QFile::encodeName(path).constData(), nullptr, 0);
    if (!reader)
        return 1;
    qsizetype touched = 0;
    int status = 0;
    // The reader returns 1 for a node, 0 at the end of the document and -1 on an error, so the
    // value that ends the loop also decides the exit code.
    while ((status = xmlTextReaderRead(reader)) == 1) {
        if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT)
            continue;
        // xmlTextReaderRead does not stop at attributes, so they have to be visited one by one
        // from their element.
        while (xmlTextReaderMoveToNextAttribute(reader) == 1)
            touched += qsizetype(
                std::strlen(reinterpret_cast<const char *>(xmlTextReaderConstValue(reader))));
    }
    xmlFreeTextReader(reader);
    std::printf("%.6f %lld\n", timer.nsecsElapsed() / 1e9, qlonglong(touched));
    return status == 0 ? 0 : 1;
}
#endif

// Runs this same program again with a mode that main recognises, and waits for it without a time
// limit. A child that crashes or returns nonzero ends the whole benchmark, so callers get only the
// output of successful runs. Simplifying turns the final newline into nothing, so "0.5 1024\n"
// becomes the two fields "0.5" and "1024".
QStringList runChild(const QString &mode, const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, path});
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(mode), qPrintable(path),
                     child.readAllStandardError().constData());
        std::exit(1);
    }
    return QString::fromLatin1(child.readAllStandardOutput()).simplified().split(' ');
}

// Writes a recording with a fixed seed, so equal arguments ask for the same content. The result is
// false in a build without ORVELLE_GENERATOR, and the callers in main then give up with a message.
bool generate(const QString &path, int frames, int agents = 100, double step = 0.5)
{
#ifdef ORVELLE_GENERATOR
    QProcess generator;
    // Seventeen significant digits carry a double through text without loss, which matters for a
    // step such as 5000000 / 44 that has no short decimal form.
    generator.start(QStringLiteral(ORVELLE_GENERATOR),
                    {"--frames", QString::number(frames), "--agents", QString::number(agents),
                     "--emotions", "5", "--goals", "1", "--beliefs", "1", "--seed", "7", "--dense",
                     "--step", QString::number(step, 'g', 17), "--background", "", "--output",
                     path});
    generator.waitForFinished(-1);
    if (generator.exitStatus() != QProcess::NormalExit || generator.exitCode() != 0)
        return false;
    // Written to disk before anything is timed: otherwise the system writes
    // the fresh file back while the first loads read it, and they pay for it.
    QFile written(path);
    // fsync works on the file and not on what this handle wrote, so a read-only handle is enough
    // to flush the pages the generator process left behind.
    return written.open(QIODevice::ReadOnly) && fsync(written.handle()) == 0;
#else
    Q_UNUSED(path);
    Q_UNUSED(frames);
    Q_UNUSED(agents);
    Q_UNUSED(step);
    return false;
#endif
}

// One table line, already formatted: the value carries its unit, and the note holds whatever puts
// it in proportion.
struct Row
{
    QString what;
    QString value;
    QString note;
};

// Prints all the rows it is given. main keeps appending to one list, so each later table repeats
// the earlier rows and the last one is complete. The flush makes finished results visible during a
// long run even through a pipe.
void printTable(const QList<Row> &rows)
{
    std::printf("\n| measurement | median | notes |\n|---|---|---|\n");
    for (const Row &row : rows)
        std::printf("| %s | %s | %s |\n", qPrintable(row.what), qPrintable(row.value),
                    qPrintable(row.note));
    std::fflush(stdout);
}

// Starts a fresh child for each pass and appends the medians to rows. The passes take turns within
// a run instead of being measured in blocks, so a slow spell of the machine spreads over the load
// and over the floors it is compared with.
void benchLoad(const QString &path, int runs, QList<Row> &rows)
{
    const double megabytes = QFileInfo(path).size() / 1e6;
    QList<double> seconds, peaks, modelBytes, freeing, read, bare, bareExpat, bareLibxml2;
    qint64 agentFrames = 0;
    for (int run = 0; run < runs; ++run) {
        const QStringList load = runChild(QStringLiteral("--child-load"), path);
        seconds << load.value(0).toDouble();
        // The child reports kB, so 307200 becomes 300 MB of 1048576 bytes. The file size above is
        // counted in MB of 1,000,000 bytes instead.
        peaks << load.value(1).toDouble() / 1024.0;
        modelBytes << load.value(2).toDouble();
        agentFrames = load.value(3).toLongLong();
        freeing << load.value(5).toDouble();
        // Errors from the builder are only reported; the timings of that run are still used.
        if (load.value(4) != QLatin1String("0"))
            std::fprintf(stderr, "the builder reported errors on %s\n", qPrintable(path));
        read << runChild(QStringLiteral("--child-read"), path).value(0).toDouble();
        bare << runChild(QStringLiteral("--child-bare"), path).value(0).toDouble();
        bareExpat << runChild(QStringLiteral("--child-bare-expat"), path).value(0).toDouble();
#ifdef ORVELLE_BENCH_LIBXML2
        bareLibxml2 << runChild(QStringLiteral("--child-bare-libxml2"), path).value(0).toDouble();
#endif
    }
    const QString size = QString::number(megabytes, 'f', 1) + QStringLiteral(" MB");
    const double load = median(seconds);
    const double floor = median(bare);
    const double model = median(modelBytes);
    // How many times longer the full load takes than another pass: a load of 3 s over a pass of
    // 1.5 s reads 2.00.
    auto ratio = [load](double bareSeconds) { return QString::number(load / bareSeconds, 'f', 2); };
    rows << Row{"Load " + size, QString::number(load, 'f', 3) + " s",
                QString::number(megabytes / load, 'f', 1) + " MB/s"};
    const double readOnly = median(read);
    rows << Row{"Read without building " + size, QString::number(readOnly, 'f', 3) + " s",
                QString::number(megabytes / readOnly, 'f', 1) + " MB/s; load/read " +
                    ratio(readOnly)};
    rows << Row{"Bare stream pass " + size, QString::number(floor, 'f', 3) + " s",
                QString::number(megabytes / floor, 'f', 1) + " MB/s; load/bare " + ratio(floor)};
    const double expat = median(bareExpat);
    rows << Row{"Bare expat pass " + size, QString::number(expat, 'f', 3) + " s",
                QString::number(megabytes / expat, 'f', 1) + " MB/s; load/bare " + ratio(expat)};
    // The list stays empty in a build without libxml2, and the row is then left out instead of
    // showing a zero.
    if (!bareLibxml2.isEmpty()) {
        const double libxml2 = median(bareLibxml2);
        rows << Row{"Bare libxml2 reader pass " + size, QString::number(libxml2, 'f', 3) + " s",
                    QString::number(megabytes / libxml2, 'f', 1) + " MB/s; load/bare " +
                        ratio(libxml2)};
    }
    // The model's bytes are brought to the unit of the peaks before subtracting. A peak of 300 MB
    // and a model of 209715200 bytes, which is 200 MB, leave 100 MB that the load needed beyond
    // its result.
    rows << Row{"Load peak memory " + size, QString::number(median(peaks), 'f', 1) + " MB",
                "model " + QString::number(model / 1048576.0, 'f', 1) + " MB; peak - model " +
                    QString::number(median(peaks) - model / 1048576.0, 'f', 1) + " MB"};
    rows << Row{"Free the model " + size, QString::number(median(freeing), 'f', 3) + " s",
                "destroying the loaded model"};
    // A recording without agents gives 0 agent-frames; dividing by at least 1 keeps the figure
    // finite.
    rows << Row{"Model size " + size,
                QString::number(model / double(qMax<qint64>(1, agentFrames)), 'f', 0) +
                    " bytes/agent-frame",
                QString::number(agentFrames) + " agent-frames"};
}

// Builds a recording in memory, without a file or a parser. The generator's seed is fixed, so
// calls with equal arguments give equal models and their timings can be compared. The caller owns
// the result, and the callers here put it straight into a unique_ptr.
MappingRawData *syntheticModel(int agents, int frames, double timeOffset = 0)
{
    QRandomGenerator random(42);
    const QStringList names{"happy", "unhappy", "fear", "hope", "surprise"};
    auto *model = new MappingRawData(QPointF(0, 0), QPointF(100, 100));
    for (int f = 0; f < frames; ++f) {
        // Frames stand half a second apart: 0, 0.5, 1.0 and so on, or 0.25, 0.75, 1.25 with an
        // offset of 0.25.
        auto *frame = new Frame(f * 0.5 + timeOffset);
        for (int a = 0; a < agents; ++a) {
            // Positions are drawn afresh for each frame, so agents jump across the whole area from
            // step to step and a map can rarely keep anything in place.
            auto *agent = new Agent(a, QPointF(random.bounded(100.0), random.bounded(100.0)),
                                    QString::number(a));
            for (const QString &name : names)
                agent->addEmotion(new Emotion(name, random.bounded(1.0)));
            frame->addAgent(agent);
        }
        model->addFrame(frame);
    }
    return model;
}

// With extras, the legend is shown and agent 0 is selected with a trail of
// its last 5 seconds (10 frames).
void benchPlayback(int agents, bool extras, QList<Row> &rows)
{
    // Twelve frames played three times give 36 samples. The model is declared before the map that
    // points to it, so the map is destroyed first.
    const int frames = 12;
    std::unique_ptr<MappingRawData> model(syntheticModel(agents, frames));
    SpacialAndTemporalMapWidget map(model.get(), 500, 281);
    map.setLegendVisible(extras);
    if (extras) {
        map.selectAgentById(QStringLiteral("0"));
        map.setTrailSeconds(5);
    }
    // Every round plays the frames through again.
    map.setLooping(true);
    map.resize(520, 300);
    map.show();
    if (!QTest::qWaitForWindowExposed(&map))
        std::fprintf(stderr, "map window not exposed\n");
    QList<double> steps;
    for (int round = 0; round < 3; ++round) {
        for (int f = 0; f < frames; ++f) {
            QElapsedTimer timer;
            timer.start();
            // The first round of events handles what the step queued; the second picks up what
            // that round posted in turn, so that paints fall inside the timing.
            map.getPlayback()->playStep();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            steps << timer.nsecsElapsed() / 1e6;
        }
    }
    // A median of 4 ms with 1000 agents reads as 250 steps/s and 4 us per agent.
    const double ms = median(steps);
    rows << Row{"Playback step, " + QString::number(agents) + " agents" +
                    (extras ? ", legend and trail" : ""),
                QString::number(ms, 'f', 2) + " ms",
                QString::number(1000.0 / ms, 'f', 0) + " steps/s; " +
                    QString::number(ms * 1000.0 / agents, 'f', 2) + " us/agent"};
}

// Median time of a playback step of runs side by side on one clock, with the
// paints that follow it: the same recording shape in every run, times offset
// by half a step in the second so that the clock has twice the steps and
// each map changes its frame every other step.
double runsStepMs(int agents, int runs, bool offset)
{
    // The order of these declarations matters: maps point to the models and to the clock, and
    // locals are destroyed in reverse, so the maps go first and the clock last.
    const int frames = 12;
    Playback clock;
    std::vector<std::unique_ptr<MappingRawData>> models;
    std::vector<std::unique_ptr<SpacialAndTemporalMapWidget>> maps;
    for (int run = 0; run < runs; ++run) {
        // Only odd runs are shifted. With two runs of 12 frames, one has 0, 0.5, 1.0 and the other
        // 0.25, 0.75, 1.25, so no times coincide and the clock gets 24 steps instead of 12.
        models.emplace_back(syntheticModel(agents, frames, offset && run % 2 == 1 ? 0.25 : 0));
        // The id ties the map built next to its own run on the shared clock, so one playStep
        // drives all the maps.
        const int runId = clock.addRun(models.back()->frameTimes());
        maps.push_back(std::make_unique<SpacialAndTemporalMapWidget>(models.back().get(), 500, 281,
                                                                     &clock, runId));
        maps.back()->setLegendVisible(false);
        maps.back()->resize(520, 300);
        maps.back()->show();
        if (!QTest::qWaitForWindowExposed(maps.back().get()))
            std::fprintf(stderr, "map window not exposed\n");
    }
    QList<double> steps;
    for (int round = 0; round < 3; ++round) {
        // Each round starts again from the first step. That step is already reached before timing
        // begins, so the loop counts from 1 and 12 steps give 11 samples.
        clock.first();
        clock.play();
        for (int step = 1; step < clock.stepCount(); ++step) {
            QElapsedTimer timer;
            timer.start();
            clock.playStep();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            steps << timer.nsecsElapsed() / 1e6;
        }
        clock.pause();
    }
    return median(steps);
}

// Measures one run by itself first and divides both two-run figures by it. A second map should
// cost about a second step, so 10 ms for one and 21 ms for two reads 2.10, within the target of
// 2.2.
void benchRuns(int agents, QList<Row> &rows)
{
    const double one = runsStepMs(agents, 1, false);
    const double twoAligned = runsStepMs(agents, 2, false);
    const double twoOffset = runsStepMs(agents, 2, true);
    rows << Row{"Playback step, one run of " + QString::number(agents) + " agents",
                QString::number(one, 'f', 2) + " ms", "the floor of the rows below"};
    rows << Row{"Playback step, two runs of " + QString::number(agents) + " agents, same times",
                QString::number(twoAligned, 'f', 2) + " ms",
                QString::number(twoAligned / one, 'f', 2) + " x one run (target <= 2.2)"};
    rows << Row{"Playback step, two runs of " + QString::number(agents) + " agents, times apart",
                QString::number(twoOffset, 'f', 2) + " ms",
                QString::number(twoOffset / one, 'f', 2) + " x one run (target <= 2.2)"};
}

// A step of the clock with the frame a run shows, as every map asks for it,
// at 1,000 and at 1,000,000 frames: the runs keep their frames sorted by time.
double clockStepNs(int frames)
{
    // The times rise by 0.1 from frame to frame, so the run is handed over already sorted.
    QVector<double> times;
    times.reserve(frames);
    for (int i = 0; i < frames; ++i)
        times << i * 0.1;
    Playback clock;
    const int run = clock.addRun(times);
    constexpr int steps = 20000;
    QList<double> rounds;
    qint64 shown = 0;
    for (int round = 0; round < 7; ++round) {
        // Every round begins at the same place, a third of the way in: step 333 of 1000, or 333333
        // of 1000000.
        clock.seekStep(frames / 3);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < steps; ++i) {
            clock.stepForward();
            shown += clock.shownFrame(run);
        }
        // A single step is too short to time by itself, so the time of 20,000 steps is divided by
        // their number, which leaves nanoseconds per step.
        rounds << double(timer.nsecsElapsed()) / steps;
    }
    // Using the sum keeps the shownFrame calls from being dropped as work without a result.
    if (shown < 0)
        std::fprintf(stderr, "no frame shown\n");
    return median(rounds);
}

// Compares the same operation on two sizes a factor of 1000 apart. A search that halves the range
// grows only a little between them, while a walk over all frames would grow with the size.
// Nanoseconds are divided by 1000 to print microseconds.
void benchClock(QList<Row> &rows)
{
    const double small = clockStepNs(1000);
    const double large = clockStepNs(1000000);
    rows << Row{"Clock step, 1000 frames", QString::number(small / 1000, 'f', 3) + " us",
                "stepForward and the frame the run shows"};
    rows << Row{"Clock step, 1000000 frames", QString::number(large / 1000, 'f', 3) + " us",
                QString::number(large / small, 'f', 2) +
                    " x the step at 1000 frames (target <= 3; before: about 1000 x, 3 ms)"};
}

// Reading the same bytes whole and fed in the follower's 64 kB pieces: a
// recording, and a file that ends inside one long attribute (what --check
// and the follower met in a truncated or hostile file).
void benchPieces(const QString &recording, const QString &folder, QList<Row> &rows)
{
    QByteArray unclosed =
        "<?xml version=\"1.0\"?>\n<orvelle version=\"1.0\"><geographic_bonduaries>"
        "<type>2d_carthesian</type><lower_left><x>0</x><y>0</y></lower_left><upper_right>"
        "<x>10</x><y>10</y></upper_right></geographic_bonduaries><frame_set time_units=\"seg\">"
        "<f t=\"1\"><a n=\"";
    // 64 << 20 is 67,108,864 bytes of one attribute value with no closing quote, so a reader that
    // scans the value again from its start with every piece would show up as a large ratio.
    unclosed.append(QByteArray(64 << 20, 'x'));
    const QString unclosedPath = folder + QStringLiteral("/unclosed_attribute.xml");
    QFile out(unclosedPath);
    // The written length is checked too, since a file cut short by a full disk would measure
    // something smaller than the row claims.
    if (!out.open(QIODevice::WriteOnly) || out.write(unclosed) != unclosed.size()) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(unclosedPath));
        return;
    }
    out.close();
    for (const QString &path : {recording, unclosedPath}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Read before any timer starts. The piecewise pass is fed from this memory, so its time
        // holds no file access, and the reading also brings the file into the system's cache ahead
        // of the first timed pass.
        const QByteArray bytes = file.readAll();
        QList<double> whole, pieces;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            {
                // The builder and the model it gives are destroyed inside the block, so both ways
                // of reading pay for building and for freeing. Deleting is also right when no
                // model came out, since deleting null does nothing.
                MappingDataBuilder builder;
                XMLHandler(path).parse(&builder);
                delete builder.getMappingRawData();
            }
            whole << timer.nsecsElapsed() / 1e9;
            timer.restart();
            {
                MappingDataBuilder builder;
                XMLHandler reader(path);
                // The order is begin, then feed for each piece, then finish. Once a feed fails, no
                // more pieces are given and finish is left out.
                reader.begin(&builder);
                bool fine = true;
                // Each piece has 65536 bytes except the last, which takes what is left: 150,000
                // bytes go in as 65536, 65536 and 18928.
                for (qsizetype at = 0; fine && at < bytes.size(); at += 1 << 16)
                    fine = reader.feed(bytes.constData() + at,
                                       int(std::min<qsizetype>(1 << 16, bytes.size() - at)));
                if (fine)
                    reader.finish();
                delete builder.getMappingRawData();
            }
            pieces << timer.nsecsElapsed() / 1e9;
        }
        rows << Row{"Read in 64 kB pieces, " + QFileInfo(path).fileName() + " (" +
                        QString::number(bytes.size() / 1e6, 'f', 1) + " MB)",
                    QString::number(median(pieces), 'f', 3) + " s",
                    "whole " + QString::number(median(whole), 'f', 3) + " s; " +
                        QString::number(median(pieces) / median(whole), 'f', 2) +
                        " x (target <= 1.2)"};
    }
}

// Finds the plots among the application's top-level widgets, so callers need no pointer from the
// window that opened them. The result is a list of its own, which closing a plot does not change.
QList<DataPlot *> openPlots()
{
    QList<DataPlot *> plots;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *plot = qobject_cast<DataPlot *>(widget))
            plots << plot;
    }
    return plots;
}

// Closes every open plot and carries out pending deferred deletions at once. Those would otherwise
// wait for control to return to an event loop, and plots due for deletion could turn up in the
// next openPlots or in a memory figure.
void closePlots()
{
    for (DataPlot *plot : openPlots())
        plot->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Times opening both plots and showing all their series, then checks whether repeated opening
// makes the process grow. The window is given no path: it finds the recording through a link named
// emotional_map.xml in the current directory, so the directory has to be switched before the
// window is built.
void benchPlots(const QString &path, int frames, QList<Row> &rows)
{
    QTemporaryDir folder;
    QFile::link(path, folder.filePath(QStringLiteral("emotional_map.xml")));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    OrvelleMainWindow window;
    // Put back right after construction, so that relative paths elsewhere keep their meaning and
    // the process does not stay in a folder about to be removed.
    QDir::setCurrent(previous);
    auto *map = window.findChild<SpacialAndTemporalMapWidget *>();
    if (window.startOutcome().failed || !map) {
        rows << Row{"Plots", "not measured", "the recording did not load into a map view"};
        return;
    }
    map->seek(0);
    // value(0) gives an empty id instead of failing when the recording has no agents.
    map->selectAgentById(map->getAgentIds().value(0));

    const QString frameNote = QStringLiteral("%1-frame recording").arg(frames);
    QList<double> emotions, average, showAll;
    // Closing comes after the last reading of the timer, so every run starts without plots and the
    // cost of closing appears in none of the figures.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        window.plotEmotions();
        emotions << timer.nsecsElapsed() / 1e6;
        timer.restart();
        window.plotAllEmotions();
        average << timer.nsecsElapsed() / 1e6;
        timer.restart();
        // The plots from both calls above are still open here, so this time covers the two
        // together.
        for (DataPlot *plot : openPlots())
            plot->showAllInds();
        showAll << timer.nsecsElapsed() / 1e6;
        closePlots();
    }
    rows << Row{"plotEmotions()", QString::number(median(emotions), 'f', 1) + " ms", frameNote};
    rows << Row{"plotAllEmotions()", QString::number(median(average), 'f', 1) + " ms", frameNote};
    rows << Row{"showAllInds() on both windows", QString::number(median(showAll), 'f', 1) + " ms",
                ""};

    // The runs above have already opened the plots three times, so whatever is set up once on
    // first use is in this baseline and does not pass for growth.
    const qint64 before = statusKb("VmRSS");
    for (int round = 0; round < 10; ++round) {
        window.plotEmotions();
        window.plotAllEmotions();
        closePlots();
    }
    // Hands free heap pages back to the system first; otherwise memory that was released but kept
    // by the allocator would count as growth.
    malloc_trim(0);
    const qint64 after = statusKb("VmRSS");
    // Resident kB become MB. The figure can be negative when trimming gives back more than the
    // rounds added.
    rows << Row{"Memory after 10 more open/close rounds",
                QString::number((after - before) / 1024.0, 'f', 1) + " MB", "growth of RSS"};
}

// A window over the recording with its first agent selected; null when the
// recording did not load.
std::unique_ptr<OrvelleMainWindow> windowWithSelection(const QString &path)
{
    // The folder and its link disappear when this function returns, while the window lives on with
    // the recording it has loaded.
    QTemporaryDir folder;
    QFile::link(path, folder.filePath(QStringLiteral("emotional_map.xml")));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    auto window = std::make_unique<OrvelleMainWindow>();
    QDir::setCurrent(previous);
    auto *map = window->findChild<SpacialAndTemporalMapWidget *>();
    // Leaving here also destroys the window, so the caller has only the null pointer to test.
    if (window->startOutcome().failed || !map)
        return nullptr;
    map->selectAgentById(map->getAgentIds().value(0));
    return window;
}

// Median and mean time of a playback step with the paints that follow it:
// the mean counts the steps that redraw a whole plot too.
QPair<double, double> playbackStepMs(SpacialAndTemporalMapWidget *map, int steps)
{
    // steps must be above 0, because the mean divides by the number of samples.
    QList<double> times;
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer timer;
        timer.start();
        map->getPlayback()->playStep();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        times << timer.nsecsElapsed() / 1e6;
    }
    // The pair is median first, mean second. Nine steps of 2 ms and one of 12 ms give a median of
    // 2 and a mean of 3, so a rare full redraw shows only in the mean.
    return {median(times), std::accumulate(times.begin(), times.end(), 0.0) / times.size()};
}

// The floor of drawing itself: a bare widget that blits one circle picture
// drawn beforehand per agent.
class SpriteFloor : public QWidget
{
public:
    explicit SpriteFloor(const QImage &sprite) : sprite(sprite) {}
    // Top-left corners of the pictures in widget coordinates. The benchmark refills the list
    // before each repaint.
    QList<QPoint> places;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Every paint covers the whole widget, which wipes the circles of the step before.
        painter.fillRect(rect(), Qt::white);
        for (const QPoint &place : std::as_const(places))
            painter.drawImage(place, sprite);
    }

private:
    QImage sprite;
};

// Calls step with 0, 1, 2 and so on, and times it together with two rounds of event handling, so
// paints that a step only queues are counted. All three contenders of benchAgentScale go through
// here and are therefore timed alike.
double medianStepMs(int steps, const std::function<void(int)> &step)
{
    QList<double> times;
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        times << timer.nsecsElapsed() / 1e6;
    }
    return median(times);
}

// A playback step of the map beside two floors measured in the same run: a
// bare scene keeping one ellipse item per agent, moved and recoloured each
// step, and a bare widget blitting one circle picture per agent.
void benchAgentScale(int agents, QList<Row> &rows)
{
    const int frames = 4;
    // At 100,000 agents a step is slow, so half as many samples are taken there.
    const int steps = agents >= 100000 ? 6 : 12;
    std::unique_ptr<MappingRawData> model(syntheticModel(agents, frames));
    const QSize windowSize(520, 300);
    double map = 0;
    {
        // Each contender lives in a block of its own: its window is gone before the next one is
        // timed and adds no events or paints to it.
        SpacialAndTemporalMapWidget widget(model.get(), 500, 281);
        widget.setLegendVisible(false);
        widget.resize(windowSize);
        widget.show();
        if (!QTest::qWaitForWindowExposed(&widget))
            std::fprintf(stderr, "map window not exposed\n");
        // The model has only 4 frames, fewer than the steps played, so playback has to wrap round.
        widget.setLooping(true);
        // Once through the frames first: the circle pictures are made as
        // colours and offsets first appear, then kept.
        for (int f = 0; f < frames; ++f) {
            widget.getPlayback()->playStep();
            QCoreApplication::processEvents();
        }
        map = medianStepMs(steps, [&widget](int) { widget.getPlayback()->playStep(); });
    }
    // The positions and colours every floor draws, per frame.
    QRandomGenerator random(42);
    // Made ahead of time, so neither floor's step includes the cost of drawing random numbers.
    QList<QList<QPointF>> places(frames);
    QList<QList<QColor>> colors(frames);
    for (int f = 0; f < frames; ++f) {
        for (int a = 0; a < agents; ++a) {
            // The bound is 281 - 10: a circle 10 wide, placed by its top-left corner, stays inside
            // the scene of 281 by 281.
            places[f] << QPointF(random.bounded(271.0), random.bounded(271.0));
            colors[f] << QColor::fromHslF(float(random.bounded(1.0)), 1.0f, 0.5f);
        }
    }
    double items = 0;
    {
        QGraphicsScene scene(0, 0, 281, 281);
        // Every item moves at every step, so an index of positions would have to be rebuilt each
        // time without saving anything.
        scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        QGraphicsView view(&scene);
        view.setRenderHint(QPainter::Antialiasing);
        view.resize(windowSize);
        // The scene owns the ellipses; these pointers stay valid because the list is used only
        // while the scene exists.
        QList<QGraphicsEllipseItem *> circles;
        for (int a = 0; a < agents; ++a) {
            auto *circle = scene.addEllipse(0, 0, 10, 10, QPen(Qt::transparent));
            circles << circle;
        }
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            std::fprintf(stderr, "scene window not exposed\n");
        // Moving and recolouring only marks the items as changed. The view paints them in the
        // event rounds of medianStepMs, inside the timing. The frames are reused in turn: step 5
        // shows frame 1.
        items = medianStepMs(steps, [&](int step) {
            const int f = step % frames;
            for (int a = 0; a < agents; ++a) {
                circles[a]->setPos(places[f][a]);
                circles[a]->setBrush(colors[f][a]);
            }
        });
    }
    double sprites = 0;
    {
        // Two pixels larger than the circle, which runs from 0.5 to 10.5, so its smoothed edge is
        // not cut off.
        QImage sprite(12, 12, QImage::Format_ARGB32_Premultiplied);
        sprite.fill(Qt::transparent);
        QPainter painter(&sprite);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        painter.drawEllipse(QRectF(0.5, 0.5, 10, 10));
        // Ended by hand because the picture is copied into the widget while the painter variable
        // is still in scope.
        painter.end();
        SpriteFloor floor(sprite);
        floor.resize(windowSize);
        floor.show();
        if (!QTest::qWaitForWindowExposed(&floor))
            std::fprintf(stderr, "sprite window not exposed\n");
        sprites = medianStepMs(steps, [&](int step) {
            const int f = step % frames;
            // Refilling and rounding the positions is part of the timed step, as moving the items
            // is in the scene above. The colours are not used: one red picture stands for every
            // agent, which keeps this a floor.
            floor.places.clear();
            for (const QPointF &place : std::as_const(places[f]))
                floor.places << place.toPoint();
            // repaint paints before it returns, where update would only queue a paint.
            floor.repaint();
        });
    }
    const QString count = QString::number(agents);
    // Below 1 the map is faster than the floor it is compared with: 12 ms against a scene of 48 ms
    // reads 0.25x.
    rows << Row{"Agents " + count + ": playback step", QString::number(map, 'f', 2) + " ms",
                QString::number(map / items, 'f', 2) + "x the kept-items scene, " +
                    QString::number(map / sprites, 'f', 2) + "x the sprite floor"};
    rows << Row{"Agents " + count + ": kept-items scene step",
                QString::number(items, 'f', 2) + " ms", "one ellipse item per agent"};
    rows << Row{"Agents " + count + ": sprite floor step", QString::number(sprites, 'f', 2) + " ms",
                "one picture blitted per agent"};
}

// Each plot opened and painted once on a long recording, and what two open
// plots add to a playback step.
void benchPlotScale(const QString &path, const QString &note, bool playback, QList<Row> &rows)
{
    // Opens its own window on the recording and closes it on return. Two positions and four plots
    // give eight rows, and each of them is a single measurement, not a median.
    auto window = windowWithSelection(path);
    if (!window) {
        rows << Row{"Plots, " + note, "not measured", "the recording did not load"};
        return;
    }
    auto *map = window->findChild<SpacialAndTemporalMapWidget *>();
    // The names are looked up at run time, so renaming one of these slots still compiles; the call
    // then fails with no more than a warning from Qt, and the row would time an empty step.
    const char *plotSlots[] = {"plotEmotions", "plotGoals", "plotBeliefs", "plotAllEmotions"};
    // At the start a plot shows one point of each series; at the end all.
    for (const bool atEnd : {false, true}) {
        // The largest double lies past the time of any frame, so the end is reached without
        // knowing how long the recording is.
        map->seekTime(atEnd ? std::numeric_limits<double>::max() : 0);
        for (const char *slot : plotSlots) {
            QElapsedTimer timer;
            timer.start();
            QMetaObject::invokeMethod(window.get(), slot);
            // An immediate replot draws before it returns, which puts the painting inside the
            // timing instead of leaving it queued.
            for (DataPlot *plot : openPlots())
                plot->findChild<QCustomPlot *>()->replot(QCustomPlot::rpImmediateRefresh);
            QCoreApplication::processEvents();
            rows << Row{QString::fromLatin1(slot) + "() opened and painted" +
                            (atEnd ? " at the end" : ""),
                        QString::number(timer.nsecsElapsed() / 1e6, 'f', 1) + " ms", note};
            // Closed before the next slot runs, or the next replot loop would paint this plot
            // again and charge it to the wrong row.
            closePlots();
        }
    }
    if (!playback)
        return;
    // Half-way, so that the plots show half of every series while playing.
    const int steps = 300;
    // Steps past the end wrap to the first frame instead of standing still.
    map->setLooping(true);
    // seek takes a share of the recording, so 0.5 is its middle, while seekTime above takes a
    // time.
    map->seek(0.5);
    const auto without = playbackStepMs(map, steps);
    window->plotEmotions();
    window->plotAllEmotions();
    QCoreApplication::processEvents();
    // Back to the same place, so that both measurements play the same 300 steps and differ only in
    // the open plots.
    map->seek(0.5);
    const auto with = playbackStepMs(map, steps);
    closePlots();
    auto figures = [](QPair<double, double> step) {
        return QString::number(step.first, 'f', 2) + " ms (mean " +
               QString::number(step.second, 'f', 2) + " ms)";
    };
    // The second row's note gives the difference of the two pairs: medians of 5 and 3 ms read as
    // +2.00 ms.
    rows << Row{"Playback step, no plot open", figures(without), note};
    rows << Row{"Playback step, two plots open", figures(with),
                note + "; +" + QString::number(with.first - without.first, 'f', 2) + " ms (mean +" +
                    QString::number(with.second - without.second, 'f', 2) + " ms)"};
}

// The longest time the GUI thread gives no turn to its event loop while
// "All" opens on a large recording: from the press until the averages are
// in the plot and painted. A 1 ms timer stands for the user's input.
void benchAllStall(const QString &path, const QString &note, QList<Row> &rows)
{
    auto window = windowWithSelection(path);
    if (!window) {
        rows << Row{"GUI-thread stall while All opens", "not measured",
                    "the recording did not load"};
        return;
    }
    // Lets events left over from opening the window run first, so they are not taken for part of
    // the stall.
    QCoreApplication::processEvents();
    // Wall clock and the GUI thread's own processor time between turns: on a
    // busy machine the first also counts the time other work held the cores.
    const auto threadCpuNs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    };
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    qint64 lastCpu = 0;
    qint64 longestCpu = 0;
    // Closes the gap since the previous turn and starts the next, on both clocks. Turns at 0, 1
    // and 41 ms leave a longest gap of 40 ms.
    const auto turn = [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        longest = std::max(longest, now - last);
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    };
    // The timer fires only when the event loop gets its turn, so the distance between two ticks
    // shows how long the thread was busy.
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, turn);
    ticker.start();
    // Restarting the clock matches last being 0, and the processor time is read right after it, so
    // both gaps begin at the press.
    clock.start();
    lastCpu = threadCpuNs();
    window->plotAllEmotions();
    // Called by hand because no tick can arrive while plotAllEmotions runs. This makes the call
    // itself count as one gap of its own.
    turn();
    // Without such an object the wait is skipped and the figures cover the opening and the
    // painting alone.
    const auto *averages = window->findChild<EmotionAverages *>();
    while (averages && !averages->isReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // Taken before the replot is asked for, so it tells when the averages were there and not when
    // they were painted.
    const double ready = clock.nsecsElapsed() / 1e6;
    // The plot's paint with all its series follows.
    for (DataPlot *plot : openPlots())
        plot->findChild<QCustomPlot *>()->replot(QCustomPlot::rpQueuedReplot);
    // The replot was only queued, so the loop is kept turning for 300 ms to let it happen while
    // the ticker still watches.
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // Counts the stretch since the last tick as well, in case the longest gap is the final one.
    turn();
    ticker.stop();
    closePlots();

    rows << Row{"GUI-thread stall while All opens, " + note,
                QString::number(longest / 1e6, 'f', 1) + " ms",
                "longest wall-clock gap between two event-loop turns from the press until the "
                "plot is painted; the GUI thread's own longest work between two turns " +
                    QString::number(longestCpu / 1e6, 'f', 1) +
                    " ms; the averages, worked out on a worker thread (before: on the GUI "
                    "thread, all of it a stall), were ready after " +
                    QString::number(ready, 'f', 0) + " ms"};
}

// The per-frame counts the loader adds to every load, against the load
// without them, from the same runs.
void benchAggregates(const QString &path, int runs, QList<Row> &rows)
{
    // One sample of each per run: the load and the counting are timed on the same model, so their
    // ratio compares like with like. Unlike benchLoad, this happens in the present process.
    QList<double> loads;
    QList<double> counts;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<MappingRawData> model;
        {
            // As in childLoad, the reader and the builder are torn down within the timed load.
            XMLHandler reader(path);
            MappingDataBuilder builder;
            reader.parse(&builder);
            model.reset(builder.getMappingRawData());
        }
        loads << timer.nsecsElapsed() / 1e9;
        if (!model) {
            rows << Row{"Per-frame aggregates", "not measured", "the recording did not load"};
            return;
        }
        timer.restart();
        // The constructor does the counting, so building the object is all there is to time.
        const FrameAggregates aggregates(model->getFrames());
        counts << timer.nsecsElapsed() / 1e9;
        if (aggregates.frameCount() != model->getFrames().size())
            std::fprintf(stderr, "aggregates miss frames\n");
    }
    const QString size =
        QString::number(QFileInfo(path).size() / (1024.0 * 1024.0), 'f', 1) + " MB";
    // The addition as a share of the load: 0.05 s on top of 1 s reads +5.0 %.
    rows << Row{"Per-frame aggregates " + size, QString::number(median(counts), 'f', 3) + " s",
                "+" + QString::number(100 * median(counts) / median(loads), 'f', 1) +
                    " % on the load without them (" + QString::number(median(loads), 'f', 3) +
                    " s, same runs; target <= 10 %)"};
}

// A group expression against the loop one would write by hand for the same
// test, over one frame of 10,000 agents.
void benchGroupExpression(QList<Row> &rows)
{
    // Each agent carries all five names with fear in second place, so the loops by hand look at
    // two emotions per agent before they decide.
    const QStringList names{"happy", "fear", "hope", "surprise", "relieved"};
    Frame frame(0);
    QRandomGenerator random(7);
    for (int i = 0; i < 10000; ++i) {
        auto *agent = new Agent(i, QPointF(random.bounded(100.0), random.bounded(100.0)),
                                QStringLiteral("agent%1").arg(i));
        for (const QString &name : names)
            agent->addEmotion(new Emotion(name, random.bounded(1.0)));
        frame.addAgent(agent);
    }
    struct Case
    {
        const char *text;
        // A plain function pointer, so the loops written for it must not capture anything.
        bool (*byHand)(const Agent &);
    };
    // Static, so that lambdas without captures can use it, and so that no string is built for each
    // agent.
    static const QString fear = QStringLiteral("fear");
    // The first emotion called fear decides the result, and an agent without one does not match.
    // The loops have to give the same answer as the text beside them, since the match counts are
    // compared below.
    const Case cases[] = {{"fear > 0.5",
                           [](const Agent &agent) {
                               for (const Emotion *emotion : agent.getEmotions()) {
                                   if (emotion->getName() == fear)
                                       return emotion->getIntensity() > 0.5;
                               }
                               return false;
                           }},
                          {"fear > 0.5 and x < 50", [](const Agent &agent) {
                               for (const Emotion *emotion : agent.getEmotions()) {
                                   if (emotion->getName() == fear)
                                       return emotion->getIntensity() > 0.5 &&
                                              agent.getPosition().x() < 50;
                               }
                               return false;
                           }}};
    // Fifty passes over 10,000 agents make 500,000 tests per sample; dividing by the passes gives
    // the time for one frame.
    constexpr int passes = 50;
    for (const Case &test : cases) {
        // Parsed once, outside the timing: only the matching is compared with the loop.
        const GroupExpression expression = GroupExpression::parse(QString::fromLatin1(test.text));
        QList<double> parsed;
        QList<double> byHand;
        // A match adds 1. The sums keep the loops from being optimised away and also check the
        // answers against each other. At most 7 x 50 x 10,000 = 3,500,000 matches come together,
        // which an int holds.
        int matchedParsed = 0;
        int matchedByHand = 0;
        for (int round = 0; round < 7; ++round) {
            QElapsedTimer timer;
            timer.start();
            for (int pass = 0; pass < passes; ++pass) {
                for (const Agent *agent : frame.getAgents())
                    matchedParsed += expression.matches(*agent);
            }
            parsed << timer.nsecsElapsed() / 1e6 / passes;
            timer.restart();
            for (int pass = 0; pass < passes; ++pass) {
                for (const Agent *agent : frame.getAgents())
                    matchedByHand += test.byHand(*agent);
            }
            byHand << timer.nsecsElapsed() / 1e6 / passes;
        }
        // A disagreement is reported but does not drop the row, so this message has to be looked
        // for before the ratio is believed.
        if (matchedParsed != matchedByHand)
            std::fprintf(stderr, "the expression and the loop disagree on %s\n", test.text);
        rows << Row{QStringLiteral("Group `%1`, 10000 agents").arg(QLatin1String(test.text)),
                    QString::number(median(parsed), 'f', 3) + " ms",
                    "hand-written loop " + QString::number(median(byHand), 'f', 3) + " ms; " +
                        QString::number(median(parsed) / median(byHand), 'f', 2) +
                        " x (target <= 3 x)"};
    }
}

} // namespace

// Child modes are handled first and return before any QApplication exists, so a child's memory
// baseline and peak are free of it. Otherwise one shared list of rows is filled by the chosen
// measurements. The modes that run alone are tested in turn, and the first one found prints its
// table and returns.
int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child-load") == 0)
        return childLoad(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--child-read") == 0)
        return childRead(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--child-bare") == 0)
        return childBare(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--child-bare-expat") == 0)
        return childBareExpat(QString::fromLocal8Bit(argv[2]));
#ifdef ORVELLE_BENCH_LIBXML2
    if (argc == 3 && qstrcmp(argv[1], "--child-bare-libxml2") == 0)
        return childBareLibxml2(QString::fromLocal8Bit(argv[2]));
#endif

    // Has to come before the QApplication, which chooses its platform plugin on construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Can be combined with modes that generate recordings: it drops the 9000-frame load, uses 900
    // frames for the plots and aggregates, and shortens the long recording to 20,000 frames.
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));

    QTemporaryDir folder;
    // The map remembers its legend's visibility; not in the user's settings.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // Needs to stand before the first window or map is built, since from then on settings may be
    // read and written.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    QList<Row> rows;
    // --playback: only the playback steps.
    const bool playbackOnly = app.arguments().contains(QStringLiteral("--playback"));
    // --clock: only the clock's step at 1,000 and 1,000,000 frames.
    if (app.arguments().contains(QStringLiteral("--clock"))) {
        benchClock(rows);
        printTable(rows);
        return 0;
    }
    // --runs: only the steps of runs side by side.
    if (app.arguments().contains(QStringLiteral("--runs"))) {
        benchRuns(1000, rows);
        printTable(rows);
        return 0;
    }
    // 100 agents with 5 emotions, a goal and a belief write about 23 kB a
    // frame, so these frame counts give about 1, 20 and 200 MB.
    const QList<int> frameCounts = quick ? QList<int>{45, 900} : QList<int>{45, 900, 9000};
    // Generates each frame count once and hands out the same file afterwards, so the loads and the
    // plots share it. It ends the program on failure, so callers can use the path without a test.
    auto recording = [&folder](int frames) {
        const QString path = folder.filePath(QStringLiteral("recording_%1.xml").arg(frames));
        if (!QFile::exists(path) && !generate(path, frames)) {
            std::fprintf(stderr, "could not generate %s\n", qPrintable(path));
            std::exit(1);
        }
        return path;
    };
    // --pieces: only reading whole against reading in pieces.
    if (app.arguments().contains(QStringLiteral("--pieces"))) {
        benchPieces(recording(900), folder.path(), rows);
        printTable(rows);
        return 0;
    }
    // --agents: only the map's step at 1,000 to 100,000 agents beside its floors.
    if (app.arguments().contains(QStringLiteral("--agents"))) {
        for (int agents : {1000, 10000, 100000})
            benchAgentScale(agents, rows);
        printTable(rows);
        return 0;
    }
    if (app.arguments().contains(QStringLiteral("--huge"))) {
        // About 1 GB, loaded once; nothing else is measured.
        benchLoad(recording(45000), 1, rows);
        printTable(rows);
        return 0;
    }
    // --all-stall: only the stall while "All" opens on 2,000 agents x 2,000
    // frames (about 0.9 GB).
    if (app.arguments().contains(QStringLiteral("--all-stall"))) {
        // Named and generated apart from the lambda above, which knows only the number of frames
        // and would use 100 agents.
        const QString path = folder.filePath(QStringLiteral("recording_2000x2000.xml"));
        if (!generate(path, 2000, 2000)) {
            std::fprintf(stderr, "could not generate %s\n", qPrintable(path));
            return 1;
        }
        benchAllStall(path, "2000 agents x 2000 frames", rows);
        printTable(rows);
        return 0;
    }
    // --population: the per-frame aggregates and group expressions.
    if (app.arguments().contains(QStringLiteral("--population"))) {
        benchGroupExpression(rows);
        printTable(rows);
        // The group rows are printed before this because the recording may take long to generate
        // and load; the second table then repeats them.
        benchAggregates(recording(quick ? 900 : 9000), 3, rows);
        printTable(rows);
        return 0;
    }
    // --plots: only the plots over long recordings; --load: only the loads.
    const bool plotsOnly = app.arguments().contains(QStringLiteral("--plots"));
    // An empty list skips the loads for the modes that do not want them. The small recordings are
    // loaded 9 times, since short timings scatter more, and the one with 9000 frames 3 times. The
    // table is printed after each size.
    for (int frames : playbackOnly || plotsOnly ? QList<int>{} : frameCounts) {
        benchLoad(recording(frames), frames >= 9000 ? 3 : 9, rows);
        printTable(rows);
    }
    if (app.arguments().contains(QStringLiteral("--load")))
        return 0;
    // With --plots everything up to the long recordings is passed over.
    if (!plotsOnly) {
        for (int agents : {100, 1000, 10000})
            benchPlayback(agents, false, rows);
        for (int agents : {1000, 10000})
            benchPlayback(agents, true, rows);
        benchRuns(1000, rows);
        benchClock(rows);
        printTable(rows);
        if (playbackOnly)
            return 0;
        const int plottedFrames = quick ? 900 : 9000;
        benchPlots(recording(plottedFrames), plottedFrames, rows);
        printTable(rows);
    }

    // Plots follow the number of frames, not the times: 100,000 frames of
    // two agents, and 45 frames whose last one is at 5,000,000 s.
    const QString longPath = folder.filePath(QStringLiteral("recording_100000.xml"));
    const QString spanPath = folder.filePath(QStringLiteral("recording_45_long.xml"));
    // 45 frames have 44 gaps between them, so a step of 5000000 / 44, about 113636.36 s, puts the
    // last frame at 5,000,000 s when the first is at 0.
    if (!generate(longPath, quick ? 20000 : 100000, 2, 1.0) ||
        !generate(spanPath, 45, 100, 5000000.0 / 44)) {
        std::fprintf(stderr, "could not generate the long recordings\n");
        return 1;
    }
    // Playback is measured only here: 300 steps from the middle fit even into the short version of
    // 20,000 frames, where they run from about 10,000 to 10,300.
    benchPlotScale(longPath, quick ? "20000 frames, 2 agents" : "100000 frames, 2 agents", true,
                   rows);
    // With just 45 frames those 300 steps would wrap round several times, so only opening and
    // painting the plots is measured.
    benchPlotScale(spanPath, "45 frames up to 5000000 s, 100 agents", false, rows);
    printTable(rows);
    return 0;
}
