// orvelle-render as its users meet it: the real program, run on small
// recordings, with its files, messages and exit statuses.
#include "exporttesthelpers.h"
#include "mappingrawdata.h"
#include "recordingloader.h"
#include "recordingwriter.h"
#include "seriesoperations.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <utility>

namespace {

// What one run of the program left behind: its exit status and everything it printed on each
// stream.
struct Run
{
    // Stays -1 for a run that crashed, which no test expects, so a crash is not mistaken for
    // status 0, 1 or 2.
    int status = -1;
    QString out;
    QString err;
};

// Three agents over a 100 x 100 area in four frames, one second apart: "a"
// walks right along y = 80, "b" walks up along x = 80, "c" stays in the
// middle. Each is sure of one emotion, so it is drawn in that emotion's
// full colour: happy red, fear purple, hope green.
const char *walkRecording = R"(<?xml version="1.0"?>
<orvelle version="1.0">
  <geographic_bonduaries>
    <type>2d_carthesian</type>
    <lower_left><x>0</x><y>0</y></lower_left>
    <upper_right><x>100</x><y>100</y></upper_right>
    <agent_ellipse_size>10</agent_ellipse_size>
  </geographic_bonduaries>
  <frame_set time_units="seg">
    <f t="0"><a n="a" c="20 80"><el><e n="happy" i="1"/></el></a>
             <a n="b" c="80 20"><el><e n="fear" i="1"/></el></a>
             <a n="c" c="50 50"><el><e n="hope" i="1"/></el></a></f>
    <f t="1"><a n="a" c="40 80"><el><e n="happy" i="1"/></el></a>
             <a n="b" c="80 40"><el><e n="fear" i="1"/></el></a>
             <a n="c" c="50 50"><el><e n="hope" i="1"/></el></a></f>
    <f t="2"><a n="a" c="60 80"><el><e n="happy" i="1"/></el></a>
             <a n="b" c="80 60"><el><e n="fear" i="1"/></el></a>
             <a n="c" c="50 50"><el><e n="hope" i="1"/></el></a></f>
    <f t="3"><a n="a" c="80 80"><el><e n="happy" i="1"/></el></a>
             <a n="b" c="20 20"><el><e n="fear" i="1"/></el></a>
             <a n="c" c="50 50"><el><e n="hope" i="1"/></el></a></f>
  </frame_set>
</orvelle>
)";

// Two agents whose emotions come and go; "a" is missing at t = 1.
const char *moodRecording = R"(<?xml version="1.0"?>
<orvelle version="1.0">
  <geographic_bonduaries>
    <type>2d_carthesian</type>
    <lower_left><x>0</x><y>0</y></lower_left>
    <upper_right><x>100</x><y>100</y></upper_right>
  </geographic_bonduaries>
  <frame_set time_units="seg">
    <f t="0"><a n="a" c="10 10"><el><e n="happy" i="0.1"/><e n="fear" i="0.7"/></el>
               <gl><g d="find food, fast"/></gl></a>
             <a n="b" c="20 20"><el><e n="happy" i="0.3"/></el></a></f>
    <f t="0.5"><a n="a" c="10 10"><el><e n="happy" i="0.2"/></el>
               <gl><g d="find food, fast"/><g d="say &quot;hi&quot;"/></gl></a>
             <a n="b" c="20 20"><el><e n="happy" i="0.5"/><e n="fear" i="0.9"/></el></a></f>
    <f t="1"><a n="b" c="20 20"><el><e n="happy" i="0.6"/></el></a></f>
    <f t="1.5"><a n="a" c="10 10"><el><e n="happy" i="0.4"/><e n="fear" i="0.75"/></el></a></f>
  </frame_set>
</orvelle>
)";

// The full colour of happy, which agent "a" of the walk has in every frame; most picture tests
// look for it.
const QColor happyRed(255, 0, 0);

// Where an agent at area position (x, y) is drawn in a 200 x 200 picture.
QPoint pixelOf(qreal x, qreal y)
{
    // Two pixels per unit, with y turned over because pictures count rows from the top: (40, 80)
    // is drawn at pixel (80, 40).
    return QPoint(qRound(x * 2), qRound((1 - y / 100) * 200));
}

// How far a drawn colour may stray from the one asked for.
const int tolerance = 30;

// A file that cannot be opened reads as empty. Two missing files would therefore compare equal, so
// a caller comparing outputs has to check that one of them holds something.
QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, Clang through __has_feature. The feature
// test sits in a branch of its own because a compiler without __has_feature could not parse it as
// part of one combined condition.
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
constexpr bool addressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool addressSanitizer = false;
#endif

} // namespace

// The tests share one temporary folder, which is also the program's working directory, and three
// recordings written there once. Files of earlier tests are still there when a later one runs, so
// a test that checks for absence either removes its output first or compares the folder's listing
// before and after.
class TestRender : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test. A failure here skips all the others, which
    // rely on the recordings it writes.
    void initTestCase();

    void pictureShowsTheFrameAtTime_data();
    void pictureShowsTheFrameAtTime();
    void theAreaIsFramedOnEverySide_data();
    void theAreaIsFramedOnEverySide();
    void svgHoldsOneCirclePerAgent();
    void selectionAndLegend();
    void pdfConvertsToTheSamePicture();
    void movies_data();
    void movies();
    void moviesShowTheTimeInACorner_data();
    void moviesShowTheTimeInACorner();
    void plotData_data();
    void plotData();
    void heatMapData_data();
    void heatMapData();
    void emptyDensityCellsShowTheBackground();
    void heatMapsSideBySideShareTheirScale_data();
    void heatMapsSideBySideShareTheirScale();
    void plotPictures_data();
    void plotPictures();
    void sharesAreStackedInTheMapColours();
    void plotDataEqualsTheSeries_data();
    void plotDataEqualsTheSeries();
    void tables_data();
    void tables();
    void everyTableIntoOneDatabase();
    void checkTellsWhetherTheWindowWouldOpen_data();
    void checkTellsWhetherTheWindowWouldOpen();
    void partialTakesTheCompleteFrames_data();
    void partialTakesTheCompleteFrames();
    void tooLittleMemoryIsAProblem_data();
    void tooLittleMemoryIsAProblem();
    void errors_data();
    void errors();
    void withoutFfmpegNoMovieIsLeft();
    void helpAndVersion();
    void everythingAfterDoubleDashIsARecording_data();
    void everythingAfterDoubleDashIsARecording();
    void severalTasksEqualOneByOne();
    void optionsReachTheirTasks_data();
    void optionsReachTheirTasks();
    void eachGoesOnPastABrokenFile_data();
    void eachGoesOnPastABrokenFile();
    void eachExpandsATemplateOnce();
    void eachNamesTheFileOfEachMessage();
    void sideBySidePicture_data();
    void sideBySidePicture();
    void sideBySideMovieHasOneFramePerClockStep_data();
    void sideBySideMovieHasOneFramePerClockStep();
    void sideBySideAverages_data();
    void sideBySideAverages();
    void sideBySideNeedsEveryRecording();
    void interruptionLeavesNoPartFiles_data();
    void interruptionLeavesNoPartFiles();
    void interruptedDatabaseLeavesNoFile();

private:
    // An address space of -1 means no limit. The program runs to its end before this returns, so
    // tests that interrupt it start a QProcess of their own.
    Run run(const QStringList &arguments,
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
            qint64 addressSpace = -1);
    // Returns the full path of the written file, or an empty string when it could not be opened. A
    // file of the same name is overwritten.
    QString write(const QString &name, const QByteArray &content);
    QString path(const QString &name) const { return folder.filePath(name); }
    // A copy of the example recording and its background in a new folder.
    QString copyExample(const QString &folderName);

    // Removes itself and everything in it when the test object goes, so tests need not clean up
    // their outputs.
    QTemporaryDir folder;
    // Full paths, set by initTestCase. Rows of test data often say "walk.xml" or "mood.xml"
    // instead, which works because the program runs in the same folder.
    QString walk;
    QString mood;
    QString broken;
};

void TestRender::initTestCase()
{
    QVERIFY(folder.isValid());
    walk = write(QStringLiteral("walk.xml"), walkRecording);
    mood = write(QStringLiteral("mood.xml"), moodRecording);
    // The second tag is never closed, so this is no well-formed XML and no recording can be made
    // of it.
    broken = write(QStringLiteral("broken.xml"), "<orvelle><geographic_bonduaries></orvelle>");
    // A background that names a pipe: reading it would wait for a writer.
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.png"))).constData(), 0600), 0);
}

// Starts the real program in the test folder, waits for it and collects its status and output.
// With an address space given, the limit holds for the child alone and the test itself keeps its
// own.
Run TestRender::run(const QStringList &arguments, const QProcessEnvironment &environment,
                    qint64 addressSpace)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // A limit on the child's address space, as a small machine or a tight
    // ulimit gives it.
    if (addressSpace > 0) {
        // The modifier runs in the child, after the fork and before the program replaces it, so
        // the program starts with the limit already in force. The number is captured by value.
        process.setChildProcessModifier([addressSpace] {
            // Soft and hard limit are the same, so the program cannot raise its own limit again.
            const rlimit limit = {rlim_t(addressSpace), rlim_t(addressSpace)};
            ::setrlimit(RLIMIT_AS, &limit);
        });
    }
    // Relative names in the arguments, such as "x.png" or "side.csv", are therefore found and
    // written in the test folder.
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(ORVELLE_RENDER), arguments);
    if (!process.waitForFinished(60000))
        process.kill();
    Run result;
    // The exit code means something only after a normal exit. For a crash -1 is stored instead.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QString TestRender::write(const QString &name, const QByteArray &content)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The file is closed when the function returns, so the content is on its way to the program
    // before the caller can start it.
    file.write(content);
    return file.fileName();
}

// At y = 80 agent "a" stands at x = 20, 40, 60 and 80 in the four frames. Each row names the place
// where it must be seen and neighbouring places that must be white, which together tell the right
// frame from the ones beside it.
void TestRender::pictureShowsTheFrameAtTime_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<qreal>("shownX");
    QTest::addColumn<QStringList>("emptyX");
    QTest::addColumn<bool>("clamped");
    QTest::newRow("a frame's own time") << "1" << 40.0 << QStringList{"20", "60"} << false;
    // Time 1.99 is much nearer to the frame at 2, yet the frame at 1 is shown: a frame holds until
    // the next one begins, without rounding.
    QTest::newRow("between frames: the one before") << "1.99" << 40.0 << QStringList{"60"} << false;
    // A time outside the recording is no error. It shows the nearest end and says so, which the
    // last column marks.
    QTest::newRow("before the recording: the first") << "-5" << 20.0 << QStringList{"40"} << true;
    QTest::newRow("after the recording: the last") << "1e9" << 80.0 << QStringList{"60"} << true;
}

void TestRender::pictureShowsTheFrameAtTime()
{
    QFETCH(QString, time);
    QFETCH(qreal, shownX);
    QFETCH(QStringList, emptyX);
    QFETCH(bool, clamped);
    // No display and no platform chosen: the program must pick one itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The desktop of whoever runs the tests would otherwise reach the program through these three
    // variables and hide a failure to start without a display.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A file per row, so no row can pass on the picture of the one before.
    const QString out = path(QStringLiteral("map-%1.png").arg(QTest::currentDataTag()));
    const Run result = run({walk, "--time", time, "-o", out, "--size", "200x200"}, environment);
    QCOMPARE(result.status, 0);
    // A clamped time gives exactly one line of warning while the status stays 0; a time inside the
    // recording must give no output on standard error.
    if (clamped) {
        QCOMPARE(result.err.count('\n'), 1);
        QVERIFY2(result.err.contains(QLatin1String("outside the recording")),
                 qPrintable(result.err));
    } else {
        QCOMPARE(result.err, QString());
    }

    const QImage picture(out);
    QCOMPARE(picture.size(), QSize(200, 200));
    // For shownX = 40 this looks at pixel (80, 40), the middle of the agent's circle.
    QVERIFY(near(picture.pixelColor(pixelOf(shownX, 80)), happyRed, tolerance));
    // White at the places of other frames rules out a picture that shows several frames at once or
    // the wrong one.
    for (const QString &x : emptyX)
        QVERIFY2(near(picture.pixelColor(pixelOf(x.toDouble(), 80)), Qt::white, tolerance),
                 qPrintable(x));
    // The agent that never moves is drawn in every frame.
    QVERIFY(near(picture.pixelColor(pixelOf(50, 50)), QColor(0, 255, 0), 80));
}

// The area is square, so a picture of another shape leaves room on two sides. The rows cover no
// room, room left and right, and room above and below.
void TestRender::theAreaIsFramedOnEverySide_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("square") << QSize(200, 200);
    QTest::newRow("wide: the area centred between margins") << QSize(500, 281);
    QTest::newRow("tall") << QSize(281, 500);
}

void TestRender::theAreaIsFramedOnEverySide()
{
    QFETCH(QSize, size);
    // The walk has no background: a grey border shows where the area ends.
    const QString out = path(QStringLiteral("border.png"));
    // The default background is white, the same as the margins, so only the border tells them
    // apart.
    const Run result = run({walk, "--time", "0", "-o", out, "--size",
                            QStringLiteral("%1x%2").arg(size.width()).arg(size.height())});
    QCOMPARE(result.status, 0);
    const QImage picture(out);
    const int side = std::min(size.width(), size.height());
    // The largest centred square. For 500 x 281 the side is 281, the left edge (500 - 281) / 2 =
    // 109 and the top 0; for 281 x 500 the two change places.
    const QRect area((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    // Walks five pixels across an edge, two to each side of where it should be, and is content
    // with one that is darker than the white around it. This leaves room for rounding and for a
    // line that is blurred over two pixels.
    const auto grey = [&picture](QPoint from, QPoint step) {
        for (int i = -2; i <= 2; ++i) {
            const QPoint at = from + i * step;
            // Where the area touches the picture's rim, some of the five points lie outside it and
            // are passed over; asking for their colour would be invalid.
            if (picture.rect().contains(at) && picture.pixelColor(at).lightness() < 235)
                return true;
        }
        return false;
    };
    // The step has to cross the edge, not follow it: sideways for left and right, up and down for
    // top and bottom. The points start at the middle of each side, away from the corners, where
    // two edges meet.
    QVERIFY2(grey(QPoint(area.left(), area.center().y()), QPoint(1, 0)), "left");
    QVERIFY2(grey(QPoint(area.right(), area.center().y()), QPoint(1, 0)), "right");
    QVERIFY2(grey(QPoint(area.center().x(), area.top()), QPoint(0, 1)), "top");
    QVERIFY2(grey(QPoint(area.center().x(), area.bottom()), QPoint(0, 1)), "bottom");
}

// Parses the picture as XML and counts shapes, so an agent drawn twice or left out shows up
// whatever its colour or place.
void TestRender::svgHoldsOneCirclePerAgent()
{
    const QString out = path(QStringLiteral("map.svg"));
    const Run result = run({walk, "--time", "2", "-o", out, "--size", "200x200"});
    QCOMPARE(result.status, 0);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    int circles = 0;
    while (!svg.atEnd()) {
        // Both element names count, since a circle may also be written as an ellipse with equal
        // radii. Only start elements are looked at, so no shape is counted twice.
        if (svg.readNext() == QXmlStreamReader::StartElement &&
            (svg.name() == QLatin1String("circle") || svg.name() == QLatin1String("ellipse")))
            ++circles;
    }
    // A parse error also ends the loop above. Without this check a file cut short after the third
    // circle would pass.
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
    QCOMPARE(circles, 3);
}

// Draws the same frame twice, without and with the two options, and compares the files. The
// difference is what the options add, whatever else the map holds.
void TestRender::selectionAndLegend()
{
    const QString plain = path(QStringLiteral("plain.svg"));
    const QString marked = path(QStringLiteral("marked.svg"));
    QCOMPARE(run({walk, "--time", "2", "-o", plain, "--size", "300x200"}).status, 0);
    QCOMPARE(
        run({walk, "--time", "2", "-o", marked, "--size", "300x200", "--select", "b", "--legend"})
            .status,
        0);
    // The SVG is searched as plain text here; that is enough to count opening tags and find
    // labels.
    QFile plainFile(plain);
    QFile markedFile(marked);
    QVERIFY(plainFile.open(QIODevice::ReadOnly) && markedFile.open(QIODevice::ReadOnly));
    const QByteArray without = plainFile.readAll();
    const QByteArray with = markedFile.readAll();
    // The selection ring is one more circle; the legend names the emotions.
    const auto circles = [](const QByteArray &svg) {
        return svg.count("<circle") + svg.count("<ellipse");
    };
    QCOMPARE(circles(with), circles(without) + 1);
    // The angle brackets around each name make it the whole text of an element, so the name inside
    // an attribute or a longer label would not count. The plain map must have none of them.
    for (const char *emotion : {">happy<", ">fear<", ">hope<"}) {
        QVERIFY2(with.contains(emotion), emotion);
        QVERIFY2(!without.contains(emotion), emotion);
    }
}

// At t = 3 agent "a" is at (80, 80), pixel (160, 40). Its place one frame earlier, (60, 80), must
// be white again.
void TestRender::pdfConvertsToTheSamePicture()
{
    const QString out = path(QStringLiteral("map.pdf"));
    const Run result = run({walk, "--time", "3", "-o", out, "--size", "200x200"});
    QCOMPARE(result.status, 0);
    // The page is turned back into pixels first, so the checks are the same as for a PNG of that
    // size.
    const QImage page = readPicture(out);
    QCOMPARE(page.size(), QSize(200, 200));
    QVERIFY(near(page.pixelColor(pixelOf(80, 80)), happyRed, tolerance));
    QVERIFY(near(page.pixelColor(pixelOf(60, 80)), Qt::white, tolerance));
}

// A movie has one frame per frame of the recording, not per second of its time. The three formats
// are spread over the rows together with the ways to give a range.
void TestRender::movies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<int>("frames");
    QTest::newRow("mp4, whole recording") << "movie.mp4" << QStringList{} << 4;
    // The frame at 1 is the one shown at 1.5, so it is part of the range, and the frame at 2
    // follows: two frames.
    QTest::newRow("gif, between two times")
        << "movie.gif" << QStringList{"--from", "1.5", "--to", "2.5"} << 2;
    // Without --to the range runs to the last frame: 1, 2 and 3.
    QTest::newRow("webm, from a time to the end")
        << "movie.webm" << QStringList{"--from", "1"} << 3;
}

void TestRender::movies()
{
    QFETCH(QString, name);
    QFETCH(QStringList, range);
    QFETCH(int, frames);
    const QString out = path(name);
    const Run result =
        run(QStringList{walk, "--video", out, "--fps", "5", "--size", "120x90"} + range);
    QCOMPARE(result.status, 0);
    // Standard error is no terminal here: no progress, no toolkit remarks.
    QCOMPARE(result.err, QString());
    // The facts come in the order in which they are compared: width, height, number of frames,
    // length in seconds.
    const QStringList facts = probeMovie(out);
    QCOMPARE(facts.size(), 4);
    QCOMPARE(facts.at(0).toInt(), 120);
    QCOMPARE(facts.at(1).toInt(), 90);
    QCOMPARE(facts.at(2).toInt(), frames);
    // At 5 frames a second the length follows from the count: 4 frames last 0.8 s, 2 last 0.4 s
    // and 3 last 0.6 s. Containers round their times, hence the small allowance.
    QVERIFY2(std::abs(facts.at(3).toDouble() - frames / 5.0) < 0.05, qPrintable(facts.at(3)));
}

// Single maps and maps side by side both appear with and without the stamp, because the corner
// looked at belongs to the map in one case and to a caption strip in the other.
void TestRender::moviesShowTheTimeInACorner_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("stamp");
    QTest::newRow("one run") << QStringList{"walk.xml"} << true;
    QTest::newRow("one run, --no-stamp") << QStringList{"walk.xml"} << false;
    QTest::newRow("runs side by side") << QStringList{"walk.xml", "mood.xml"} << true;
    QTest::newRow("runs side by side, --no-stamp") << QStringList{"walk.xml", "mood.xml"} << false;
}

void TestRender::moviesShowTheTimeInACorner()
{
    QFETCH(QStringList, files);
    QFETCH(bool, stamp);
    const QString movie = path(QStringLiteral("stamp.mp4"));
    // From 1 to 1 is a range of a single frame, which keeps the movie short and makes its first
    // frame the one at t = 1.
    QStringList arguments =
        files + QStringList{"--video", movie, "--size", "400x300", "--from", "1", "--to", "1"};
    if (!stamp)
        arguments << QStringLiteral("--no-stamp");
    const Run result = run(arguments);
    QVERIFY2(result.status == 0, qPrintable(result.err));
    const QString frame = path(QStringLiteral("stamp.png"));
    // All rows use one name. ffmpeg does not replace an existing file unasked, and a picture of an
    // earlier row would then be judged in place of this one.
    QFile::remove(frame);
    QProcess ffmpeg;
    // Lets ffmpeg itself take the first video frame out of the movie and write it as a PNG, so the
    // test sees what a player would show.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", movie, "-frames:v", "1", frame});
    QVERIFY(ffmpeg.waitForFinished(30000));
    const QImage picture(frame);
    QVERIFY(!picture.isNull());
    // Dark text in the top left corner of the movie, where the map (and a
    // caption's strip) is white; nothing there without the stamp.
    int dark = 0;
    // The corner is 60 x 22 pixels. Each dark pixel adds 1, since a comparison counts as 0 or 1 in
    // a sum.
    for (int y = 0; y < 22; ++y) {
        for (int x = 0; x < 60; ++x)
            dark += picture.pixelColor(x, y).lightness() < 100;
    }
    // With the stamp more than 20 dark pixels are needed, so a speck left by compression is not
    // taken for text; without it not one is allowed.
    QVERIFY2(stamp ? dark > 20 : dark == 0, qPrintable(QString::number(dark)));
}

// The expected files are worked out by hand from the mood recording, so they also fix the order of
// columns, the form of numbers and the quoting.
void TestRender::plotData_data()
{
    QTest::addColumn<QStringList>("plot");
    QTest::addColumn<QByteArray>("expected");
    // "a" has no fear at 0.5, so that cell is empty, and it is missing at 1, so that row has a
    // time and nothing else. An empty cell is not a 0, which would be a measured value.
    QTest::newRow("emotions: a row per frame time, empty where there is no point")
        << QStringList{"emotions", "--agent", "a"}
        << QByteArray("time,\"happy, n='a'\",\"fear, n='a'\"\n"
                      "0,0.1,0.7\n0.5,0.2,\n1,,\n1.5,0.4,0.75\n");
    // Each goal has a constant level of its own, 0.1 and 0.15, in the frames where the agent holds
    // it. At 1 the agent is missing, which gives a row of empty cells; at 1.5 it is there without
    // a goal, which gives no row. A quote inside a name is doubled, as CSV asks.
    QTest::newRow("goals: levels, names quoted as needed")
        << QStringList{"goals", "--agent", "a"}
        << QByteArray("time,\"find food, fast, n='a'\",\"say \"\"hi\"\", n='a'\"\n"
                      "0,0.1,\n0.5,0.1,0.15\n1,,\n");
    // The mean is over the agents that have the emotion. At 0 happy is (0.1 + 0.3) / 2 = 0.2,
    // while fear is 0.7, because "b" has none and is not counted as 0.
    QTest::newRow("average of every emotion")
        << QStringList{"average"}
        << QByteArray("time,happy,fear\n0,0.2,0.7\n0.5,0.35,0.9\n1,0.6,\n1.5,0.4,0.75\n");
    // Each agent counts once, for its strongest emotion. At 0 that is fear for "a" (0.7 over 0.1)
    // and happy for "b", so each gets 0.5. At 1 only "b" is left, and happy has all of it.
    QTest::newRow("shares of the strongest emotions, then none")
        << QStringList{"shares"}
        << QByteArray("time,happy,fear,none\n0,0.5,0.5,0\n0.5,0.5,0.5,0\n1,1,0,0\n1.5,0,1,0\n");
    QTest::newRow("group average: empty where no member has the emotion")
        << QStringList{"average", "--group", "id = 'a'"}
        << QByteArray("time,happy,fear\n0,0.1,0.7\n0.5,0.2,\n1,,\n1.5,0.4,0.75\n");
    // Membership is decided anew in every frame. Only "b" at 0.5 has fear above 0.8, namely 0.9;
    // the 0.75 of "a" at 1.5 is too little. Rows without a member stay empty, since a share of
    // nobody is not 0.
    QTest::newRow("group shares: empty where the group is")
        << QStringList{"shares", "--group", "fear > 0.8"}
        << QByteArray("time,happy,fear,none\n0,,,\n0.5,0,1,0\n1,,,\n1.5,,,\n");
}

void TestRender::plotData()
{
    QFETCH(QStringList, plot);
    QFETCH(QByteArray, expected);
    const QString out = path(QStringLiteral("plot.csv"));
    const Run result = run(QStringList{mood, "--plot"} + plot + QStringList{"-o", out});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, so line ends and the newline after the last row count too.
    QCOMPARE(file.readAll(), expected);
}

void TestRender::heatMapData_data()
{
    // The walk in 5 × 5 cells of 20 × 20: every cell once, bottom row first;
    // cells not listed hold the default value.
    QTest::addColumn<QStringList>("arguments");
    // What a cell that is not listed must hold: 0 for a density, where nobody is a true count, and
    // nothing for shares and means, which do not exist without an agent.
    QTest::addColumn<QString>("otherCells");
    QTest::addColumn<QStringList>("cells");
    // The frame shown at 1.5 is the one at 1. "a" at (40, 80) falls into cell 40 / 20 = 2, 80 / 20
    // = 4, "b" at (80, 40) into 4, 2 and "c" at (50, 50) into 2, 2. A point on a cell's edge
    // belongs to the higher cell.
    QTest::newRow("density of the frame shown at a time")
        << QStringList{"density", "--time", "1.5"} << "0" << QStringList{"2,4,1", "4,2,1", "2,2,1"};
    // Two frames, at 0 and 1. "a" and "b" are in a different cell in each, so those four cells get
    // 1 / 2 = 0.5; "c" stays in its cell and gives 1.
    QTest::newRow("density averaged over the frames between two times")
        << QStringList{"density", "--from", "0", "--to", "1"} << "0"
        << QStringList{"1,4,0.5", "2,4,0.5", "4,1,0.5", "4,2,0.5", "2,2,1"};
    // At 3 "b" is at (20, 20), cell 1, 1, and is the one with fear strongest. The cells of "a" and
    // "c" are occupied by others, so their share is 0 and not empty.
    QTest::newRow("share of the strongest, empty where nobody is")
        << QStringList{"strongest:fear", "--time", "3"} << ""
        << QStringList{"1,1,1", "4,4,0", "2,2,0"};
    // Cells are now 10 wide, so "c" at (50, 50) is in 5, 5. Only "c" has hope. The cells "a" and
    // "b" passed through stay empty, because an agent without the emotion adds nothing to its
    // mean.
    QTest::newRow("mean intensity over the whole walk, 10 cells")
        << QStringList{"emotion:hope", "--cells", "10", "--from", "0", "--to", "3"} << ""
        << QStringList{"5,5,1"};
}

void TestRender::heatMapData()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, otherCells);
    QFETCH(QStringList, cells);
    // A row may bring its own number of cells; the others get 5. The side has to match, since the
    // expected file below lists the whole grid.
    const bool cellsGiven = arguments.contains(QLatin1String("--cells"));
    const int side = cellsGiven ? 10 : 5;
    if (!cellsGiven)
        arguments << QStringLiteral("--cells") << QStringLiteral("5");
    QByteArray expected("i,j,value\n");
    // i runs fastest, so the rows of the file go along the bottom line of cells first and then
    // upwards.
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            // The cell's prefix ends in a comma, such as "1,4,". A listed "1,4,0.5" starts with
            // it, and what remains, "0.5", is the value.
            const QString cell = QStringLiteral("%1,%2,").arg(i).arg(j);
            QString value = otherCells;
            for (const QString &given : cells) {
                if (given.startsWith(cell))
                    value = given.mid(cell.size());
            }
            expected += (cell + value + QLatin1Char('\n')).toUtf8();
        }
    }
    const QString out = path(QStringLiteral("heat.csv"));
    const Run result = run(QStringList{walk, "--heatmap"} + arguments + QStringList{"-o", out});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
}

namespace {

// Pixels of the left part of a picture, where the map lies beside its
// colour bar, near a colour.
int pixelsNear(const QImage &picture, const QColor &color, int width)
{
    // Counts over the full height but only the first columns, so a colour bar to the right, which
    // contains every colour of the scale, is left out by the width given.
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < width; ++x)
            count += near(picture.pixelColor(x, y), color, 12);
    }
    return count;
}

// The two ends of the viridis scale.
const QColor viridisLow(68, 1, 84);
// The high end of the scale, a bright yellow. With one agent per occupied cell, each of them is at
// the maximum and has this colour.
const QColor viridisHigh(253, 231, 37);

} // namespace

// A density of 0 could be drawn as the low end of the scale, which would cover the map in dark
// violet. The test tells that apart from leaving such cells out.
void TestRender::emptyDensityCellsShowTheBackground()
{
    // Three agents in 25 cells: 22 cells hold nobody and stay white.
    const QString out = path(QStringLiteral("density.png"));
    const Run result = run({walk, "--heatmap", "density", "--time", "0", "--cells", "5", "-o", out,
                            "--size", "300x200"});
    QCOMPARE(result.status, 0);
    const QImage picture(out);
    // None at all is allowed in the left 180 columns; the colour bar, where this violet belongs,
    // lies beyond them.
    QCOMPARE(pixelsNear(picture, viridisLow, 180), 0);
    // Most of the map is background: 22 of 25 cells. The bound is far below that, so it does not
    // depend on the exact margins.
    QVERIFY(pixelsNear(picture, Qt::white, 180) > 100 * 100);
    // The occupied cells still show: one agent each, the top of the scale.
    QVERIFY(pixelsNear(picture, viridisHigh, 180) > 3 * 15 * 15);
}

// By default maps side by side use the same colours for the same values. With per-run each map is
// stretched to its own maximum.
void TestRender::heatMapsSideBySideShareTheirScale_data()
{
    QTest::addColumn<QStringList>("scale");
    QTest::addColumn<bool>("shared");
    QTest::newRow("one scale by default") << QStringList{} << true;
    QTest::newRow("each its own") << QStringList{"--heat-scale", "per-run"} << false;
}

void TestRender::heatMapsSideBySideShareTheirScale()
{
    QFETCH(QStringList, scale);
    QFETCH(bool, shared);
    // Beside the walk, with one agent per occupied cell, a run with two
    // agents in one cell: on one scale the walk's cells are half way up.
    QByteArray crowded(walkRecording);
    // In the frame at 0 "b" moves to (52, 52), which is the cell of "c" at (50, 50): 2, 2 in a 5 x
    // 5 grid. That cell now holds two agents. The text replaced occurs in that frame only.
    crowded.replace(R"(<a n="b" c="80 20">)", R"(<a n="b" c="52 52">)");
    const QString pair = write(QStringLiteral("crowded.xml"), crowded);
    const QString out = path(QStringLiteral("side-heat.png"));
    const Run result = run(QStringList{walk, pair, "--heatmap", "density", "--time", "0", "--cells",
                                       "5", "-o", out, "--size", "300x200"} +
                           scale);
    QVERIFY2(result.status == 0, qPrintable(result.err));
    const QImage picture(out);
    // Two maps of 300 x 200 beside each other, each with a caption of 24 pixels above it: 600 wide
    // and 224 high.
    QCOMPARE(picture.size(), QSize(600, 224));
    const int walkYellow = pixelsNear(picture, viridisHigh, 180);
    // On a common scale up to 2 the walk's cells with one agent are in the middle and nothing is
    // yellow. On a scale of its own the walk ends at 1, so the same cells are yellow.
    QCOMPARE(walkYellow == 0, shared);
    // The crowded run's fullest cell is the top of the scale either way.
    QVERIFY(pixelsNear(picture.copy(300, 0, 300, 224), viridisHigh, 180) > 15 * 15);
}

// The file's ending alone chooses the format. The same checks then run on all three after they are
// turned into pixels.
void TestRender::plotPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << "plot.png";
    QTest::newRow("svg") << "plot.svg";
    QTest::newRow("pdf") << "plot.pdf";
}

void TestRender::plotPictures()
{
    QFETCH(QString, name);
    const QString out = path(name);
    const Run result =
        run({mood, "--plot", "emotions", "--agent", "a", "-o", out, "--size", "640x400"});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
    // SVG and PDF are rendered to an image here, so the loop below can look at pixels in every
    // case.
    const QImage picture = readPicture(out);
    // The plot area of a 640 x 400 window, beside its buttons.
    QVERIFY2(picture.width() >= 400 && picture.height() >= 300,
             qPrintable(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())));
    // The happy series is drawn in the happy colour somewhere.
    bool red = false;
    // Both loops stop at the first red pixel, which saves scanning the rest of the picture. Where
    // the line runs does not matter.
    for (int y = 0; y < picture.height() && !red; ++y) {
        for (int x = 0; x < picture.width() && !red; ++x)
            red = near(picture.pixelColor(x, y), happyRed, 40);
    }
    QVERIFY(red);
}

// In the walk each of the three agents is sure of a different emotion, so every share is 1 / 3
// throughout and the bands are level, with no crossing that would disturb a single column.
void TestRender::sharesAreStackedInTheMapColours()
{
    // A third each, every frame: three bands, happy at the bottom.
    const QString out = path(QStringLiteral("shares.png"));
    const Run result = run({walk, "--plot", "shares", "-o", out, "--size", "640x400"});
    QCOMPARE(result.status, 0);
    const QImage picture = readPicture(out);
    QVERIFY(!picture.isNull());
    // The colours of happy, fear and hope from the bottom up. Their place in this list is the band
    // number used below.
    const QList<QColor> bottomUp{happyRed, QColor(122, 27, 224), QColor(0, 255, 0)};
    // The first column that is happy red, somewhere in the middle height.
    int column = -1;
    const int middle = picture.height() / 2;
    for (int x = 0; x < picture.width() && column < 0; ++x) {
        for (int y = 0; y < picture.height() && column < 0; ++y) {
            // Only the lower half counts, as happy is the lowest band; red elsewhere, in a legend
            // for instance, is passed over. Going 10 pixels further right leaves the band's
            // blurred left edge behind, and setting the column ends both loops.
            if (near(picture.pixelColor(x, y), happyRed, 8) && y > middle)
                column = x + 10;
        }
    }
    // Without a column the scan below would ask for pixels outside the picture.
    QVERIFY(column >= 0);
    // Up that column the bands come in the order of the emotions.
    QList<int> bands;
    // From the bottom row upwards. A band is noted only when it differs from the last one, so its
    // many pixels give one entry, and pixels of no band, such as lines between them, are ignored.
    // A band that came back would be noted again and spoil the comparison.
    for (int y = picture.height() - 1; y >= 0; --y) {
        for (int band = 0; band < bottomUp.size(); ++band) {
            if (near(picture.pixelColor(column, y), bottomUp.at(band), 8) &&
                (bands.isEmpty() || bands.last() != band))
                bands << band;
        }
    }
    QCOMPARE(bands, (QList<int>{0, 1, 2}));
}

// The kind is passed as a plain int. It is -1 for the average, which is not a series of one agent
// and so has no kind here.
void TestRender::plotDataEqualsTheSeries_data()
{
    QTest::addColumn<QStringList>("plot");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("agent");
    QTest::newRow("emotions") << QStringList{"emotions", "--agent", "agent07"}
                              << int(SeriesOperations::Kind::Emotions) << "agent07";
    QTest::newRow("average") << QStringList{"average"} << -1 << QString();
}

// Computes the series in this process with the library and compares them with what the program
// wrote, on the large example instead of a recording small enough to work out by hand.
void TestRender::plotDataEqualsTheSeries()
{
    QFETCH(QStringList, plot);
    QFETCH(int, kind);
    QFETCH(QString, agent);
    const QString example = QStringLiteral(ORVELLE_SOURCE_DIR "/examples/emotional_map.xml");
    // The example has to load without any problem, or the two sides would be compared on
    // incomplete data.
    const LoadResult loaded = RecordingLoader::loadNow(example);
    QVERIFY(loaded.isClean());
    // Works on the model held by the load result, so that result has to stay alive until the last
    // comparison.
    const SeriesOperations operations(loaded.model.get());
    int number = -1;
    // Looks for the agent's number by its id. An empty id marks the end of the agents, so the
    // search stops there, and number stays -1 if the id was not found. The average row gives no
    // agent and does not use the number.
    for (int n = 0; number < 0 && !operations.agentId(n).isEmpty(); ++n) {
        if (operations.agentId(n) == agent)
            number = n;
    }
    const QList<PlotSeries> expected =
        kind < 0 ? operations.averageEmotions()
                 : operations.agentSeries(SeriesOperations::Kind(kind), number);
    QVERIFY(!expected.isEmpty());

    const QString out = path(QStringLiteral("example.csv"));
    const Run result = run(QStringList{example, "--plot"} + plot + QStringList{"-o", out});
    QCOMPARE(result.status, 0);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = readCsv(QString::fromUtf8(file.readAll()));

    QStringList header{QStringLiteral("time")};
    // Every time that occurs in any series, once and in rising order, as a sorted map keeps its
    // keys. The values are placeholders until the rows of the file are known.
    QMap<double, int> rowOfTime;
    for (const PlotSeries &series : expected) {
        header << series.name;
        for (double time : series.times)
            rowOfTime.insert(time, 0);
    }
    QCOMPARE(rows.value(0), header);
    // One row per distinct time and the header. A time that two series share must not give two
    // rows.
    QCOMPARE(rows.size(), rowOfTime.size() + 1);
    int index = 1;
    // Walks the file and the sorted times together, starting below the header. Each time is
    // checked and its row number stored, so the cells can be looked up by time afterwards.
    for (auto it = rowOfTime.begin(); it != rowOfTime.end(); ++it, ++index) {
        QCOMPARE(rows.at(index).value(0).toDouble(), it.key());
        it.value() = index;
    }
    for (qsizetype s = 0; s < expected.size(); ++s) {
        const PlotSeries &series = expected.at(s);
        for (qsizetype i = 0; i < series.times.size(); ++i) {
            // Series s is in column s + 1, because the first column is the time. A missing cell
            // reads as an empty string instead of failing outright.
            const QString cell = rows.at(rowOfTime.value(series.times.at(i))).value(s + 1);
            // A value that is not a number means no point at that time, which the file shows as an
            // empty cell.
            if (std::isnan(series.values.at(i))) {
                QCOMPARE(cell, QString());
            } else {
                // Text that is no number converts to 0 and would pass where 0 is expected; the
                // flag catches that.
                bool ok = false;
                QCOMPARE(cell.toDouble(&ok), series.values.at(i));
                QVERIFY(ok);
            }
        }
    }
}

// One small file per kind of table, in full. Frames are numbered from 0 and appear beside their
// time, so a reader can join the tables by either.
void TestRender::tables_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("expected");
    // Frame 2 has one row, as "a" is missing there. For "a" in frame 0 fear at 0.7 wins over happy
    // at 0.1.
    QTest::newRow("agents") << "agents"
                            << QByteArray("frame,time,agent,x,y,strongest,intensity\n"
                                          "0,0,a,10,10,fear,0.7\n"
                                          "0,0,b,20,20,happy,0.3\n"
                                          "1,0.5,a,10,10,happy,0.2\n"
                                          "1,0.5,b,20,20,fear,0.9\n"
                                          "2,1,b,20,20,happy,0.6\n"
                                          "3,1.5,a,10,10,fear,0.75\n");
    // One row per goal an agent holds, so "a" has two in frame 1. Agents without a goal have no
    // row.
    QTest::newRow("goals") << "goals"
                           << QByteArray("frame,time,agent,goal\n"
                                         "0,0,a,\"find food, fast\"\n"
                                         "1,0.5,a,\"find food, fast\"\n"
                                         "1,0.5,a,\"say \"\"hi\"\"\"\n");
    // Neither agent has a belief. The file still has its header, so a reader can tell an empty
    // table from a failed one.
    QTest::newRow("beliefs: none, the header alone")
        << "beliefs" << QByteArray("frame,time,agent,belief\n");
    // The count is of agents whose strongest emotion this is, the mean is over all that have it.
    // In frame 1 both are happy, with mean (0.2 + 0.5) / 2 = 0.35, but only for "a" is it the
    // strongest, so the count is 1. In frame 2 nobody has fear: count 0 and no mean.
    QTest::newRow("frames") << "frames"
                            << QByteArray(
                                   "frame,time,agents,count:happy,mean:happy,count:fear,mean:fear\n"
                                   "0,0,2,1,0.2,1,0.7\n"
                                   "1,0.5,2,1,0.35,1,0.9\n"
                                   "2,1,1,1,0.6,0,\n"
                                   "3,1.5,1,0,0.4,1,0.75\n");
}

void TestRender::tables()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, expected);
    const QString out = path(QStringLiteral("table-%1.csv").arg(kind));
    const Run result = run({mood, "--table", kind, "-o", out});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out, QString());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
}

// Instead of comparing files this asks the finished database one question per table, so its inner
// layout may change.
void TestRender::everyTableIntoOneDatabase()
{
    const QString out = path(QStringLiteral("mood.sqlite"));
    const Run result = run({mood, "--table", "all", "-o", out});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
    // All answers come as the five columns of a single row, which stands after the header.
    const QStringList values =
        queryDatabase(out, "SELECT (SELECT count(*) FROM agents), (SELECT count(*) FROM emotions), "
                           "(SELECT group_concat(goal, '|') FROM goals), "
                           "(SELECT count(*) FROM frames), "
                           "(SELECT value FROM recording WHERE key = 'file')")
            .value(1);
    // Missing rows give an empty list, so this has to hold before the columns are read.
    QCOMPARE(values.size(), 5);
    // Agents per frame: 2 + 2 + 1 + 1 = 6 rows.
    QCOMPARE(values.at(0).toInt(), 6);
    // Emotions per frame: 3 at t = 0, 3 at 0.5, 1 at 1 and 2 at 1.5, which makes 9.
    QCOMPARE(values.at(1).toInt(), 9);
    // In the database the quotes are stored as they are; doubling them belongs to CSV only.
    QCOMPARE(values.at(2), QStringLiteral("find food, fast|find food, fast|say \"hi\""));
    QCOMPARE(values.at(3).toInt(), 4);
    // The full path is kept, so the database still tells its source after it is moved elsewhere.
    QCOMPARE(values.at(4), QFileInfo(mood).absoluteFilePath());
}

// Each row changes the walk in one respect, or gives a tiny file of its own, and lists every line
// the check must print. A status of 0 goes with no lines at all.
void TestRender::checkTellsWhetherTheWindowWouldOpen_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    // The start of each line on standard error after "orvelle-render: FILE: ".
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("good") << QByteArray(walkRecording) << 0 << QStringList();
    // The column is that of the name in the closing tag. The two opening tags take 9 + 23 = 32
    // characters, the "</" two more, so the name begins at 35.
    QTest::newRow("malformed") << QByteArray("<orvelle><geographic_bonduaries></orvelle>") << 1
                               << QStringList{"Parse error at line 1, column 35: mismatched tag"};
    // Changes the intensity of "a" in the frame at 1 only. The time is part of the text searched
    // for, because the same agent looks alike in the other frames.
    QByteArray outOfBounds(walkRecording);
    outOfBounds.replace(R"(<f t="1"><a n="a" c="40 80"><el><e n="happy" i="1"/>)",
                        R"(<f t="1"><a n="a" c="40 80"><el><e n="happy" i="1.5"/>)");
    QTest::newRow("content error")
        << outOfBounds << 1
        << QStringList{
               "Error in frame t=1 agent n=0 (id 'a'): intensity out of bounds. Must be [0,1]."};
    // Built on the row before, so it has both errors. They come in the order of the file, the
    // area's type before the frame's agent: the check does not stop at the first.
    QByteArray twoErrors(outOfBounds);
    twoErrors.replace("2d_carthesian", "polar");
    QTest::newRow("two content errors")
        << twoErrors << 1
        << QStringList{
               "Error: the coordinates type polar is not supported. Try '2d_carthesian'",
               "Error in frame t=1 agent n=0 (id 'a'): intensity out of bounds. Must be [0,1]."};
    // Opening a pipe for reading blocks until somebody writes to it, so the program has to look at
    // the kind of file before it opens it. Otherwise this row would hang until the limit in run().
    QByteArray pipeBackground(walkRecording);
    pipeBackground.replace("<agent_ellipse_size>", "<bg>pipe.png</bg><agent_ellipse_size>");
    QTest::newRow("background a named pipe")
        << pipeBackground << 1
        << QStringList{"Error: the background image file pipe.png is not a regular file."};
    // Cut before the first frame and closed properly: valid XML with a frame_set, but with no
    // frame inside.
    QByteArray noFrames(walkRecording);
    noFrames.truncate(noFrames.indexOf("<f t=\"0\">"));
    noFrames.append("</frame_set></orvelle>");
    QTest::newRow("no frames") << noFrames << 1
                               << QStringList{"The element frame_set holds no frame: there is "
                                              "nothing to show."};
    // A file still being written: its last frame is only partly there.
    QByteArray unclosed(walkRecording);
    // Twelve characters into the second frame is just after the start of its first agent's tag.
    // The frame at 0 is whole, hence one complete frame so far.
    unclosed.truncate(unclosed.indexOf("<f t=\"1\">") + 12);
    QTest::newRow("not closed yet")
        << unclosed << 1
        << QStringList{"the file is not closed (still being written?); complete frames so far: 1"};
    QTest::newRow("a bare root, not closed")
        << QByteArray("<orvelle>\n") << 1 << QStringList{"Parse error at line 2, column 1"};
    QTest::newRow("a bare root") << QByteArray("<orvelle></orvelle>") << 1
                                 << QStringList{
                                        "The element geographic_bonduaries does not exist."};
    // A closing tag in the middle of an open one is wrong however the file goes on, so it must not
    // be excused as a file still being written.
    QByteArray unclosedBroken(unclosed);
    unclosedBroken.append("</b>");
    QTest::newRow("not closed and broken")
        << unclosedBroken << 1 << QStringList{"Parse error at line"};
}

void TestRender::checkTellsWhetherTheWindowWouldOpen()
{
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    // The same name is written again for each row, so the expected lines can be put together from
    // one path.
    const QString file = write(QStringLiteral("check.xml"), content);
    const Run result = run({file, "--check"});
    QCOMPARE(result.status, status);
    QCOMPARE(result.out, QString());
    // One line per problem, each naming the file.
    const QStringList printed = result.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Checked before the lines are compared one by one, which also keeps the loop inside the list.
    // An additional line fails here.
    QCOMPARE(printed.size(), lines.size());
    QVERIFY(lines.isEmpty() || result.err.endsWith(QLatin1Char('\n')));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString wanted = QStringLiteral("orvelle-render: %1: %2").arg(file, lines.at(i));
        QVERIFY2(printed.at(i).startsWith(wanted), qPrintable(printed.at(i)));
    }
    // A file without any complete frame gets the window's own words.
    const LoadResult window = RecordingLoader::loadNow(file);
    // Only for a content without any frame tag; with frames the command line has words of its own,
    // such as the number of complete frames. The window breaks its text after a colon, where the
    // command line keeps to one line.
    if (window.problem && !content.contains("<f "))
        QCOMPARE(printed.value(0),
                 QStringLiteral("orvelle-render: %1: %2")
                     .arg(file, QString(window.problem->text)
                                    .replace(QLatin1String(":\n"), QLatin1String(": "))));
}

// The option accepts a file that breaks off, but it forgives nothing else: there must be at least
// one whole frame, and the whole frames must be valid.
void TestRender::partialTakesTheCompleteFrames_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    // The frames in the agents table, or the start of the one message.
    QTest::addColumn<QString>("result");
    // Written up to the middle of the third frame.
    QByteArray twoFrames(walkRecording);
    // Cut 30 characters into the third frame. The frames at 0 and 1 are closed and remain.
    twoFrames.truncate(twoFrames.indexOf("<f t=\"2\">") + 30);
    QTest::newRow("still being written: its complete frames") << twoFrames << 0 << "0 1";
    QTest::newRow("closed: every frame") << QByteArray(walkRecording) << 0 << "0 1 2 3";
    // Cut inside the very first frame, so nothing complete is left to use.
    QByteArray noFrame(walkRecording);
    noFrame.truncate(noFrame.indexOf("<f t=\"0\">") + 20);
    QTest::newRow("no complete frame yet: the window's words")
        << noFrame << 1 << "Parse error at line";
    // The wrong intensity is in the frame at 1, which is complete and would be used, so it is
    // reported like in a finished file.
    QByteArray outOfBounds(twoFrames);
    outOfBounds.replace(R"(<f t="1"><a n="a" c="40 80"><el><e n="happy" i="1"/>)",
                        R"(<f t="1"><a n="a" c="40 80"><el><e n="happy" i="1.5"/>)");
    QTest::newRow("a complete frame with a content error")
        << outOfBounds << 1 << "Error in frame t=1 agent n=0 (id 'a'): intensity out of bounds.";
}

void TestRender::partialTakesTheCompleteFrames()
{
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(QString, result);
    const QString file = write(QStringLiteral("partial.xml"), content);
    const QString out = path(QStringLiteral("partial.csv"));
    // The result of the previous row would otherwise make the check for a missing file fail.
    QFile::remove(out);
    // The option stands before the file here and after it in the next run; both places must work.
    const Run check = run({"--partial", file, "--check"});
    QCOMPARE(check.status, status);
    const Run table = run({file, "--partial", "--table", "agents", "-o", out});
    QCOMPARE(table.status, status);
    // The check has to predict the real task exactly, message for message.
    QCOMPARE(table.err, check.err);
    if (status != 0) {
        QCOMPARE(table.err.count('\n'), 1);
        QVERIFY2(table.err.startsWith(QStringLiteral("orvelle-render: %1: %2").arg(file, result)),
                 qPrintable(table.err));
        // A refused recording leaves no output, not even an empty one.
        QVERIFY(!QFile::exists(out));
        return;
    }
    QCOMPARE(table.err, QString());
    // The frame numbers of the first column, each once and in the order they appear. With three
    // agents per frame the two complete frames give six rows but "0 1".
    QStringList frames;
    const QList<QStringList> rows = readCsv(QString::fromUtf8(readAll(out)));
    for (const QStringList &row : rows.mid(1)) {
        if (!frames.contains(row.value(0)))
            frames << row.value(0);
    }
    QCOMPARE(frames.join(QLatin1Char(' ')), result);
}

// Two ways to run out: a file too large by its size alone, and one that is modest on disk but
// grows when it is read.
void TestRender::tooLittleMemoryIsAProblem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("said");
    // The path stands in the message twice, and one call of arg fills both places.
    const QString header = QStringLiteral("orvelle-render: %1: Not enough memory to open %1: ");
    // A gigabyte by its size, though most of it was never written.
    const QString large = write(QStringLiteral("large.xml"), walkRecording);
    // Extending a file this way adds no written data, so the gigabyte costs next to no disk space.
    // The estimate expected below is one and a half times the size: 1024 MB gives 1536 MB.
    QVERIFY(QFile(large).resize(qint64(1) << 30));
    QTest::newRow("refused by its size")
        << large << header.arg(large) + QStringLiteral("it needs about 1536 MB, and ");
    // Small for its model: a frame of agents that are little more than a name.
    QByteArray agents = "<?xml version=\"1.0\"?><orvelle version=\"1.0\"><geographic_bonduaries>"
                        "<type>2d_carthesian</type><lower_left><x>0</x><y>0</y></lower_left>"
                        "<upper_right><x>10</x><y>10</y></upper_right></geographic_bonduaries>"
                        "<frame_set time_units=\"seg\">";
    // 50 frames of 20000 agents make a million agents. Each is at most 14 characters in the file,
    // about 14 MB together, so a guess from the size alone is hard to get right.
    for (int frame = 0; frame < 50; ++frame) {
        agents += "<f t=\"" + QByteArray::number(frame) + "\">";
        for (int agent = 0; agent < 20000; ++agent)
            agents += "<a n=\"" + QByteArray::number(agent) + "\"/>";
        agents += "</f>";
    }
    agents += "</frame_set></orvelle>\n";
    const QString crowded = write(QStringLiteral("crowded.xml"), agents);
    // Refused by its size or stopped when memory runs out, as the limit
    // falls: either way a problem, never an abort.
    QTest::newRow("runs out while reading") << crowded << header.arg(crowded);
}

// The memory the program needs merely to start depends on the machine and its libraries. The test
// measures that first and then allows a little more, so no fixed limit has to suit every system.
void TestRender::tooLittleMemoryIsAProblem()
{
    if (addressSanitizer)
        QSKIP("the address sanitizer reserves more address space than any limit leaves");
    QFETCH(QString, name);
    QFETCH(QString, said);
    // The least address space the program starts and checks a small file in.
    qint64 least = 0;
    // Tries 64 MB, 80 MB, 96 MB and so on up to 4 GB, and keeps the first limit under which the
    // small walk passes its check. The cast is needed because 4 << 30 does not fit into an int.
    for (qint64 limit = 64 << 20; limit <= qint64(4) << 30; limit += 16 << 20) {
        if (run({walk, "--check"}, QProcessEnvironment::systemEnvironment(), limit).status == 0) {
            least = limit;
            break;
        }
    }
    // If even 4 GB was not enough there is nothing to measure from.
    QVERIFY(least > 0);
    // 32 MB above the minimum: the program certainly starts, but neither of the two recordings
    // fits.
    const Run result =
        run({name, "--check"}, QProcessEnvironment::systemEnvironment(), least + (32 << 20));
    // Status 1 and a message, as for any other unreadable recording. Running out of memory must
    // not end in a crash, which would give -1.
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.startsWith(said), qPrintable(result.err));
    // The sentence ends by saying how much was available, with or without a bracket around the
    // last part. The amount differs from run to run and is not compared.
    QVERIFY2(result.err.trimmed().endsWith(QLatin1String("available.")) ||
                 result.err.trimmed().endsWith(QLatin1String("available).")),
             qPrintable(result.err));
}

// Status 2 means that the command line itself was refused, status 1 that it was understood but the
// work failed. The message column holds only the telling part: usually the option, value or file
// at fault.
void TestRender::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // A relative name, since messages and outputs are relative to the test folder as well.
    const QString walkFile = QStringLiteral("walk.xml");
    QTest::newRow("no arguments") << QStringList{} << 2 << "nothing to do";
    QTest::newRow("unknown option")
        << QStringList{walkFile, "--check", "--colour"} << 2 << "unknown option --colour";
    QTest::newRow("missing value")
        << QStringList{walkFile, "--time", "1", "-o"} << 2 << "-o needs a value";
    QTest::newRow("time not a number")
        << QStringList{walkFile, "--time", "soon", "-o", "x.png"} << 2 << "'soon'";
    QTest::newRow("picture without output") << QStringList{walkFile, "--time", "1"} << 2 << "-o";
    QTest::newRow("unknown picture format")
        << QStringList{walkFile, "--time", "1", "-o", "x.bmpx"} << 2 << "x.bmpx";
    QTest::newRow("unknown video format")
        << QStringList{walkFile, "--video", "x.avi"} << 2 << "x.avi";
    QTest::newRow("bad size") << QStringList{walkFile, "--time", "1",  "-o",
                                             "x.png",  "--size", "200"}
                              << 2 << "--size";
    QTest::newRow("two tasks") << QStringList{walkFile, "--check", "--video", "x.gif"} << 2
                               << "together";
    QTest::newRow("option of another task")
        << QStringList{walkFile, "--time", "1", "-o", "x.png", "--fps", "5"} << 2 << "--fps";
    // A heat map needs either one time or a span. Giving neither is refused here and giving both
    // in the next row, with the same message.
    QTest::newRow("heat map without a time")
        << QStringList{walkFile, "--heatmap", "density", "-o", "x.csv"} << 2 << "--time T or";
    QTest::newRow("heat map with a time and a span")
        << QStringList{walkFile, "--heatmap", "density", "--time", "1",
                       "--from", "0",         "-o",      "x.csv"}
        << 2 << "--time T or";
    // An emotion alone does not say what to draw; it has to follow "emotion:" or "strongest:".
    QTest::newRow("unknown heat map")
        << QStringList{walkFile, "--heatmap", "fear", "--time", "1", "-o", "x.csv"} << 2
        << "'fear'";
    QTest::newRow("too many cells") << QStringList{walkFile,  "--heatmap", "density", "--time", "1",
                                                   "--cells", "401",       "-o",      "x.csv"}
                                    << 2 << "'401'";
    QTest::newRow("cells without a heat map")
        << QStringList{walkFile, "--time", "1", "--cells", "9", "-o", "x.png"} << 2 << "--cells";
    QTest::newRow("heat map into an unknown format")
        << QStringList{walkFile, "--heatmap", "density", "--time", "1", "-o", "x.xlsx"} << 2
        << "--heatmap needs -o";
    // A range that runs backwards is refused instead of giving an empty movie.
    QTest::newRow("--to before --from")
        << QStringList{walkFile, "--video", "x.gif", "--from", "2", "--to", "1"} << 2 << "before";
    QTest::newRow("unknown agent to select")
        << QStringList{walkFile, "--time", "1", "-o", "x.png", "--select", "zebra"} << 2
        << "'zebra'";
    QTest::newRow("unknown agent to plot")
        << QStringList{walkFile, "--plot", "beliefs", "--agent", "zebra", "-o", "x.csv"} << 2
        << "'zebra'";
    QTest::newRow("agent plot without agent")
        << QStringList{walkFile, "--plot", "emotions", "-o", "x.csv"} << 2 << "--agent";
    QTest::newRow("unknown plot") << QStringList{walkFile, "--plot", "moods", "-o", "x.csv"} << 2
                                  << "'moods'";
    // The expression has six characters, so the place named is the one right behind its end, where
    // a value was still expected.
    QTest::newRow("group expression cut short")
        << QStringList{walkFile, "--plot", "shares", "--group", "fear >", "-o", "x.csv"} << 2
        << "at character 7";
    // Characters are counted from 1: in "x < 5 y" the stray y is the seventh. What stands before
    // it is a complete condition.
    QTest::newRow("group expression with a stray word")
        << QStringList{walkFile, "--plot", "average", "--group", "x < 5 y", "-o", "x.png"} << 2
        << "at character 7";
    // A group is for plots over many agents; next to --agent it would have no meaning.
    QTest::newRow("group of an agent plot")
        << QStringList{walkFile,  "--plot", "emotions", "--agent", "a",
                       "--group", "x < 5",  "-o",       "x.csv"}
        << 2 << "--group";
    QTest::newRow("shares of one agent")
        << QStringList{walkFile, "--plot", "shares", "--agent", "a", "-o", "x.csv"} << 2
        << "--agent";
    QTest::newRow("unknown table")
        << QStringList{walkFile, "--table", "moods", "-o", "x.csv"} << 2 << "'moods'";
    QTest::newRow("table without output")
        << QStringList{walkFile, "--table", "agents"} << 2 << "-o";
    // Several tables need a file that can hold them, and a CSV holds just one.
    QTest::newRow("every table, but not into a database")
        << QStringList{walkFile, "--table", "all", "-o", "x.csv"} << 2 << ".sqlite";
    QTest::newRow("unknown table format")
        << QStringList{walkFile, "--table", "agents", "-o", "x.xlsx"} << 2 << "x.xlsx";
    QTest::newRow("missing recording")
        << QStringList{"nowhere.xml", "--check"} << 1 << "nowhere.xml";
    // The folder dir.png is made by the test before the program runs. The name has a valid ending,
    // so the failure comes only when writing.
    QTest::newRow("output is a folder")
        << QStringList{walkFile, "--time", "1", "-o", "dir.png"} << 1 << "dir.png";
    QTest::newRow("output in a missing folder")
        << QStringList{walkFile, "--time", "1", "-o", "missing/x.png"} << 1 << "missing/x.png";
    // No user can create files in /proc, not even root, so this works in containers where the
    // tests run with all rights.
    QTest::newRow("output where nothing may be written")
        << QStringList{walkFile, "--time", "1", "-o", "/proc/x.png"} << 1 << "/proc/x.png";
    QTest::newRow("table in a missing folder")
        << QStringList{walkFile, "--table", "all", "-o", "missing/x.sqlite"} << 1
        << "missing/x.sqlite";
    QTest::newRow("table where nothing may be written")
        << QStringList{walkFile, "--table", "frames", "-o", "/proc/x.csv.gz"} << 1
        << "/proc/x.csv.gz";
    QTest::newRow("movie where nothing may be written")
        << QStringList{walkFile, "--video", "/proc/x.gif"} << 1 << "/proc/x.gif";
    // Options before the first task apply to the tasks that follow, but an output file belongs to
    // one task and has to stand behind it.
    QTest::newRow("-o before any task")
        << QStringList{walkFile, "-o", "x.png", "--time", "1"} << 2 << "follows no task";
    QTest::newRow("one of several tasks without -o")
        << QStringList{walkFile, "--time", "1", "-o", "x.png", "--table", "agents"} << 2
        << "--table needs -o";
    QTest::newRow("an unknown table among several tasks")
        << QStringList{walkFile, "--time", "1", "-o", "x.png", "--table", "moods", "-o", "x.csv"}
        << 2 << "'moods'";
    // An option behind a task is meant for that task alone. The movie that comes later could use
    // --fps, but it stands after --time.
    QTest::newRow("an option after the task it does not fit")
        << QStringList{walkFile, "--time", "1", "-o", "x.png", "--fps", "5", "--video", "x.gif"}
        << 2 << "--fps cannot be used with --time";
    // An option given before all tasks may be of no use to some of them, but at least one has to
    // take it.
    QTest::newRow("an option before tasks it fits none of")
        << QStringList{walkFile, "--agent", "a",       "--time", "1",    "-o",
                       "x.png",  "--plot",  "average", "-o",     "x.csv"}
        << 2 << "--agent";
    // The second picture would silently replace the first, so the clash is found before either is
    // drawn.
    QTest::newRow("two tasks into one file")
        << QStringList{walkFile, "--time", "1", "-o", "x.png", "--time", "2", "-o", "x.png"} << 2
        << "two tasks write x.png";
    QTest::newRow("five side by side")
        << QStringList{walkFile, walkFile, walkFile, walkFile, walkFile,
                       "--time", "1",      "-o",     "x.png"}
        << 2 << "at most 4";
    // Several recordings without --each are put into one output. That works for pictures but not
    // for a grid of values, so the message points to --each.
    QTest::newRow("heat map data side by side")
        << QStringList{walkFile, "mood.xml", "--heatmap", "density", "--time", "1", "-o", "x.csv"}
        << 2 << "--each";
    QTest::newRow("unknown heat scale")
        << QStringList{walkFile,       "--heatmap", "density", "--time", "1",
                       "--heat-scale", "one",       "-o",      "x.png"}
        << 2 << "'one'";
    QTest::newRow("a table side by side")
        << QStringList{walkFile, "mood.xml", "--table", "agents", "-o", "x.csv"} << 2 << "--each";
    QTest::newRow("an agent's plot side by side")
        << QStringList{walkFile, "mood.xml", "--plot", "emotions", "--agent", "a", "-o", "x.csv"}
        << 2 << "--plot average -o FILE.csv";
    // A name the recording lacks would give empty output.
    const QString walkEmotions = QStringLiteral("walk.xml has no emotion 'Fear'; its emotions: "
                                                "happy, fear, hope");
    // Names of emotions are matched with their case: "Fear" is not "fear". The message lists the
    // names the recording has, which shows the slip at once.
    QTest::newRow("heat map of an unknown emotion")
        << QStringList{walkFile, "--heatmap", "emotion:Fear", "--time", "1", "-o", "x.csv"} << 2
        << walkEmotions;
    QTest::newRow("heat map of an unknown strongest emotion")
        << QStringList{walkFile, "--heatmap", "strongest:Fear", "--time", "1", "-o", "x.png"} << 2
        << walkEmotions;
    QTest::newRow("group of an unknown emotion")
        << QStringList{walkFile, "--plot", "average", "--group", "Fear > 0.5", "-o", "x.csv"} << 2
        << walkEmotions;
    QTest::newRow("group of an unknown strongest emotion")
        << QStringList{walkFile, "--plot", "shares", "--group", "strongest = Fear", "-o", "x.png"}
        << 2 << walkEmotions;
    // The name must exist in each of the recordings. The walk has hope, the mood recording has
    // not, and the message names the one that lacks it.
    QTest::newRow("group of an emotion one run side by side lacks")
        << QStringList{"mood.xml", walkFile,     "--plot", "average",
                       "--group",  "hope > 0.5", "-o",     "x.csv"}
        << 2 << "mood.xml has no emotion 'hope'; its emotions: happy, fear";
    // Side by side there is one output for all recordings, so there is no single name to put in.
    QTest::newRow("{name} side by side")
        << QStringList{walkFile, "mood.xml", "--time", "1", "-o", "{name}.png"} << 2 << "{name}";
    QTest::newRow("--jobs without --each")
        << QStringList{walkFile, "--jobs", "2", "--check"} << 2 << "--jobs needs --each";
    QTest::newRow("--jobs not a count")
        << QStringList{"--each", walkFile, "--jobs", "0", "--check"} << 2 << "'0'";
    // Without its last ending "...xml" is "..", so the folder out/{name} would become out/.. and
    // the table would land outside out.
    QTest::newRow("a {name} that climbs out of the folder")
        << QStringList{"--each", walkFile, "sub/...xml",           "--table",
                       "agents", "-o",     "out/{name}/agents.csv"}
        << 2
        << "sub/...xml would write out/../agents.csv, outside the folder that "
           "out/{name}/agents.csv names";
    // The same with {dir}: a recording given without a folder has ".", and the name climbs one
    // level above it.
    QTest::newRow("a {name} that is the folder above")
        << QStringList{"...xml", "--time", "1", "-o", "{dir}/{name}/map.png"} << 2
        << "...xml would write ./../map.png";
    // Both recordings are called walk, so both would write walk.png. This is settled by the names
    // alone, and sub/walk.xml does not even have to exist.
    QTest::newRow("one {name} from two folders")
        << QStringList{"--each", walkFile, "sub/walk.xml", "--time", "1", "-o", "{name}.png"} << 2
        << "walk.xml and sub/walk.xml";
}

void TestRender::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Made before the listing is taken, so that it does not count as something the program left.
    QDir(folder.path()).mkpath(QStringLiteral("dir.png"));
    // Hidden entries are included, as a part file left behind has a hidden name.
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden);
    const Run result = run(arguments);
    QCOMPARE(result.status, status);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // One line for one mistake: no usage text, no second message from a library.
    QCOMPARE(result.err.count('\n'), 1);
    QVERIFY(result.err.startsWith(QLatin1String("orvelle-render: ")));
    QCOMPARE(result.out, QString());
    // Neither an output nor a part of one may be left in the folder after a failure.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
}

void TestRender::withoutFfmpegNoMovieIsLeft()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A path that does not exist, so no ffmpeg can be found, whatever is installed on the machine.
    environment.insert(QStringLiteral("PATH"), path(QStringLiteral("empty-bin")));
    const QString out = path(QStringLiteral("nothing.mp4"));
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden);
    const Run result = run({walk, "--video", out}, environment);
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err.count('\n'), 1);
    QVERIFY2(result.err.contains(QLatin1String("ffmpeg")), qPrintable(result.err));
    // The missing tool must leave no empty movie and no hidden part file.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
}

void TestRender::helpAndVersion()
{
    const Run help = run({"--help"});
    QCOMPARE(help.status, 0);
    // The help goes to standard output with status 0, since it was asked for; for mistakes
    // standard error is used.
    QVERIFY(help.out.startsWith(QLatin1String("Usage: orvelle-render FILE")));
    for (const char *option :
         {"--time",    "--video",    "--plot",       "--check", "--size",  "--legend",
          "--select",  "--from",     "--to",         "--fps",   "--agent", "--table",
          "--each",    "--jobs",     "--quiet",      "{name}",  "{dir}",   "(2)",
          "--partial", "--no-stamp", "--heat-scale", "per-run"})
        QVERIFY2(help.out.contains(QLatin1String(option)), option);
    const Run version = run({"--version"});
    QCOMPARE(version.status, 0);
    QVERIFY(version.out.startsWith(QLatin1String("orvelle-render ")));
    // "orvelle-render " is 15 characters long, so position 15 is where the version number begins.
    QVERIFY(version.out.at(15).isDigit());
}

// These are names that Qt's application classes take out of the command line for themselves, and
// -platform and -stylesheet would take the following argument as well. After the double dash they
// have to arrive as files.
void TestRender::everythingAfterDoubleDashIsARecording_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::newRow("-platform") << QStringList{"-platform", "walk.xml"};
    QTest::newRow("-reverse") << QStringList{"-reverse"};
    QTest::newRow("-stylesheet") << QStringList{"-stylesheet", "walk.xml"};
}

void TestRender::everythingAfterDoubleDashIsARecording()
{
    QFETCH(QStringList, files);
    for (const QString &name : files) {
        // Copying does not overwrite, so it fails where a row needs a file that is already there.
        // That is fine, as long as the file exists.
        if (name.startsWith(QLatin1Char('-')))
            QVERIFY(QFile::copy(walk, path(name)) || QFile::exists(path(name)));
    }
    const Run result =
        run(QStringList{"--each", "--table", "agents", "-o", "{name}.csv", "--"} + files);
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QCOMPARE(result.err, QString());
    // Every file is the walk: a header and a row per agent per frame.
    for (const QString &name : files) {
        // "-reverse" has no ending to lose and gives "-reverse.csv"; "walk.xml" gives "walk.csv".
        QFile table(path(QFileInfo(name).completeBaseName() + QStringLiteral(".csv")));
        QVERIFY2(table.open(QIODevice::ReadOnly), qPrintable(name));
        const QByteArray rows = table.readAll();
        QVERIFY2(rows.startsWith("frame,time,agent,"), qPrintable(name));
        // 3 agents in 4 frames are 12 rows, and the header makes 13.
        QCOMPARE(rows.count('\n'), 13);
    }
}

// The recording and its picture go together into a folder below the test folder, which is made
// with all its parents. The result is the full path of the copied recording.
QString TestRender::copyExample(const QString &folderName)
{
    const QDir source(QStringLiteral(ORVELLE_SOURCE_DIR "/examples"));
    QDir(folder.path()).mkpath(folderName);
    const QDir target(path(folderName));
    for (const char *name : {"emotional_map.xml", "background.png"})
        QFile::copy(source.filePath(QLatin1String(name)), target.filePath(QLatin1String(name)));
    return target.filePath(QStringLiteral("emotional_map.xml"));
}

namespace {

// Hidden part files anywhere below a folder.
QStringList partsBelow(const QString &top)
{
    // Searches all levels, and asks for hidden files explicitly, because a directory listing
    // leaves them out by default.
    QStringList parts;
    QDirIterator it(top, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        if (name.contains(QLatin1String(".part")))
            parts << name;
    }
    return parts;
}

} // namespace

// Runs six tasks once each on their own and once all in a single call, into two folders, and
// compares the files. A task that changed the state another one uses would show up as a
// difference.
void TestRender::severalTasksEqualOneByOne()
{
    // "%1" stands for the folder and is replaced for each of the two ways. Every task writes a
    // single file, each under a different name.
    const QList<QStringList> tasks{
        {"--time", "1", "-o", "%1/map.png", "--size", "160x120", "--legend"},
        {"--video", "%1/movie.mp4", "--size", "120x90", "--fps", "4"},
        {"--plot", "average", "-o", "%1/average.csv"},
        {"--plot", "goals", "--agent", "a", "-o", "%1/goals.csv"},
        {"--table", "emotions", "-o", "%1/emotions.csv"},
        {"--table", "frames", "-o", "%1/frames.csv.gz"}};
    const QString together = path(QStringLiteral("together"));
    const QString alone = path(QStringLiteral("alone"));
    QVERIFY(QDir().mkpath(together) && QDir().mkpath(alone));
    // The recording is named once, and the arguments of all tasks are put behind it in order.
    QStringList all{mood};
    for (const QStringList &task : tasks) {
        QStringList one{mood};
        for (const QString &argument : task) {
            // Replacing changes the string it works on, so each way gets its own copy of the
            // argument.
            one << QString(argument).replace(QLatin1String("%1"), alone);
            all << QString(argument).replace(QLatin1String("%1"), together);
        }
        const Run single = run(one);
        QVERIFY2(single.status == 0, qPrintable(single.err));
    }
    const Run result = run(all);
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());

    const QStringList written = entries(alone);
    // As many files as tasks: each wrote its own and left nothing else.
    QCOMPARE(written.size(), tasks.size());
    QCOMPARE(entries(together), written);
    for (const QString &name : written) {
        const QByteArray expected = readAll(QDir(alone).filePath(name));
        // An empty result would also come from a file that cannot be read, and two of those would
        // look equal.
        QVERIFY2(!expected.isEmpty(), qPrintable(name));
        // Equal to the last byte, the movie and the compressed table included, so nothing in them
        // may depend on the time of writing or the name of the folder.
        QVERIFY2(readAll(QDir(together).filePath(name)) == expected, qPrintable(name));
    }
}

// The place of an option decides whom it reaches. --size serves as the example, since its effect
// can be read from the picture.
void TestRender::optionsReachTheirTasks_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The picture each task wrote and its size.
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::newRow("before the first task: every task")
        << QStringList{"--size", "160x120", "--time", "1",  "-o",
                       "s1.png", "--time",  "2",      "-o", "s2.png"}
        << QStringList{"s1.png", "s2.png"} << QList<QSize>{{160, 120}, {160, 120}};
    // The second --size stands behind the first task and replaces the general one there. The
    // second task still gets 160 x 120.
    QTest::newRow("after a task: that task only")
        << QStringList{"--size", "160x120", "--time", "1", "-o", "s3.png",
                       "--size", "80x60",   "--time", "2", "-o", "s4.png"}
        << QStringList{"s3.png", "s4.png"} << QList<QSize>{{80, 60}, {160, 120}};
    // The size behind the first task does not carry over to the next, which falls back to 500 x
    // 281.
    QTest::newRow("a task without one: its default")
        << QStringList{"--time", "1",      "-o", "s5.png", "--size",
                       "80x60",  "--time", "2",  "-o",     "s6.png"}
        << QStringList{"s5.png", "s6.png"} << QList<QSize>{{80, 60}, {500, 281}};
}

void TestRender::optionsReachTheirTasks()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, pictures);
    QFETCH(QList<QSize>, sizes);
    const Run result = run(QStringList{walk} + arguments);
    QCOMPARE(result.status, 0);
    for (qsizetype i = 0; i < pictures.size(); ++i)
        QCOMPARE(QImage(path(pictures.at(i))).size(), sizes.at(i));
}

// With two jobs the recordings overlap in time, but status, messages and files must be the same as
// one after the other.
void TestRender::eachGoesOnPastABrokenFile_data()
{
    QTest::addColumn<QString>("jobs");
    QTest::newRow("one at a time") << "1";
    QTest::newRow("two at once") << "2";
}

void TestRender::eachGoesOnPastABrokenFile()
{
    QFETCH(QString, jobs);
    // A folder per row. The copies below would fail if the files of the other row were already
    // there.
    const QString top = path(QStringLiteral("each-%1").arg(jobs));
    QVERIFY(QDir().mkpath(top));
    const QDir dir(top);
    QVERIFY(QFile::copy(walk, dir.filePath("one.xml")));
    QVERIFY(QFile::copy(broken, dir.filePath("two.xml")));
    QVERIFY(QFile::copy(mood, dir.filePath("three.xml")));

    // The broken file is in the middle, so there is a good one before it and one after it. Both
    // tasks run for each recording, with names made from its folder and base name.
    const Run result = run({"--each", dir.filePath("one.xml"), dir.filePath("two.xml"),
                            dir.filePath("three.xml"), "--jobs", jobs, "--table", "agents", "-o",
                            "{dir}/{name}.csv", "--time", "1", "-o", "{dir}/{name}.png"});
    // One failure is enough for status 1, though the other recordings were finished.
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(dir.filePath("two.xml")), qPrintable(result.err));
    // A good recording is not mentioned at all, so every message points to a file that needs
    // attention.
    QVERIFY2(!result.err.contains(QLatin1String("one.xml")), qPrintable(result.err));
    QVERIFY2(!result.err.contains(QLatin1String("three.xml")), qPrintable(result.err));

    // The good files' outputs are those each would get alone.
    for (const auto &[name, recording] :
         {std::pair{QStringLiteral("one"), walk}, std::pair{QStringLiteral("three"), mood}}) {
        const QString expected = path(QStringLiteral("alone-%1-%2.csv").arg(name, jobs));
        QCOMPARE(run({recording, "--table", "agents", "-o", expected}).status, 0);
        // The table must be the one a separate run writes, so working through several files must
        // not mix their content.
        QCOMPARE(readAll(dir.filePath(name + ".csv")), readAll(expected));
        QCOMPARE(QImage(dir.filePath(name + ".png")).size(), QSize(500, 281));
    }
    // Two outputs for each good recording and none for the broken one, next to the three
    // recordings themselves.
    QCOMPARE(entries(top), QStringList({"one.csv", "one.png", "one.xml", "three.csv", "three.png",
                                        "three.xml", "two.xml"}));
}

// A placeholder in the output name is replaced once. If the inserted text were searched again, a
// file called {dir}.xml would put its folder's path into the middle of the name.
void TestRender::eachExpandsATemplateOnce()
{
    // File names that hold placeholders, or dots that stay inside a folder.
    const QDir dir(path(QStringLiteral("braces")));
    QVERIFY(QDir().mkpath(dir.path()));
    // The last name has ".." as its base. Behind "out-" that is just part of a file name,
    // "out-...csv", and does not lead out of the folder, so it is allowed here.
    const QStringList names{"{dir}.xml", "{name}.xml", "...xml"};
    QStringList arguments{"--each"};
    for (const QString &name : names) {
        QVERIFY(QFile::copy(walk, dir.filePath(name)));
        arguments << dir.filePath(name);
    }
    const Run result =
        run(arguments + QStringList{"--table", "agents", "-o", "{dir}/out-{name}.csv"});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QCOMPARE(entries(dir.path()), QStringList({"...xml", "out-...csv", "out-{dir}.csv",
                                               "out-{name}.csv", "{dir}.xml", "{name}.xml"}));
}

void TestRender::eachNamesTheFileOfEachMessage()
{
    // Two different kinds of trouble per recording: time 100 is after the end and only gives a
    // warning, while a span from 50 to 60 holds no frame and makes the heat map fail.
    const Run result =
        run({"--each", walk, mood, "--time", "100", "-o", "{dir}/{name}-late.png", "--heatmap",
             "density", "--from", "50", "--to", "60", "-o", "{dir}/{name}-late.csv"});
    QCOMPARE(result.status, 1);
    const QStringList lines = result.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three lines for each of the two recordings: the warning, the error, and the note that this
    // recording failed.
    QCOMPARE(lines.size(), 6);
    for (const QString &file : {walk, mood}) {
        // With several recordings a message without its file would be useless, so each one has to
        // begin with the path.
        const QString prefix = QStringLiteral("orvelle-render: %1: ").arg(file);
        QCOMPARE(lines.filter(prefix + QStringLiteral("--time 100 is outside")).size(), 1);
        QCOMPARE(
            lines.filter(prefix + QStringLiteral("the heat map's window holds no frame")).size(),
            1);
        QCOMPARE(lines.filter(QStringLiteral("orvelle-render: %1 failed").arg(file)).size(), 1);
    }
}

// Two maps fit into a row. The width is 2 x 200; every row adds 200 for the map and 24 for the
// caption, so two rows are 448 high.
void TestRender::sideBySidePicture_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<QSize>("size");
    QTest::newRow("two in a row") << 2 << QSize(400, 224);
    QTest::newRow("three in two rows") << 3 << QSize(400, 448);
}

void TestRender::sideBySidePicture()
{
    QFETCH(int, runs);
    QFETCH(QSize, size);
    const QString out = path(QStringLiteral("side-%1.png").arg(runs));
    // The same recording may be given several times, which makes every filled cell look alike and
    // lets one set of checks do for all.
    QStringList arguments;
    for (int i = 0; i < runs; ++i)
        arguments << walk;
    const Run result = run(arguments + QStringList{"--time", "1", "-o", out, "--size", "200x200"});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
    const QImage picture(out);
    QCOMPARE(picture.size(), size);

    // Each map fills its cell below a 24-pixel caption, as a picture of its
    // own would; the caption is dark text on white.
    for (int cell = 0; cell < 4; ++cell) {
        // Cells are numbered row by row, two to a row: cell 3 begins at (200, 224).
        const QPoint corner((cell % 2) * 200, (cell / 2) * 224);
        // With two recordings the picture ends at 224, where cell 2 would begin, so only the
        // existing rows are looked at.
        if (corner.y() >= size.height())
            break;
        // The agent at (40, 80) is at (80, 40) in a map of its own; below the caption of the first
        // cell that becomes (80, 64).
        const QPoint agent = corner + QPoint(0, 24) + pixelOf(40, 80);
        const QPoint empty = corner + QPoint(0, 24) + pixelOf(60, 80);
        // With three recordings the fourth cell is left over and has to be blank.
        if (cell >= runs) {
            QVERIFY(near(picture.pixelColor(agent), Qt::white, tolerance));
            continue;
        }
        QVERIFY2(near(picture.pixelColor(agent), happyRed, tolerance),
                 qPrintable(QString::number(cell)));
        QVERIFY(near(picture.pixelColor(empty), Qt::white, tolerance));
        // Counts dark pixels in the caption strip only. A few are enough to show that there is a
        // text; what it says is not checked here.
        int dark = 0;
        for (int y = corner.y(); y < corner.y() + 24; ++y) {
            for (int x = corner.x(); x < corner.x() + 200; ++x)
                dark += picture.pixelColor(x, y).lightness() < 100;
        }
        QVERIFY2(dark > 10, qPrintable(QString::number(cell)));
    }
}

// Movies of several recordings share one clock, which has a step at every time when any of them
// has a frame.
void TestRender::sideBySideMovieHasOneFramePerClockStep_data()
{
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<int>("frames");
    // walk's frames are at 0, 1, 2 and 3 s, mood's at 0, 0.5, 1 and 1.5 s.
    QTest::newRow("the whole clock") << QStringList{} << 6;
    QTest::newRow("from 0.5 to 2") << QStringList{"--from", "0.5", "--to", "2"} << 4;
    // The step in force at 0.7 is 0.5 and the one at 2.9 is 2, which leaves 0.5, 1, 1.5 and 2.
    QTest::newRow("between steps: the ones at or before")
        << QStringList{"--from", "0.7", "--to", "2.9"} << 4;
}

void TestRender::sideBySideMovieHasOneFramePerClockStep()
{
    QFETCH(QStringList, range);
    QFETCH(int, frames);
    const QString out = path(QStringLiteral("side.gif"));
    const Run result =
        run(QStringList{walk, mood, "--video", out, "--size", "100x80", "--fps", "5"} + range);
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
    const QStringList facts = probeMovie(out);
    QCOMPARE(facts.size(), 4);
    QCOMPARE(facts.at(0).toInt(), 200);
    // A map of 80 pixels and its caption of 24. The width above is twice 100.
    QCOMPARE(facts.at(1).toInt(), 104);
    QCOMPARE(facts.at(2).toInt(), frames);
}

// Every recording gets its own columns, headed by its file name, and the rows are the times of all
// of them together.
void TestRender::sideBySideAverages_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("plot");
    QTest::addColumn<QByteArray>("expected");
    const QStringList average{"average"};
    // At 0.5 and 1.5 the walk has no frame, and after 1.5 the mood recording has none. Those cells
    // stay empty; nothing is carried over or interpolated.
    QTest::newRow("two recordings: rows at every time of either")
        << QStringList{"walk.xml", "mood.xml"} << average
        << QByteArray("time,walk.xml: happy,walk.xml: fear,walk.xml: hope,"
                      "mood.xml: happy,mood.xml: fear\n"
                      "0,1,1,1,0.2,0.7\n"
                      "0.5,,,,0.35,0.9\n"
                      "1,1,1,1,0.6,\n"
                      "1.5,,,,0.4,0.75\n"
                      "2,1,1,1,,\n"
                      "3,1,1,1,,\n");
    // Two equal file names would give equal headers, so the second gets a number.
    QTest::newRow("the same recording twice")
        << QStringList{"mood.xml", "mood.xml"} << average
        << QByteArray("time,mood.xml: happy,mood.xml: fear,"
                      "mood.xml (2): happy,mood.xml (2): fear\n"
                      "0,0.2,0.7,0.2,0.7\n"
                      "0.5,0.35,0.9,0.35,0.9\n"
                      "1,0.6,,0.6,\n"
                      "1.5,0.4,0.75,0.4,0.75\n");
    // Each run's own members: "b" in the walk, "a" or "b" in the mood.
    QTest::newRow("a group's average in each run")
        << QStringList{"walk.xml", "mood.xml"} << QStringList{"average", "--group", "fear > 0.5"}
        << QByteArray("time,walk.xml: happy,walk.xml: fear,walk.xml: hope,"
                      "mood.xml: happy,mood.xml: fear\n"
                      "0,,1,,0.1,0.7\n"
                      "0.5,,,,0.5,0.9\n"
                      "1,,1,,,\n"
                      "1.5,,,,0.4,0.75\n"
                      "2,,1,,,\n"
                      "3,,1,,,\n");
    // The limit itself does not count: at 0 "b" has happy 0.3, which is not above 0.3, so the mood
    // recording has no member. At 0.5 "b" is a member with 0.5, but its strongest emotion is fear
    // at 0.9, so fear gets the whole share.
    QTest::newRow("a group's shares in each run")
        << QStringList{"walk.xml", "mood.xml"} << QStringList{"shares", "--group", "happy > 0.3"}
        << QByteArray("time,walk.xml: happy,walk.xml: fear,walk.xml: hope,walk.xml: none,"
                      "mood.xml: happy,mood.xml: fear,mood.xml: none\n"
                      "0,1,0,0,0,,,\n"
                      "0.5,,,,,0,1,0\n"
                      "1,1,0,0,0,1,0,0\n"
                      "1.5,,,,,0,1,0\n"
                      "2,1,0,0,0,,,\n"
                      "3,1,0,0,0,,,\n");
    // A third is written with all the digits needed to read the same number back, not rounded for
    // the eye.
    QTest::newRow("everyone's shares")
        << QStringList{"walk.xml", "mood.xml"} << QStringList{"shares"}
        << QByteArray("time,walk.xml: happy,walk.xml: fear,walk.xml: hope,walk.xml: none,"
                      "mood.xml: happy,mood.xml: fear,mood.xml: none\n"
                      "0,0.3333333333333333,0.3333333333333333,0.3333333333333333,0,0.5,0.5,0\n"
                      "0.5,,,,,0.5,0.5,0\n"
                      "1,0.3333333333333333,0.3333333333333333,0.3333333333333333,0,1,0,0\n"
                      "1.5,,,,,0,1,0\n"
                      "2,0.3333333333333333,0.3333333333333333,0.3333333333333333,0,,,\n"
                      "3,0.3333333333333333,0.3333333333333333,0.3333333333333333,0,,,\n");
}

void TestRender::sideBySideAverages()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, plot);
    QFETCH(QByteArray, expected);
    // The output has no folder in its name and lands in the test folder, where the next lines look
    // for it.
    const Run result = run(files + QStringList{"--plot"} + plot + QStringList{"-o", "side.csv"});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
    QCOMPARE(readAll(path(QStringLiteral("side.csv"))), expected);
}

// With --each a broken recording costs only its own outputs. Side by side every output needs all
// of them, so one that cannot be read stops both tasks before anything is written.
void TestRender::sideBySideNeedsEveryRecording()
{
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden);
    const Run result = run(
        {walk, broken, "--time", "1", "-o", "never.png", "--plot", "average", "-o", "never.csv"});
    QCOMPARE(result.status, 1);
    // The message has to begin with the recording at fault, and the good one must not be blamed
    // beside it.
    QVERIFY2(result.err.startsWith(QLatin1String("orvelle-render: ") + broken),
             qPrintable(result.err));
    QVERIFY2(!result.err.contains(walk + QLatin1Char(':')), qPrintable(result.err));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
}

// With --each the program has child processes that hold part files of their own, so stopping the
// parent alone is not enough.
void TestRender::interruptionLeavesNoPartFiles_data()
{
    QTest::addColumn<bool>("each");
    QTest::newRow("a movie") << false;
    QTest::newRow("each recording in a process of its own") << true;
}

void TestRender::interruptionLeavesNoPartFiles()
{
    QFETCH(bool, each);
    const QString top = path(each ? QStringLiteral("stop-each") : QStringLiteral("stop-one"));
    // The path given to copyExample is relative to the test folder, so only the last part of top
    // is used: "stop-one/one" or "stop-each/one".
    const QString first = copyExample(QFileInfo(top).fileName() + QStringLiteral("/one"));
    QStringList arguments{first};
    if (each)
        arguments = QStringList{"--each", first,
                                copyExample(QFileInfo(top).fileName() + QStringLiteral("/two")),
                                "--jobs", "2"};
    // An older movie of that name, which only a whole new one may replace.
    for (const QString &sub : {QStringLiteral("one"), QStringLiteral("two")}) {
        if (!each && sub == QLatin1String("two"))
            continue;
        // The older movie is an empty file, which is easy to tell from a finished one. It is put
        // where the program will write its own.
        QFile older(QDir(top).filePath(sub + QStringLiteral("/movie.mp4")));
        QVERIFY(older.open(QIODevice::WriteOnly));
    }

    QProcess process;
    // Started without run(), which would wait for the end. The large frames make the movie take
    // long enough to be caught in the middle.
    process.start(QStringLiteral(ORVELLE_RENDER),
                  arguments + QStringList{"--video", "{dir}/movie.mp4", "--size", "1600x1200"});
    QVERIFY(process.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    // Waits for the first part file, looking every 20 ms. The loop also ends when the program does
    // or after 30 s, so a failure does not hang the test.
    while (partsBelow(top).isEmpty() && process.state() == QProcess::Running &&
           clock.elapsed() < 30000)
        QTest::qWait(20);
    // If the program never got as far as writing, stopping it would prove nothing about cleaning
    // up.
    QVERIFY2(!partsBelow(top).isEmpty(), "no part file was ever written");
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    // QProcess calls an end by a signal a crash exit. The program cleans up and still dies of the
    // signal, so a shell or script that started it can see that it was interrupted.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    // Child processes finish their cleaning a moment later.
    clock.restart();
    while (!partsBelow(top).isEmpty() && clock.elapsed() < 10000)
        QTest::qWait(20);
    QCOMPARE(partsBelow(top), QStringList());
    // Still 0 bytes: the interrupted run did not put its unfinished movie in place of the older
    // file.
    QCOMPARE(QFileInfo(QDir(top).filePath("one/movie.mp4")).size(), 0);
    // The second folder is used only with --each. There the older movie must still exist; in the
    // other row there must be none.
    QCOMPARE(QFileInfo(QDir(top).filePath("two/movie.mp4")).exists(), each);
}

// The same promise for a database, which is filled over a longer time and may have helper files
// beside it.
void TestRender::interruptedDatabaseLeavesNoFile()
{
    // Large enough that the database is still being filled when stopped.
    QDir(folder.path()).mkpath(QStringLiteral("stop-table"));
    // 3000 frames, so that writing all tables takes clearly longer than the waits below.
    const QString recording =
        write(QStringLiteral("stop-table/run.xml"), RecordingWriter::grid(3000, 40));
    const QDir top(path(QStringLiteral("stop-table")));
    // Everything in the folder except the recording: the pattern refuses the name run.xml and lets
    // any other through. It is asked again at each call, so it shows the present state.
    const auto written = [&top] {
        return entries(top.path()).filter(QRegularExpression(QStringLiteral("^(?!run\\.xml$)")));
    };
    QProcess process;
    process.start(QStringLiteral(ORVELLE_RENDER),
                  {recording, "--table", "all", "-o", top.filePath(QStringLiteral("run.sqlite"))});
    QVERIFY(process.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    // Looks every 5 ms, more often than for the movie, to catch the database soon after it
    // appears.
    while (written().isEmpty() && process.state() == QProcess::Running && clock.elapsed() < 60000)
        QTest::qWait(5);
    QVERIFY2(!written().isEmpty(), "no part file was ever written");
    // Rows are going in.
    QTest::qWait(100);
    // A table that was already complete would pass the checks below without having been
    // interrupted.
    QVERIFY2(process.state() == QProcess::Running, "the table was complete before the interrupt");
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    // Neither the database nor a part or helper file of it may remain. A half filled database
    // would open without complaint and give wrong counts.
    QCOMPARE(written(), QStringList());
}

QTEST_MAIN(TestRender)
#include "test_render.moc"
