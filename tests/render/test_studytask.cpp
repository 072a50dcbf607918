/*
 * Runs the renderer's --study mode as a separate process and checks its exit status, its error
 * text and the file it writes. Before each test init() lays out a new folder with three tiny
 * recordings in two conditions, small enough to work out the expected numbers by hand. run()
 * starts the program inside that folder, so arguments and messages use relative names, and read()
 * fetches the result. Three statuses are told apart: 0 for a full study, 1 for one written without
 * a broken run, and 2 for a refused command that leaves no out.csv.
 */
#include "test_studytask.h"

#include "recordingwriter.h"
#include "testclasses.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <cmath>

namespace {

// Condition A of two runs, B of one that ends at t = 0.
void writeStudy(const TemporaryFolder &folder)
{
    // The fear values are exact binary fractions, so means such as (0.25 + 0.75) / 2 = 0.5 can be
    // compared as text. Agent b appears at 1 without an emotion, which matters only to the shares.
    folder.write("study/A/r1.xml",
                 RecordingWriter::fromFrameLines({"0: a fear=0.25", "1: a fear=0.5 | b"}));
    folder.write("study/A/r2.xml",
                 RecordingWriter::fromFrameLines({"0: a fear=0.75", "1: a fear=0.5 | b"}));
    folder.write("study/B/r3.xml", RecordingWriter::fromFrameLines({"0: a fear=1"}));
}

} // namespace

// Qt Test calls this before every test function and every data row, so a broken run or a manifest
// written by one never reaches the next.
void TestStudyTask::init()
{
    folder = std::make_unique<TemporaryFolder>();
    writeStudy(*folder);
}

void TestStudyTask::cleanup()
{
    folder.reset();
}

TestStudyTask::Run TestStudyTask::run(const QStringList &arguments)
{
    return RenderProcess::finish(RenderProcess::start(
        arguments, QProcessEnvironment::systemEnvironment(), folder->path(".")));
}

// A missing file reads as empty, so comparing with expected text also shows that the file was
// written.
QByteArray TestStudyTask::read(const QString &name) const
{
    QFile file(folder->path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestStudyTask::tidyCsv()
{
    Run done = run({"--study", "study", "--plot", "average", "-o", "average.csv"});
    QCOMPARE(done.status, 0);
    QCOMPARE(done.err, QString());
    // The text ends with a newline, so the split gives an empty last item: a header, three rows
    // and that item make 5.
    const QList<QByteArray> lines = read("average.csv").split('\n');
    // A at 0: 0.25 and 0.75, mean 0.5, sd sqrt(0.125), half the interval
    // 12.7062047361747 * 0.25; at 1 both 0.5. B has one run, at 0 only.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QByteArray("condition,time,emotion,n,mean,sd,ci_low,ci_high"));
    QVERIFY2(lines.at(1).startsWith("A,0,fear,2,0.5,0.3535533905932738,"), lines.at(1).constData());
    const QList<QByteArray> cells = lines.at(1).split(',');
    // The bounds, about -2.677 and 3.677, aren't cut to the range 0 to 1. They are compared with a
    // tolerance because their last digits depend on how the quantile is computed.
    QVERIFY(std::fabs(cells.at(6).toDouble() - (0.5 - 3.17655118404367)) < 1e-12);
    QVERIFY(std::fabs(cells.at(7).toDouble() - (0.5 + 3.17655118404367)) < 1e-12);
    QCOMPARE(lines.at(2), QByteArray("A,1,fear,2,0.5,0,0.5,0.5"));
    // One run has no spread, so sd and both bounds stay empty instead of 0. The row count above
    // also shows that B gets no row at 1, after its only run has ended.
    QCOMPARE(lines.at(3), QByteArray("B,0,fear,1,1,,,"));

    // Shares: at 1 agent b has no emotion, so fear and none hold half each.
    done = run({"--study", "study", "--plot", "shares", "-o", "shares.csv", "--step", "0.5"});
    QCOMPARE(done.status, 0);
    QCOMPARE(read("shares.csv"), QByteArray("condition,time,emotion,n,mean,sd,ci_low,ci_high\n"
                                            "A,0,fear,2,1,0,1,1\n"
                                            "A,0.5,fear,2,1,0,1,1\n"
                                            "A,1,fear,2,0.5,0,0.5,0.5\n"
                                            "A,0,none,2,0,0,0,0\n"
                                            "A,0.5,none,2,0,0,0,0\n"
                                            "A,1,none,2,0.5,0,0.5,0.5\n"
                                            "B,0,fear,1,1,,,\n"
                                            "B,0,none,1,0,,,\n"));
}

void TestStudyTask::folderAndManifestAgree()
{
    // The rows of A are split by B's, so runs must be grouped by value and not by position. The
    // paths are relative to the manifest's own folder. The quoted label reads as x, "1" once its
    // doubled quotes are undone.
    folder->write("study/runs.csv", "file,speed,\"label, long\"\n"
                                    "A/r1.xml,1,\"x, \"\"1\"\"\"\n"
                                    "B/r3.xml,2,y\n"
                                    "A/r2.xml,1,\"x, \"\"1\"\"\"\n");
    QCOMPARE(run({"--study", "study", "--plot", "average", "-o", "folder.csv"}).status, 0);
    QCOMPARE(run({"--study", "study/runs.csv", "--by", "speed", "--plot", "average", "-o",
                  "manifest.csv"})
                 .status,
             0);
    QByteArray fromManifest = read("manifest.csv");
    // A condition from a manifest is named column=value, so only these names should differ from
    // the folder's table.
    fromManifest.replace("speed=1", "A").replace("speed=2", "B");
    QCOMPARE(fromManifest, read("folder.csv"));
    // Every parameter column by default, the values as written.
    QCOMPARE(run({"--study", "study/runs.csv", "--plot", "average", "-o", "all.csv"}).status, 0);
    // The name joins both columns with a comma and holds quotes itself, so it is written as one
    // quoted cell with its quotes doubled.
    QVERIFY(read("all.csv").contains("\n\"speed=1, label, long=x, \"\"1\"\"\",0,fear,2,0.5,"));
}

void TestStudyTask::brokenRunIsLeftOut()
{
    // The reference is made before the broken file exists, from the same three runs that should
    // remain.
    QCOMPARE(run({"--study", "study", "--plot", "average", "-o", "clean.csv"}).status, 0);
    const QString broken = folder->write("study/B/broken.xml", "<orvelle><frame_set>");
    const Run done = run({"--study", "study", "--plot", "average", "-o", "with-broken.csv"});
    QCOMPARE(done.status, 1);
    QVERIFY2(done.err.contains(broken + ": ") && done.err.contains("left out of the study"),
             qPrintable(done.err));
    // One newline means one message for the one broken run.
    QCOMPARE(done.err.count('\n'), 1);
    // The study is still written, the broken run left out of it.
    QCOMPARE(read("with-broken.csv"), read("clean.csv"));
}

void TestStudyTask::pictures_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("png") << "bands.png";
    QTest::newRow("svg") << "bands.svg";
    QTest::newRow("pdf") << "bands.pdf";
}

void TestStudyTask::pictures()
{
    QFETCH(QString, output);
    const Run done =
        run({"--study", "study", "--plot", "shares", "--size", "640x400", "-o", output});
    QCOMPARE(done.status, 0);
    const QByteArray bytes = read(output);
    if (output.endsWith(".png")) {
        const QImage image = QImage::fromData(bytes);
        // Bytes that aren't a picture give a null image of size 0x0, which fails here.
        QCOMPARE(image.size(), QSize(640, 400));
        // The bands' colours: condition A's blue is drawn somewhere.
        bool blue = false;
        for (int y = 0; y < image.height() && !blue; ++y) {
            for (int x = 0; x < image.width() && !blue; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // White and grey have about as much red as blue, so asking for high blue with low
                // red leaves out background, axes and text in those tones.
                blue = pixel.blue() > 150 && pixel.red() < 80;
            }
        }
        QVERIFY(blue);
    } else if (output.endsWith(".svg")) {
        QVERIFY(bytes.contains("<svg"));
    } else {
        QVERIFY(bytes.startsWith("%PDF"));
    }
}

void TestStudyTask::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // The rows that add this all aim at out.csv, the file refused() then looks for.
    const QStringList plot{"--plot", "shares", "-o", "out.csv"};
    QTest::newRow("an empty folder")
        << (QStringList{"--study", "empty"} + plot)
        << "empty: no recordings (*.xml) in the folder or its subfolders";
    QTest::newRow("a manifest without file")
        << (QStringList{"--study", "nofile.csv"} + plot) << "no \"file\" column in the manifest";
    // Rows are counted with the header as row 1, so the second recording is on row 3.
    QTest::newRow("a manifest naming a missing file")
        << (QStringList{"--study", "missing.csv"} + plot) << "row 3: no file study/gone.xml";
    QTest::newRow("a manifest naming a file twice")
        << (QStringList{"--study", "twice.csv"} + plot) << "row 3: study/A/r1.xml is given twice";
    // This manifest also names a file twice, yet the message is about the column, so --by has to
    // be checked before the duplicates.
    QTest::newRow("an unknown --by column")
        << (QStringList{"--study", "twice.csv", "--by", "speed"} + plot)
        << "no column \"speed\" in the manifest to group by";
    QTest::newRow("--by on a folder") << (QStringList{"--study", "study", "--by", "speed"} + plot)
                                      << "--by needs a manifest, and study is a folder";
    QTest::newRow("no --plot") << QStringList{"--study", "study", "-o", "out.csv"}
                               << "--study needs --plot shares or --plot average";
    QTest::newRow("a plot of one agent")
        << QStringList{"--study", "study", "--plot", "emotions", "-o", "out.csv"}
        << "--study plots shares or average, not 'emotions'";
    QTest::newRow("a step of 0") << (QStringList{"--study", "study", "--step", "0"} + plot)
                                 << "--step needs a number of seconds above 0, not '0'";
    // The runs last up to 1 second, so this step would make about 1000000000 times. The message
    // shows the parsed number, 1e-09, and not the text as typed.
    QTest::newRow("a step too small for the runs")
        << (QStringList{"--study", "study", "--step", "1e-9"} + plot)
        << "--step 1e-09 makes more than 1000000 times";
    // The filter has six characters, so 7 is the place just past its end, where the value to
    // compare with should stand.
    QTest::newRow("a bad group") << (QStringList{"--study", "study", "--group", "fear >"} + plot)
                                 << "--group: syntax error at character 7";
    QTest::newRow("an unknown output")
        << QStringList{"--study", "study", "--plot", "shares", "-o", "out.mp4"}
        << "out.mp4: unknown study format; use .csv, .png, .svg or .pdf";
    QTest::newRow("a recording besides")
        << (QStringList{"--study", "study", "run.xml"} + plot) << "run.xml is not an option";
}

void TestStudyTask::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // The nested folder lets the search go down a level and still find no recording.
    QDir(folder->path(".")).mkpath("empty/sub");
    // The three manifests lie beside study and not in it, so their paths start with study/. They
    // are written for every row, since init() has just made a new folder.
    folder->write("nofile.csv", "path,speed\nstudy/A/r1.xml,1\n");
    folder->write("missing.csv", "file,speed\nstudy/A/r1.xml,1\nstudy/gone.xml,2\n");
    folder->write("twice.csv", "file\nstudy/A/r1.xml\nstudy/A/r1.xml\n");
    const Run done = run(arguments);
    QCOMPARE(done.status, 2);
    QVERIFY2(done.err.startsWith("orvelle-render: ") && done.err.contains(message),
             qPrintable(done.err));
    QVERIFY(!QFile::exists(folder->path("out.csv")));
}

ORVELLE_TEST_CLASS(TestStudyTask)
