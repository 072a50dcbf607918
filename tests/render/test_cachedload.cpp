// orvelle-render with the index: tasks the index answers give the bytes a
// full read gives, an index is used only for the file as it is, and a read
// that is not whole and clean keeps none.
#include "recordingindex.h"
#include "recordingwriter.h"
#include "renderprocess.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {

// Tests that need another recording write it under this name, which replaces the example and
// leaves its background in place.
const QString recordingName = QStringLiteral("map.xml");

// A file that cannot be opened reads as empty, so two missing outputs would compare equal. The
// tests therefore check that the reference output is not empty before comparing with it.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The example recording with its background, in the folder.
QString writeExample(const TemporaryFolder &files)
{
    files.write(QStringLiteral("background.png"),
                contentOf(QStringLiteral(ORVELLE_EXAMPLES "/background.png")));
    return files.write(recordingName,
                       contentOf(QStringLiteral(ORVELLE_EXAMPLES "/emotional_map.xml")));
}

// The task's arguments with OUT made a name in that folder.
QStringList withOutput(QStringList arguments, const TemporaryFolder &files, const QString &folder)
{
    QDir().mkpath(files.path(folder));
    // Replaces OUT wherever it stands in an argument, so OUT.png becomes <folder>/out.png and
    // OUT2.csv becomes <folder>/out2.csv. A task can thus name several outputs, and the same task
    // can run into several folders.
    for (QString &argument : arguments)
        argument.replace(QLatin1String("OUT"), files.path(folder) + QLatin1String("/out"));
    return arguments;
}

// The first argument that names an output, empty when there is none. For a command with several
// tasks the order matters: only the output named first is compared.
QString outputIn(const QStringList &arguments, const TemporaryFolder &files, const QString &folder)
{
    const QString prefix = files.path(folder) + QLatin1String("/out");
    for (const QString &argument : withOutput(arguments, files, folder)) {
        if (argument.startsWith(prefix))
            return argument;
    }
    return QString();
}

// A folder that does not exist lists as empty, so this also serves where the cache was never
// created.
QStringList indexFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.oidx")}, QDir::Files);
}

// Moves every frame of the recording's index a long way on and draws its
// agents larger: an output made from the index shows it.
void alterIndex(const QString &cache, const QString &recording)
{
    // Reading must succeed here, so the call also checks that the run before it kept an index. A
    // failed check leaves only this helper; the calling test goes on, already marked as failed.
    RecordingIndex index(cache);
    std::optional<IndexContent> content = index.read(recording);
    QVERIFY2(content, qPrintable(index.errorString()));
    // The shift alone would not show in a picture of the last frame: at --time 9999 the last frame
    // is still the latest one after 1000 is added to its time. The doubled agent size covers that
    // case.
    for (double &time : content->times)
        time += 1000;
    content->agentEllipseSize *= 2;
    QVERIFY2(index.write(*content), qPrintable(index.errorString()));
}

// Runs the task on the recording with that cache; the output's bytes.
QByteArray made(const QStringList &task, const TemporaryFolder &files, const QString &folder,
                const QString &cache, const QStringList &more = {})
{
    // Extra options come before the task and the recording comes last. The home folder becomes
    // XDG_CACHE_HOME, so the user's own cache stays out of it.
    const RenderProcess result = RenderProcess::run(QStringList{"--quiet", "--cache-dir", cache} +
                                                        more + withOutput(task, files, folder) +
                                                        QStringList{files.path(recordingName)},
                                                    files.path(QStringLiteral("home")));
    // A failed run is only logged here, and the test notices it by the output that is missing.
    // Callers give every run in a test its own folder, since an output left by an earlier run
    // would hide the failure.
    if (result.status != 0)
        qWarning("%s", qPrintable(result.err));
    return contentOf(outputIn(task, files, folder));
}

// Tasks that the index can answer alone. Outputs are compared byte for byte, so the movie, the
// pictures and the compressed table must come out identical in every run as well.
void addAnswerableTasks()
{
    QTest::addColumn<QStringList>("task");
    QTest::newRow("picture") << QStringList{"--time", "30.2", "--legend", "-o", "OUT.png"};
    QTest::newRow("picture of the last frame")
        << QStringList{"--time", "9999", "--size", "200x120", "-o", "OUT.png"};
    QTest::newRow("movie") << QStringList{"--video", "OUT.mp4", "--from", "10", "--to", "12"};
    QTest::newRow("average as CSV") << QStringList{"--plot", "average", "-o", "OUT.csv"};
    QTest::newRow("average as picture") << QStringList{"--plot", "average", "-o", "OUT.png"};
    QTest::newRow("shares as CSV") << QStringList{"--plot", "shares", "-o", "OUT.csv"};
    QTest::newRow("shares as picture") << QStringList{"--plot", "shares", "-o", "OUT.png"};
    QTest::newRow("frames table") << QStringList{"--table", "frames", "-o", "OUT.csv"};
    QTest::newRow("density heat map")
        << QStringList{"--heatmap", "density", "--from", "20", "--to", "60", "-o", "OUT.png"};
    QTest::newRow("strongest emotion heat map as CSV")
        << QStringList{"--heatmap", "strongest:fear", "--cells", "25", "--from",
                       "0",         "--to",           "120",     "-o", "OUT.csv"};
    QTest::newRow("heat map of one frame")
        << QStringList{"--heatmap", "strongest:happy", "--time", "30", "--legend", "-o", "OUT.png"};
    QTest::newRow("frames table compressed")
        << QStringList{"--table", "frames", "-o", "OUT.csv.gz"};
}

} // namespace

// Each test works in a temporary folder of its own and runs the real program, so no recording,
// cache or output passes from one test to the next.
class TestCachedLoad : public QObject
{
    Q_OBJECT

private slots:
    void sameAsAFullRead_data() { addAnswerableTasks(); }

    // Runs the task four times: without the cache for the reference, with an empty cache, with the
    // index that run kept, and with that index altered. The first three must agree and the last
    // must differ.
    void sameAsAFullRead()
    {
        QFETCH(QStringList, task);
        TemporaryFolder files;
        const QString recording = writeExample(files);
        const QString cache = files.path(QStringLiteral("cache"));

        const QByteArray full = made(task, files, QStringLiteral("full"), cache, {"--no-cache"});
        QVERIFY(!full.isEmpty());
        // The reference run must leave nothing behind, or the next run would not be a first read
        // that has to build the index.
        QVERIFY(indexFiles(cache).isEmpty());
        QCOMPARE(made(task, files, QStringLiteral("first"), cache), full);
        QCOMPARE(indexFiles(cache).size(), 1);
        QCOMPARE(made(task, files, QStringLiteral("again"), cache), full);

        // The last run did come from the index: one altered shows.
        alterIndex(cache, recording);
        // Equal bytes alone would not tell an index from a second full read. Only a run that took
        // its frames from the altered index can differ here.
        QVERIFY(made(task, files, QStringLiteral("moved"), cache) != full);
    }

    // Tasks that need what the index leaves out read the XML, whatever the
    // index says.
    void tasksThatNeedTheXml_data()
    {
        QTest::addColumn<QStringList>("task");
        QTest::newRow("picture with an agent picked")
            << QStringList{"--time", "30", "--select", "agent03", "-o", "OUT.png"};
        QTest::newRow("agents table") << QStringList{"--table", "agents", "-o", "OUT.csv"};
        QTest::newRow("an agent's emotions")
            << QStringList{"--plot", "emotions", "--agent", "agent02", "-o", "OUT.csv"};
        // The members of the group are chosen by a condition on their emotions, while the average
        // over all agents is among the tasks the index answers.
        QTest::newRow("a group's average")
            << QStringList{"--plot", "average", "--group", "happy > 0.3", "-o", "OUT.csv"};
        QTest::newRow("mean intensity heat map")
            << QStringList{"--heatmap", "emotion:fear", "--time", "50", "-o", "OUT.csv"};
        // The same table as CSV comes from the index, so here the kind of output decides.
        QTest::newRow("frames into a database")
            << QStringList{"--table", "frames", "-o", "OUT.sqlite"};
        // One task that needs the XML makes the whole command read it. The output compared is
        // OUT.csv, the frames table, which the index could have answered if it had been asked for
        // alone.
        QTest::newRow("with a task that needs it") << QStringList{
            "--table", "frames", "-o", "OUT.csv", "--table", "goals", "-o", "OUT2.csv"};
    }

    void tasksThatNeedTheXml()
    {
        QFETCH(QStringList, task);
        TemporaryFolder files;
        const QString recording = writeExample(files);
        const QString cache = files.path(QStringLiteral("cache"));
        // This run has the cache on, so it gives the reference and also leaves the index that is
        // altered next.
        const QByteArray full = made(task, files, QStringLiteral("full"), cache);
        QVERIFY(!full.isEmpty());
        alterIndex(cache, recording);
        // The opposite of the check in sameAsAFullRead: the altered index is still valid for the
        // file, so a task that took anything from it would show the moved times or larger agents.
        QCOMPARE(made(task, files, QStringLiteral("again"), cache), full);
    }

    // An index of another state of the file is not used, and the read
    // keeps a new one.
    void staleIndexIsNotUsed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("touched") << "touch";
        QTest::newRow("written again with its old time put back") << "rewrite";
        QTest::newRow("replaced by a copy") << "replace";
    }

    // The recording's content is the same after each change, so the first output stays the right
    // answer. The index is altered before the change, which makes any use of it visible.
    void staleIndexIsNotUsed()
    {
        QFETCH(QString, change);
        TemporaryFolder files;
        const QString recording = writeExample(files);
        const QString cache = files.path(QStringLiteral("cache"));
        const QStringList task{"--table", "frames", "-o", "OUT.csv"};
        const QByteArray full = made(task, files, QStringLiteral("full"), cache);
        alterIndex(cache, recording);

        QFile file(recording);
        const QDateTime modified = QFileInfo(recording).lastModified();
        const QByteArray bytes = contentOf(recording);
        if (change == QLatin1String("touch")) {
            // setFileTime() needs an open file, and ReadWrite opens it without emptying it.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(modified.addSecs(5), QFileDevice::FileModificationTime));
        } else if (change == QLatin1String("rewrite")) {
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The same bytes go into the same file, so its size and inode stay as they were. What
            // moves on is the status change time, which setFileTime() cannot put back.
            QCOMPARE(file.write(bytes), bytes.size());
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        } else {
            const QString copy = files.write(QStringLiteral("copy.xml"), bytes);
            // QFile::rename() does not overwrite, so the old file has to go first. The copy brings
            // an inode of its own under the old name.
            QVERIFY(QFile::remove(recording));
            QVERIFY(QFile::rename(copy, recording));
            QFile moved(recording);
            QVERIFY(moved.open(QIODevice::ReadWrite));
            QVERIFY(moved.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        file.close();

        QCOMPARE(made(task, files, QStringLiteral("after"), cache), full);
        RecordingIndex index(cache);
        const std::optional<IndexContent> content = index.read(recording);
        QVERIFY2(content, qPrintable(index.errorString()));
        // The altered index would begin at 1000, so 0 shows that the read after the change wrote a
        // new one that is valid for the file as it is now.
        QCOMPARE(content->times.front(), 0.0);
    }

    // A picture at a time, without an index, reads the recording up to the
    // frame after that time and draws what a whole read draws.
    void firstPictureReadsUpToItsFrame_data()
    {
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QStringList>("more");
        const QByteArray example = contentOf(QStringLiteral(ORVELLE_EXAMPLES "/emotional_map.xml"));
        QTest::newRow("the first frame") << example << "0" << QStringList{};
        QTest::newRow("between frames") << example << "30.2" << QStringList{};
        // The frame at exactly the time asked for counts as reached, so this row guards the
        // boundary between "at" and "before".
        QTest::newRow("at a frame's time") << example << "30" << QStringList{};
        QTest::newRow("before the first frame") << example << "-5" << QStringList{};
        QTest::newRow("after the last frame") << example << "500" << QStringList{};
        // The legend lists every emotion of the recording, also those that
        // come later.
        QTest::newRow("with a legend") << example << "0" << QStringList{"--legend"};
        // The map shows the latest frame at or before the time, wherever it
        // lies in the file.
        QTest::newRow("times that fall back")
            << RecordingWriter::fromFrameLines({"0: a happy=0.5 | b fear=0.5",
                                                "2: a fear=0.5 | b happy=0.5",
                                                "1: a hope=0.9 | b hope=0.9", "3: a happy=0.5"})
            << "1.5" << QStringList{};
    }

    // Both runs go without the cache, so neither picture can come from an index and the only
    // difference is how far the recording is read.
    void firstPictureReadsUpToItsFrame()
    {
        QFETCH(QByteArray, recording);
        QFETCH(QString, time);
        QFETCH(QStringList, more);
        TemporaryFolder files;
        writeExample(files);
        // Overwrites the example but keeps the background picture beside it, which the example
        // rows need to draw the same map.
        files.write(recordingName, recording);
        const QString cache = files.path(QStringLiteral("cache"));
        // Another task in the command makes it read the whole file.
        const QByteArray whole = made(QStringList{"--time", time, "-o", "OUT.png"} + more +
                                          QStringList{"--table", "frames", "-o", "OUT-frames.csv"},
                                      files, QStringLiteral("whole"), cache, {"--no-cache"});
        QVERIFY(!whole.isEmpty());
        // In the fallback row the frames lie in the file at 0, 2, 1 and 3 and the time is 1.5. The
        // frame at 1 must be drawn, although the one at 2, already past the time, comes before it.
        QCOMPARE(made(QStringList{"--time", time, "-o", "OUT.png"} + more, files,
                      QStringLiteral("first"), cache, {"--no-cache"}),
                 whole);
    }

    // What lies after the frame is not read: a file cut short after it, which
    // a whole read refuses, still gives the picture.
    void firstPictureStopsReading()
    {
        TemporaryFolder files;
        const QString recording = writeExample(files);
        const QByteArray bytes = contentOf(recording);
        const QString cache = files.path(QStringLiteral("cache"));
        const QStringList task{"--time", "10", "-o", "OUT.png"};
        // Taken while the file is still whole, as the picture that the cut file has to match.
        const QByteArray whole = made(task, files, QStringLiteral("whole"), cache, {"--no-cache"});
        // Half of the file and then "<<<", which is not well-formed XML, so a reader that goes on
        // to the end meets an error.
        files.write(recordingName, bytes.left(bytes.size() / 2) + "<<<");
        const RenderProcess refused =
            RenderProcess::run({"--quiet", "--no-cache", "--table", "frames", "-o",
                                files.path("x.csv"), recordingName},
                               files.path(QStringLiteral("home")));
        QCOMPARE(refused.status, 1);
        // Passes only if the reader has all it needs for the frame at 10 before it reaches the
        // cut.
        QCOMPARE(made(task, files, QStringLiteral("cut"), cache, {"--no-cache"}), whole);
    }

    // Only a whole, clean read keeps an index; a cache that cannot be
    // written costs nothing but the index.
    void noIndexKept_data()
    {
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<QStringList>("more");
        QTest::addColumn<int>("status");
        const QByteArray clean = RecordingWriter::grid(3, 4);
        QTest::newRow("without the cache") << clean << QStringList{"--no-cache"} << 0;
        QTest::newRow("a file still being written")
            << (RecordingWriter::growingStart() + RecordingWriter::compactFrames(0, 3))
            << QStringList{"--partial"} << 0;
        // A run that finds content problems ends with status 1, unlike the two rows above, which
        // succeed and still keep no index.
        QTest::newRow("content problems")
            << RecordingWriter::fromFrameLines({"0: a happy=2"}) << QStringList{} << 1;
    }

    void noIndexKept()
    {
        QFETCH(QByteArray, recording);
        QFETCH(QStringList, more);
        QFETCH(int, status);
        TemporaryFolder files;
        files.write(recordingName, recording);
        const QString cache = files.path(QStringLiteral("cache"));
        const RenderProcess result = RenderProcess::run(
            QStringList{"--quiet", "--cache-dir", cache} + more +
                QStringList{"--table", "frames", "-o", files.path("out.csv"), recordingName},
            files.path(QStringLiteral("home")));
        QCOMPARE(result.status, status);
        // The table must exist exactly when the run succeeds: a refused recording leaves no output
        // file behind.
        QCOMPARE(QFile::exists(files.path("out.csv")), status == 0);
        QVERIFY(indexFiles(cache).isEmpty());
    }

    void cacheThatCannotBeWritten()
    {
        TemporaryFolder files;
        files.write(recordingName, RecordingWriter::grid(3, 4));
        // A plain file stands where the cache folder should be, so nothing can be created inside
        // it. Unlike a folder without write permission, this also stops a test that runs as root.
        const QString cache = files.write(QStringLiteral("cache"), "a file");
        const RenderProcess result =
            RenderProcess::run({"--quiet", "--cache-dir", cache, "--plot", "shares", "-o",
                                files.path("out.csv"), recordingName},
                               files.path(QStringLiteral("home")));
        // Checked before the status so that a failing run shows its message. The unusable cache
        // must not cause even a warning under --quiet.
        QCOMPARE(result.err, QString());
        QCOMPARE(result.status, 0);
        QVERIFY(QFile::exists(files.path("out.csv")));
    }
};

ORVELLE_TEST_CLASS(TestCachedLoad)

#include "test_cachedload.moc"
