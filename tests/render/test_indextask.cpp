// orvelle-render --index as its users meet it: the real program, its index
// files, messages and exit statuses.
#include "mappingrawdata.h"
#include "recordingindex.h"
#include "recordingwriter.h"
#include "renderprocess.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

// Names of the visible *.oidx files directly in a folder. A folder that does not exist gives an
// empty list, so a test can expect 0 without first asking whether a cache was made.
QStringList indexFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.oidx")}, QDir::Files);
}

} // namespace

class TestIndexTask : public QObject
{
    Q_OBJECT

private slots:
    void indexesGoToTheCache_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("indexes");
        // Relative to the temporary folder: its first part is the home-cache folder that the test
        // hands to RenderProcess::run, the rest is what the program adds below it.
        const QString userCache = QStringLiteral("home-cache/Orvelle/orvelle/index");
        QTest::newRow("the user's cache") << QStringList{"--index", "a.xml"} << userCache << 1;
        QTest::newRow("a folder given")
            << QStringList{"--index", "a.xml", "--cache-dir", "shared"} << "shared" << 1;
        QTest::newRow("several, side by side as each")
            << QStringList{"--index", "a.xml", "b.xml", "c.xml"} << userCache << 3;
        QTest::newRow("each with jobs")
            << QStringList{"--each",  "--jobs", "2",     "--cache-dir=shared",
                           "--index", "a.xml",  "b.xml", "c.xml"}
            << "shared" << 3;
        // The agent of problems.xml has happy=2, above the allowed 1. Indexing it still ends with
        // status 0, and the problem is stored in the index.
        QTest::newRow("content problems are kept too")
            << QStringList{"--index", "problems.xml", "--cache-dir", "shared"} << "shared" << 1;
    }

    void indexesGoToTheCache()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        QFETCH(int, indexes);
        TemporaryFolder files;
        for (const char *name : {"a.xml", "b.xml", "c.xml"})
            files.write(QLatin1String(name), RecordingWriter::grid(3, 4));
        files.write(QStringLiteral("problems.xml"),
                    RecordingWriter::fromFrameLines({"0: a happy=2"}));
        const RenderProcess result =
            RenderProcess::run(arguments, files.path(QStringLiteral("home-cache")));
        QCOMPARE(result.err, QString());
        QCOMPARE(result.out, QString());
        QCOMPARE(result.status, 0);
        QCOMPARE(indexFiles(files.path(folder)).size(), indexes);

        // The index is read back through the library's own reader, so a file that merely has the
        // right suffix does not pass. One recording stands for the row: problems.xml where it is
        // named, otherwise a.xml, which the other rows all index.
        RecordingIndex index(files.path(folder));
        const QString recording = files.path(arguments.contains(QLatin1String("problems.xml"))
                                                 ? QStringLiteral("problems.xml")
                                                 : QStringLiteral("a.xml"));
        const std::optional<IndexContent> content = index.read(recording);
        QVERIFY2(content, qPrintable(index.errorString()));
        // Two truths are compared: a.xml must come back without problems and problems.xml with
        // some.
        QCOMPARE(content->problems.isEmpty(), recording.endsWith(QLatin1String("a.xml")));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("indexes");
        QTest::newRow("no such file")
            << QStringList{"--index", "none.xml"} << 1 << "cannot read none.xml: no such file" << 0;
        // Only the start of the message is fixed here; the parser's own words after it are free to
        // change.
        QTest::newRow("not a recording")
            << QStringList{"--index", "broken.xml"} << 1 << "broken.xml: " << 0;
        // One broken file makes the whole run end with 1, yet a.xml after it still gets its index.
        QTest::newRow("the others go on")
            << QStringList{"--each", "--index", "broken.xml", "a.xml"} << 1
            << "broken.xml failed; going on with the others" << 1;
        // The cache folder named is the recording itself, a plain file, so no index can be put in
        // it.
        QTest::newRow("a cache that is a file")
            << QStringList{"--index", "a.xml", "--cache-dir", "a.xml"} << 1 << "no index kept" << 0;
        // Status 2 is for a command line that makes no sense, 1 for work that was tried and
        // failed.
        QTest::newRow("with another task")
            << QStringList{"--index", "--time", "0", "-o", "x.png", "a.xml"} << 2
            << "--index and --time cannot be used together" << 0;
        QTest::newRow("with an option of a task")
            << QStringList{"--legend", "--index", "a.xml"} << 2
            << "--legend cannot be used with --index" << 0;
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, indexes);
        TemporaryFolder files;
        files.write(QStringLiteral("a.xml"), RecordingWriter::grid(2, 2));
        files.write(QStringLiteral("broken.xml"), "<orvelle><geographic_bonduaries></orvelle>");
        const QString cache = files.path(QStringLiteral("home-cache"));
        const RenderProcess result = RenderProcess::run(arguments, cache);
        QCOMPARE(result.status, status);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // The count is taken in the default cache for each row. The row with --cache-dir expects 0
        // there as well.
        QCOMPARE(indexFiles(cache + QLatin1String("/Orvelle/orvelle/index")).size(), indexes);
    }

    // Two processes indexing one recording at once: both succeed and the
    // index left is whole.
    void twoProcessesAtOnce()
    {
        TemporaryFolder files;
        const QString recording =
            files.write(QStringLiteral("a.xml"), RecordingWriter::grid(200, 50));
        const QStringList arguments{"--index", recording, "--cache-dir", files.path("cache")};
        // Both processes are started before either is waited for; finishing the first before
        // starting the second would leave nothing to collide.
        QProcess *first = RenderProcess::start(arguments, files.path(QStringLiteral("home-cache")));
        QProcess *second =
            RenderProcess::start(arguments, files.path(QStringLiteral("home-cache")));
        QCOMPARE(RenderProcess::finish(first).status, 0);
        QCOMPARE(RenderProcess::finish(second).status, 0);
        // Hidden files are counted too, so a temporary file left by either process makes this 2 or
        // more.
        QCOMPARE(QDir(files.path("cache"))
                     .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
                     .size(),
                 1);
        RecordingIndex index(files.path(QStringLiteral("cache")));
        const std::optional<IndexContent> content = index.read(recording);
        QVERIFY2(content, qPrintable(index.errorString()));
        // One time per frame: the recording was written with 200 frames, and an index cut short
        // would hold fewer.
        QCOMPARE(content->times.size(), std::size_t(200));
    }
};

ORVELLE_TEST_CLASS(TestIndexTask)

#include "test_indextask.moc"
