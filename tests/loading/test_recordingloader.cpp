/*
 * Drives RecordingLoader from start to result: a load on another thread with progress, its
 * outcomes for good and bad content, cancelling, a refused second load and destruction in
 * mid-load. Most tests write a generated recording into a shared temporary folder, call load() and
 * collect the result through waitForResult(). The last tests check where the background picture is
 * looked for, and compare twenty loads of an example recording line by line with what
 * QXmlStreamReader reads from the same file. Bounds on time and live heap bytes show that a
 * stopped load ends soon and gives its memory back.
 */
#include "liveheap.h"
#include "mappingrawdata.h"
#include "recordingloader.h"
#include "recordingwriter.h"
#include "testclasses.h"

#include "agent.h"
#include "emotion.h"
#include "frame.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

namespace {

// A recording that takes the loader a good part of a second even in an
// optimised build, so that it can be caught while it runs.
const QByteArray &largeRecording()
{
    // Built at the first call and kept, so the three tests that load it pay for the text once, and
    // its memory is already counted when they take their heap figure.
    static const QByteArray text = RecordingWriter::grid(500, 100);
    return text;
}

// Call it straight after load(), with no turn of the event loop between: a finished signal
// delivered before the spy is attached would be missed, and the wait would end in qFatal after a
// minute.
LoadResult waitForResult(RecordingLoader &loader)
{
    QSignalSpy finished(&loader, &RecordingLoader::finished);
    if (!finished.wait(60000))
        qFatal("the load did not finish");
    return loader.takeResult();
}

// One line per agent and frame: its number, id, emotions, goals and beliefs.
QStringList agentLines(const MappingRawData &model)
{
    // An agent feeling happy at 0.5 and fear at 1 gets [happy=0.5,fear=1] in its line. The
    // overload below must build exactly the same format, or the comparison in
    // repeatedLoadsMatchTheFile() fails for every agent.
    QStringList lines;
    for (const Frame *frame : model.getFrames()) {
        for (const Agent *agent : frame->getAgents()) {
            QStringList emotions;
            for (const Emotion *emotion : agent->getEmotions())
                emotions << emotion->getName() + QLatin1Char('=') +
                                QString::number(emotion->getIntensity());
            // The numbers go in one by one, the texts in a single arg() call. That call replaces
            // its places in one pass, so a goal that itself contains something like %6 is not
            // filled in again.
            lines << QStringLiteral("t=%1 #%2 %3 [%4] goals[%5] beliefs[%6]")
                         .arg(frame->getTime())
                         .arg(agent->getNumber())
                         .arg(agent->getId(), emotions.join(QLatin1Char(',')),
                              agent->getGoals().join(QLatin1Char('|')),
                              agent->getBeliefs().join(QLatin1Char('|')));
        }
    }
    return lines;
}

// The same lines read from the file by another parser, for recordings whose
// agents carry ids and whose texts are attributes.
QStringList agentLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(fileName));
    QXmlStreamReader xml(&file);
    QStringList lines;
    // Gives each id the number of its first appearance, counted from 0 over the whole file and not
    // per frame.
    QHash<QString, int> numbers;
    QString time;
    QString id;
    QStringList emotions;
    QStringList goals;
    QStringList beliefs;
    while (!xml.atEnd()) {
        xml.readNext();
        // The line is made at the end tag, when the emotions, goals and beliefs between the two
        // tags have been collected.
        if (xml.isEndElement() && xml.name() == QLatin1String("a")) {
            lines << QStringLiteral("t=%1 #%2 %3 [%4] goals[%5] beliefs[%6]")
                         .arg(time)
                         .arg(numbers.value(id))
                         .arg(id, emotions.join(QLatin1Char(',')), goals.join(QLatin1Char('|')),
                              beliefs.join(QLatin1Char('|')));
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("f")) {
            // Going through a double and back brings the text into the form the model's lines
            // have: "0.50" and "0.5" both give 0.5.
            time = QString::number(attributes.value(QLatin1String("t")).toDouble());
        } else if (xml.name() == QLatin1String("a")) {
            id = attributes.value(QLatin1String("n")).toString();
            // The map's size serves as the default only for an id not seen yet. Ids a, b, a get 0,
            // 1 and again 0.
            numbers.insert(id, numbers.value(id, int(numbers.size())));
            // The lists are shared by all agents of the file, so they must be emptied here;
            // otherwise an agent would carry on the entries of the one before.
            emotions.clear();
            goals.clear();
            beliefs.clear();
        } else if (xml.name() == QLatin1String("e") && attributes.hasAttribute("i")) {
            // An e without an i is no emotion: the colour entries of the area are e elements too,
            // but carry r, g and b.
            emotions << attributes.value(QLatin1String("n")).toString() + QLatin1Char('=') +
                            QString::number(attributes.value(QLatin1String("i")).toDouble());
        } else if (xml.name() == QLatin1String("g")) {
            goals << attributes.value(QLatin1String("d")).toString();
        } else if (xml.name() == QLatin1String("b")) {
            beliefs << attributes.value(QLatin1String("d")).toString();
        }
    }
    // A half-read reference would make every later comparison meaningless, so a parse error ends
    // the whole run.
    if (xml.hasError())
        qFatal("%s: %s", qPrintable(fileName), qPrintable(xml.errorString()));
    return lines;
}

} // namespace

class TestRecordingLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsOffThisThreadWithProgress();
    void outcomes_data();
    void outcomes();
    void cancelStopsSoonAndFreesWhatWasBuilt();
    void secondLoadIsRefusedWhileOneRuns();
    void destroyedWhileLoading();
    void backgroundLookup_data();
    void backgroundLookup();
    void repeatedLoadsMatchTheFile();

private:
    QString write(const QString &name, const QByteArray &content);

    // Shared by the tests and removed with the test object. Files written under the same name,
    // such as large.xml, replace one another.
    QTemporaryDir directory;
};

void TestRecordingLoader::initTestCase()
{
    QVERIFY(directory.isValid());
}

// Writes the content and gives its full path. A failure or a short write ends the run, since the
// tests would otherwise judge the loader by the wrong input. The file is closed on return, so the
// content is complete on disk when load() opens it.
QString TestRecordingLoader::write(const QString &name, const QByteArray &content)
{
    const QString path = directory.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestRecordingLoader::loadsOffThisThreadWithProgress()
{
    const QString path = write("progress.xml", RecordingWriter::grid(300, 20));
    RecordingLoader loader;
    // Attached before load(), so that the first report is counted as well.
    QSignalSpy progress(&loader, &RecordingLoader::progressChanged);
    QVERIFY(loader.load(path));
    QVERIFY(loader.isLoading());
    const LoadResult result = waitForResult(loader);
    QVERIFY(!loader.isLoading());

    QVERIFY(result.isClean());
    QCOMPARE(result.fileName, path);
    QCOMPARE(result.model->getFrames().size(), 300);
    // The model is the receiving thread's, like anything made here.
    QCOMPARE(result.model->thread(), QThread::currentThread());

    // Sorted and without equal neighbours together mean strictly rising: 10, 20, 100 passes, while
    // 10, 10, 100 fails at adjacent_find, which must reach the end of the list.
    QList<int> percents;
    for (const QList<QVariant> &signal : progress)
        percents << signal.at(0).toInt();
    QVERIFY(percents.size() > 2);
    QCOMPARE(percents.last(), 100);
    QVERIFY2(std::is_sorted(percents.begin(), percents.end()),
             qPrintable(QDebug::toString(percents)));
    QCOMPARE(std::adjacent_find(percents.begin(), percents.end()), percents.end());
}

void TestRecordingLoader::outcomes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("errors");
    // Null when no problem is expected.
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("line");

    const QByteArray clean = RecordingWriter::grid(2, 1);
    QTest::newRow("clean") << clean << 2 << QString() << QString() << 0;
    QByteArray outOfBounds = clean;
    // Both frames hold this intensity, so one replacement yields two errors, at t=0 and t=1, and
    // the model still arrives with both frames.
    outOfBounds.replace("i=\"0.75\"", "i=\"1.5\"");
    QTest::newRow("content errors keep the model")
        << outOfBounds << 2
        << QStringLiteral("Error in frame t=0 agent n=0 (id 'agent0'): intensity out of bounds. "
                          "Must be [0,1].\n"
                          "Error in frame t=1 agent n=0 (id 'agent0'): intensity out of bounds. "
                          "Must be [0,1].\n")
        << QString() << 0;
    QTest::newRow("foreign root") << QByteArray("<recording version=\"1.0\"/>") << 0 << QString()
                                  << QStringLiteral("The file is not a Orvelle file.") << 0;
    QTest::newRow("broken XML") << clean.left(clean.indexOf("</f>")) + "</a>" << 0 << QString()
                                << QStringLiteral("Parse error at line 5, column ") << 5;
    // Keeps everything before the first frame and closes the frame set at once. This is
    // well-formed and still a problem for the loader, which wants something to show.
    QByteArray noFrames = clean.left(clean.indexOf("<f ")) + "</frame_set></orvelle>";
    QTest::newRow("frame set without frames")
        << noFrames << 0 << QString()
        << QStringLiteral("The element frame_set holds no frame: there is nothing to show.") << 0;
}

void TestRecordingLoader::outcomes()
{
    QFETCH(QByteArray, content);
    QFETCH(int, frames);
    QFETCH(QString, errors);
    QFETCH(QString, problem);
    QFETCH(int, line);

    RecordingLoader loader;
    QVERIFY(loader.load(write("outcome.xml", content)));
    const LoadResult result = waitForResult(loader);
    QVERIFY(!result.cancelled);
    QCOMPARE(result.errorsText(), errors.isNull() ? QStringLiteral("") : errors);
    // Content errors and a problem are separate: errors leave a usable model, a problem leaves
    // none. The clean check at the end holds only when both are missing.
    QCOMPARE(result.problem.has_value(), !problem.isNull());
    if (result.problem) {
        QVERIFY2(result.problem->text.startsWith(problem), qPrintable(result.problem->text));
        QCOMPARE(result.problem->line, qint64(line));
        // Nothing of a recording that cannot be shown is handed over.
        QVERIFY(!result.model);
    } else {
        QCOMPARE(result.model->getFrames().size(), frames);
    }
    QCOMPARE(result.isClean(), problem.isNull() && errors.isNull());
}

void TestRecordingLoader::cancelStopsSoonAndFreesWhatWasBuilt()
{
    const QString path = write("large.xml", largeRecording());
    // Taken after the text is built and written, so that the difference measures the load alone.
    const std::ptrdiff_t before = LiveHeap::bytes();
    {
        RecordingLoader loader;
        QSignalSpy finished(&loader, &RecordingLoader::finished);
        QElapsedTimer clock;
        // Cancelled once a tenth is read, when the model is well under way.
        connect(&loader, &RecordingLoader::progressChanged, &loader, [&](int percent) {
            // The clock doubles as the mark that cancel() was called. Later reports above ten
            // percent must not start it again, or the time measured would be too short.
            if (percent >= 10 && !clock.isValid()) {
                clock.start();
                loader.cancel();
            }
        });
        QVERIFY(loader.load(path));
        QVERIFY(finished.wait(60000));
        // If the load ended before the cancel, the limit below would prove nothing, so the test
        // fails with its own message.
        QVERIFY2(clock.isValid(), "finished before a tenth was read");
        QVERIFY2(clock.elapsed() <= 200, qPrintable(QString::number(clock.elapsed())));
        const LoadResult result = loader.takeResult();
        // A cancelled load is neither a success nor a failure: it has no model and no problem,
        // only the flag.
        QVERIFY(result.cancelled);
        QVERIFY(!result.model);
        QVERIFY(!result.problem);
    }
    // What stays is the spies' and the event system's small change; the
    // model of a tenth of this file is megabytes.
    QVERIFY2(LiveHeap::bytes() - before < 64 * 1024,
             qPrintable(QString::number(LiveHeap::bytes() - before)));
}

void TestRecordingLoader::secondLoadIsRefusedWhileOneRuns()
{
    const QString first = write("large.xml", largeRecording());
    const QString second = write("second.xml", RecordingWriter::grid(2, 1));
    RecordingLoader loader;
    QSignalSpy finished(&loader, &RecordingLoader::finished);
    // The large recording is still being read when the next line asks for the second load, which
    // is what makes the refusal certain.
    QVERIFY(loader.load(first));
    QVERIFY(!loader.load(second));
    QVERIFY(finished.wait(60000));
    // The refused request left the running load alone.
    const LoadResult result = loader.takeResult();
    QCOMPARE(result.fileName, first);
    QVERIFY(result.isClean());
    QCOMPARE(result.model->getFrames().size(), 500);
    // Leaves time for a second finished signal, should the refused request have queued one after
    // all.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
    // Once it is done, the next load is taken.
    QVERIFY(loader.load(second));
    QCOMPARE(waitForResult(loader).fileName, second);
}

void TestRecordingLoader::destroyedWhileLoading()
{
    const QString path = write("large.xml", largeRecording());
    const std::ptrdiff_t before = LiveHeap::bytes();
    // Lives outside the block because it is read after the loader is gone.
    QElapsedTimer clock;
    {
        RecordingLoader loader;
        QVERIFY(loader.load(path));
        QTest::qWait(100);
        // Started as the last statement of the block, so the time read below is that of the
        // loader's destructor.
        clock.start();
    }
    QVERIFY2(clock.elapsed() <= 200, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(LiveHeap::bytes() - before < 64 * 1024,
             qPrintable(QString::number(LiveHeap::bytes() - before)));
    // Progress still queued for the gone loader must not reach it.
    QTest::qWait(50);
}

void TestRecordingLoader::backgroundLookup_data()
{
    QTest::addColumn<QString>("written");
    // Where the picture lies: "beside" the recording, "working" directory.
    QTest::addColumn<QStringList>("pictures");
    // The picture drawn, relative to the test folder; null when none is found.
    QTest::addColumn<QString>("found");

    QTest::newRow("beside the recording")
        << "pictures/map.png" << QStringList{"beside"} << "recordings/pictures/map.png";
    QTest::newRow("beside wins over the working directory")
        << "pictures/map.png" << QStringList{"beside", "working"} << "recordings/pictures/map.png";
    QTest::newRow("working directory as before")
        << "pictures/map.png" << QStringList{"working"} << "working/pictures/map.png";
    // A path starting with a slash is looked up as it stands and not below the recording's folder.
    QTest::newRow("absolute path beside is not taken")
        << "/nonexistent/map.png" << QStringList{} << QString();
    QTest::newRow("nowhere") << "pictures/map.png" << QStringList{} << QString();
}

void TestRecordingLoader::backgroundLookup()
{
    QFETCH(QString, written);
    QFETCH(QStringList, pictures);
    QFETCH(QString, found);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir(root.path()).mkpath("recordings");
    QDir(root.path()).mkpath("working");
    const QString path = root.filePath("recordings/map.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The third argument is the picture path, written into the recording as the row gives it.
    file.write(RecordingWriter::grid(1, 1, written.toUtf8()));
    file.close();
    for (const QString &place : pictures) {
        const QString picture =
            root.filePath((place == "beside" ? "recordings/" : "working/") + written);
        QDir().mkpath(QFileInfo(picture).absolutePath());
        // Opening for writing creates an empty file. That is enough, as the lookup asks for a file
        // and not for a valid picture.
        QFile png(picture);
        QVERIFY(png.open(QIODevice::WriteOnly));
    }

    // The working directory belongs to the whole process. It is put back before the checks on the
    // result, because a failed check leaves the function at once and later tests would run in a
    // folder that is deleted.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root.filePath("working")));
    const LoadResult result = RecordingLoader::loadNow(path);
    // Where the map view will look for the picture, in this working directory.
    const QString drawn = result.model
                              ? QFileInfo(result.model->getBackgroundImage()).canonicalFilePath()
                              : QString();
    QDir::setCurrent(previous);

    QVERIFY(result.model);
    if (found.isNull()) {
        // The message names the path as the recording wrote it.
        QCOMPARE(
            result.errorsText(),
            QStringLiteral("Error: the background image file %1 wasn't found.\n").arg(written));
    } else {
        QCOMPARE(result.errorsText(), QString(""));
        // Canonical on both sides, so a temporary folder reached through a link still compares
        // equal.
        QCOMPARE(drawn, QFileInfo(root.filePath(found)).canonicalFilePath());
    }
}

void TestRecordingLoader::repeatedLoadsMatchTheFile()
{
    // Reload, Open and Recent load again and again in one process; each
    // model must hold the file's texts, whatever memory the ones before it
    // left behind.
    const QString path = QStringLiteral(ORVELLE_SOURCE_DIR "/examples/emotional_map.xml");
    const QStringList expected = agentLines(path);
    // 241 frames of 30 agents make 7230 lines. An empty or shortened example would otherwise let
    // the comparison pass with little to compare.
    QCOMPARE(expected.size(), 241 * 30);
    QVERIFY(expected.first().contains(QLatin1String("food is in the orchard")));

    // The fixed seed gives the same lengths and the same order of frees in each run, so a failure
    // can be repeated.
    std::mt19937 random(11);
    std::vector<QString> clutter;
    std::optional<QStringList> first;
    RecordingLoader loader;
    for (int load = 0; load < 20; ++load) {
        // Texts of the recording's lengths come and go between loads, so
        // that freed buffers are taken again at once.
        for (int i = 0; i < 4000; ++i) {
            // Lengths run from 0 to 39 characters.
            const auto length = qsizetype(random() % 40);
            clutter.emplace_back(length, QLatin1Char('x'));
            // About every second text is dropped from a random place, by a swap with the last one,
            // so the freed buffers lie scattered among living ones.
            if (random() % 2) {
                std::swap(clutter[random() % clutter.size()], clutter.back());
                clutter.pop_back();
            }
        }
        LoadResult result;
        // Odd loads go through a loader that is used again and again, even ones through the static
        // call, so both ways follow each other in one process.
        if (load % 2) {
            QVERIFY(loader.load(path));
            result = waitForResult(loader);
        } else {
            result = RecordingLoader::loadNow(path);
        }
        QVERIFY2(result.model, qPrintable(QString::number(load)));
        const QStringList lines = agentLines(*result.model);
        if (!first)
            first = lines;
        const QStringList &firstLines = *first;
        // Agreement with the first load shows that nothing changes over time; agreement with the
        // other parser shows that the first load was right.
        for (const QStringList *wanted : {&firstLines, &expected}) {
            // With both ends given, a list that is too short or too long also stops the
            // comparison; the side that ran out is reported as nothing.
            const auto wrong =
                std::mismatch(lines.cbegin(), lines.cend(), wanted->cbegin(), wanted->cend());
            if (wrong.first != lines.cend() || wrong.second != wanted->cend())
                QFAIL(qPrintable(
                    QStringLiteral("load %1 reads\n%2\ninstead of\n%3")
                        .arg(load)
                        .arg(wrong.first == lines.cend() ? "nothing" : *wrong.first,
                             wrong.second == wanted->cend() ? "nothing" : *wrong.second)));
        }
    }
}

ORVELLE_TEST_CLASS(TestRecordingLoader)

#include "test_recordingloader.moc"
