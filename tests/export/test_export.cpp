// Writing pictures, movies and plot data: formats, failures and what is
// left on disk.
#include "../mainwindow/modalanswerer.h"
#include "agent.h"
#include "dialogprompts.h"
#include "emotion.h"
#include "exporttesthelpers.h"
#include "frame.h"
#include "mappingrawdata.h"
#include "picturewriter.h"
#include "seriescsv.h"
#include "spacialandtemporalmapwidget.h"
#include "videoencoder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <unistd.h>

namespace {

// Builds a series for the CSV tests. The colour is a filler, as the expected texts hold just
// names, times and values. Both vectors need the same length, since a point is a time and the
// value at the same index.
PlotSeries series(const QString &name, QVector<double> times, QVector<double> values)
{
    return PlotSeries{name, Qt::red, std::move(times), std::move(values)};
}

// A known picture: white, with a red square at (10, 10)-(20, 20) and a blue
// circle centred on (40, 30).
void drawShapes(QPainter &painter)
{
    // Nothing here paints the white background; it has to come from the writer or from the program
    // that reads the file back.
    painter.fillRect(QRect(10, 10, 10, 10), Qt::red);
    // Without this the default black pen would outline the circle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::blue);
    painter.drawEllipse(QPointF(40, 30), 5, 5);
}

// The colour of one pixel of the movie's first frame, decoded by ffmpeg.
QColor firstFramePixel(const QString &fileName, const QSize &size, const QPoint &at)
{
    // Has ffmpeg write the frame to its standard output as bare rgb24 pixels, with no header, so
    // that a pixel can be found by arithmetic. The size must be the movie's real size, or the rows
    // are cut in the wrong places.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", fileName, "-frames:v", "1", "-f",
                                            "rawvideo", "-pix_fmt", "rgb24", "-"});
    ffmpeg.waitForFinished(-1);
    const QByteArray rgb = ffmpeg.readAllStandardOutput();
    // Three bytes per pixel, row after row without padding: (32, 24) in a movie 64 wide is pixel
    // 24 * 64 + 32 = 1568, at byte 4704.
    const qsizetype offset = (qsizetype(at.y()) * size.width() + at.x()) * 3;
    // When ffmpeg fails there are too few bytes. The invalid colour returned has zero in its
    // channels, so a comparison with a bright colour fails instead of reading past the end.
    if (rgb.size() < offset + 3)
        return QColor();
    return QColor(quint8(rgb[offset]), quint8(rgb[offset + 1]), quint8(rgb[offset + 2]));
}

// A folder on PATH holding a stand-in ffmpeg made from a shell script.
QString fakeFfmpeg(const QTemporaryDir &folder, const QByteArray &script)
{
    // Returns the folder, not the program, ready to be given to PathOverride. The script names its
    // shell by absolute path, so it starts even when PATH holds nothing but this folder.
    const QString bin = folder.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    QFile file(bin + QStringLiteral("/ffmpeg"));
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/bash\n" + script);
    // Closed before use: this flushes the script to disk, and Linux refuses to run a file that is
    // still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return bin;
}

// Replaces PATH for the lifetime of the object and puts the old value back in the destructor, so
// it is restored even when a failing QVERIFY returns from the test early. The object needs a name:
// a temporary would restore PATH at the end of its own statement.
class PathOverride
{
public:
    // The old value is read in the initialiser, before the body overwrites it. The new path
    // replaces PATH instead of extending it, which hides an installed ffmpeg from the test.
    explicit PathOverride(const QString &path) : saved(qgetenv("PATH"))
    {
        qputenv("PATH", path.toLocal8Bit());
    }
    ~PathOverride() { qputenv("PATH", saved); }

private:
    QByteArray saved;
};

} // namespace

// Qt Test runs the private slots as tests; one ending in _data fills the table of rows for the
// test named before that suffix. Tests that write files use a temporary folder of their own, so
// listing it shows exactly what the export left there. The PDF and movie tests need pdftoppm,
// ffmpeg and ffprobe installed.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    // The map asks through the desktop's dialogs, as in the window.
    void initTestCase() { Prompts::install(DialogPrompts::instance()); }
    void csvLayout_data();
    void csvLayout();
    void csvNumbersReadBackExactly();
    void csvFileIsWrittenWhole();

    void pictureFormats_data();
    void pictureFormats();
    void pictureFailures_data();
    void pictureFailures();

    void mapExportOffersVectorFormats_data();
    void mapExportOffersVectorFormats();

    void videoContainers_data();
    void videoContainers();
    void videoOddSizeIsEven();
    void videoWithoutFfmpeg();
    void videoFailureLeavesNoFile();
    void videoCancelLeavesNoFile();
    void videoReplacesOlderFile();
};

void TestExport::csvLayout_data()
{
    QTest::addColumn<QList<PlotSeries>>("input");
    QTest::addColumn<QByteArray>("expected");

    // The rows are the union of both series' times: 0, 0.5, 1 and 1.5. Here "happy" has no point
    // at 1.5 and "fear" none at 0 and 1. The value 0 at the end is written as a digit, which keeps
    // it apart from a missing point.
    QTest::newRow("one row per time, empty cells where a series has no point")
        << QList<PlotSeries>{series("happy", {0, 0.5, 1}, {0.25, 0.5, 1}),
                             series("fear", {0.5, 1.5}, {0.75, 0})}
        << QByteArray("time,happy,fear\n0,0.25,\n0.5,0.5,0.75\n1,1,\n1.5,,0\n");
    // The NaN point still gives its time a row; just the value is left out.
    QTest::newRow("a break in a series is an empty cell")
        << QList<PlotSeries>{series("happy", {0, 1, 2}, {0.5, std::nan(""), 0.25})}
        << QByteArray("time,happy\n0,0.5\n1,\n2,0.25\n");
    QTest::newRow("rows in time order whatever the order of the frames")
        << QList<PlotSeries>{series("hope", {2, 1, 3}, {0.2, 0.1, 0.3})}
        << QByteArray("time,hope\n1,0.1\n2,0.2\n3,0.3\n");
    // Both points are at time 1, so they share one row, and 0.9 overwrites 0.1.
    QTest::newRow("a repeated time keeps the later value")
        << QList<PlotSeries>{series("hope", {1, 1}, {0.1, 0.9})}
        << QByteArray("time,hope\n1,0.9\n");
    // A quote inside a name is doubled and the whole name quoted. Single quotes alone do not call
    // for it, so the last name stays bare while the first is quoted for its comma.
    QTest::newRow("names with commas, quotes or line breaks are quoted")
        << QList<PlotSeries>{series("find food, n='7'", {0}, {0.1}),
                             series("say \"hi\"", {0}, {0.15}), series("a\nb", {0}, {0.2}),
                             series("plain 'n'", {0}, {0.25})}
        << QByteArray("time,\"find food, n='7'\",\"say \"\"hi\"\"\",\"a\nb\",plain 'n'\n"
                      "0,0.1,0.15,0.2,0.25\n");
    QTest::newRow("no series: the time column alone")
        << QList<PlotSeries>{} << QByteArray("time\n");
}

void TestExport::csvLayout()
{
    QFETCH(QList<PlotSeries>, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(SeriesCsv::toCsv(input), expected);
}

void TestExport::csvNumbersReadBackExactly()
{
    // Numbers that are hard to print: 0.1 + 0.2 gives 0.30000000000000004, 5e-324 is the smallest
    // positive double, and 1 - 1e-16 becomes the largest double below 1. The plain 0.3 has to stay
    // last, for the check on the last line.
    const QVector<double> values{1.0 / 3, 0.1 + 0.2, 1e-300,    123456789.123456789,
                                 5e-324,  0.7,       1 - 1e-16, 0.3};
    QVector<double> times;
    // The times rise and differ, so no two points merge and row i + 1 belongs to value i.
    for (int i = 0; i < values.size(); ++i)
        times << 1000 + i / 7.0;
    // Trimming drops the final line break, which would otherwise give an empty extra line and
    // upset the count.
    const QList<QByteArray> lines =
        SeriesCsv::toCsv({series("v", times, values)}).trimmed().split('\n');
    QCOMPARE(lines.size(), values.size() + 1);
    for (int i = 0; i < values.size(); ++i) {
        const QList<QByteArray> cells = lines.at(i + 1).split(',');
        bool ok = false;
        QCOMPARE(cells.at(0).toDouble(&ok), times.at(i));
        QVERIFY(ok);
        QCOMPARE(cells.at(1).toDouble(&ok), values.at(i));
        QVERIFY(ok);
    }
    // Shortest form: no trailing digits of noise.
    QCOMPARE(lines.last().split(',').at(1), QByteArray("0.3"));
}

void TestExport::csvFileIsWrittenWhole()
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("plot.csv"));
    QString error;
    QVERIFY(SeriesCsv::write(name, {series("happy", {0}, {1})}, &error));
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("time,happy\n0,1\n"));

    // Writing to the folder itself has to fail, with a message that gives the path and the reason.
    QVERIFY(!SeriesCsv::write(folder.path(), {}, &error));
    QVERIFY2(error.contains(folder.path()) && error.contains(QLatin1String("folder")),
             qPrintable(error));
    // The file from the first write is still there, and the failed one added nothing, not even a
    // hidden temporary file.
    QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("plot.csv")});
}

void TestExport::pictureFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << "picture.png";
    QTest::newRow("upper-case suffix") << "picture.PNG";
    QTest::newRow("svg") << "picture.svg";
    QTest::newRow("pdf") << "picture.pdf";
}

void TestExport::pictureFormats()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    const QString fileName = folder.filePath(name);
    const QSize size(64, 48);
    QString error;
    QVERIFY2(PictureWriter::write(fileName, size, drawShapes, &error), qPrintable(error));

    // The view box must equal the picture's size, so that one SVG unit is one pixel; readPicture()
    // takes its image size from it.
    if (PictureWriter::formatFor(fileName) == PictureWriter::Format::Svg)
        QCOMPARE(QSvgRenderer(fileName).viewBox(), QRect(QPoint(0, 0), size));
    // A PDF is read at one pixel per point, so its page has the picture's size.
    const QImage picture = readPicture(fileName);
    QCOMPARE(picture.size(), size);
    // The first two points are the centres of the shapes, clear of smoothed edges. The white ones
    // lie near opposite corners, so a shifted or wrongly scaled drawing is likely to show.
    QVERIFY(near(picture.pixelColor(15, 15), Qt::red));
    QVERIFY(near(picture.pixelColor(40, 30), Qt::blue));
    QVERIFY(near(picture.pixelColor(2, 2), Qt::white));
    QVERIFY(near(picture.pixelColor(60, 45), Qt::white));
}

void TestExport::pictureFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // The suffix is valid here and the test creates a folder of that name, so the failure comes
    // from the target and not from the format.
    QTest::newRow("a folder") << "folder.png"
                              << "folder";
    QTest::newRow("unknown suffix") << "picture.xyz"
                                    << "format";
    QTest::newRow("missing folder") << "missing/picture.png"
                                    << "picture.png";
}

void TestExport::pictureFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString fileName = folder.filePath(name);
    // The other rows need no preparation: an unknown suffix and a missing folder fail by
    // themselves.
    if (name == QLatin1String("folder.png"))
        QDir().mkpath(fileName);
    QString error;
    QVERIFY(!PictureWriter::write(fileName, QSize(10, 10), drawShapes, &error));
    // The message must hold the row's keyword and fit on one line.
    QVERIFY2(error.contains(reason) && !error.contains('\n'), qPrintable(error));
    QVERIFY(entries(folder.path()).isEmpty());
    // The single folder allowed is the one made above. For "missing/picture.png" the count of 0
    // shows that the writer did not create the missing folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
             name == QLatin1String("folder.png") ? 1 : 0);
}

void TestExport::mapExportOffersVectorFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("svg") << "map.svg";
    QTest::newRow("pdf") << "map.pdf";
    QTest::newRow("png") << "map.png";
}

void TestExport::mapExportOffersVectorFormats()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    // One agent at (50, 50) in an area from (0, 0) to (100, 100) puts its ellipse in the middle of
    // the map, where the exported picture is sampled.
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    data.setAgentEllipseSize(40);
    auto *frame = new Frame(0);
    auto *agent = new Agent(0, QPointF(50, 50), QStringLiteral("a"));
    agent->addEmotion(new Emotion(QStringLiteral("happy"), 1.0));
    frame->addAgent(agent);
    data.addFrame(frame);
    // The frame is added before the map is built from the data. As data is declared first, it is
    // also destroyed after the map that was given its address.
    SpacialAndTemporalMapWidget map(&data, 200, 200);
    // The map alone, so its middle is the picture's middle.
    map.setLegendVisible(false);
    map.resize(240, 240);
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));

    const QString fileName = folder.filePath(name);
    // Has to exist before exportToImage() is called, since the test itself cannot act while that
    // call waits for a dialog.
    ModalAnswerer answerer(fileName);
    map.exportToImage();
    QCOMPARE(answerer.dialogs.size(), 1);
    QCOMPARE(answerer.dialogs.first().nameFilters,
             (QStringList{"PNG Files (*.png)", "SVG Files (*.svg)", "PDF Files (*.pdf)",
                          "All Files (*)"}));
    // One file dialog and no message box: the export neither reported a failure nor asked anything
    // more.
    QVERIFY(answerer.boxes.isEmpty());

    if (name.endsWith(QLatin1String(".svg"))) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray svg = file.readAll();
        // Drawn as shapes, not as one embedded bitmap of the view.
        QCOMPARE(svg.count("<ellipse") + svg.count("<circle"), 1);
    }
    const QImage picture = readPicture(fileName);
    QVERIFY(!picture.isNull());
    const QPoint middle(picture.width() / 2, picture.height() / 2);
    QVERIFY(near(picture.pixelColor(middle), Qt::red));
    // A point 3 pixels above the bottom edge, y = 237 in a picture 240 high. White there shows
    // that the red is the agent's ellipse and not a filled picture.
    QVERIFY(near(picture.pixelColor(middle + QPoint(0, picture.height() / 2 - 3)), Qt::white));
}

void TestExport::videoContainers_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("mp4") << "movie.mp4";
    QTest::newRow("webm") << "movie.webm";
    QTest::newRow("gif") << "movie.gif";
}

void TestExport::videoContainers()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    const QString fileName = folder.filePath(name);
    const QSize size(64, 48);
    // The last argument is the frame rate; the container is told by nothing but the suffix of the
    // file name.
    VideoEncoder encoder(fileName, size, 5);
    QVERIFY2(encoder.start(), qPrintable(encoder.errorString()));
    // Red frames, then green ones: the colours show that the channels are
    // not swapped on the way through the pipe.
    for (int i = 0; i < 10; ++i) {
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(i < 5 ? QColor(220, 30, 30) : QColor(30, 200, 30));
        QVERIFY(encoder.addFrame(frame));
    }
    QVERIFY2(encoder.finish(), qPrintable(encoder.errorString()));
    // After finish() the folder holds the movie alone, with no working files beside it.
    QCOMPARE(entries(folder.path()), QStringList{name});

    const QStringList facts = probeMovie(fileName);
    // Checked before the at() calls below: the list is empty when ffprobe cannot read the movie.
    // The order is width, height, frame count, duration.
    QCOMPARE(facts.size(), 4);
    QCOMPARE(facts.at(0), QStringLiteral("64"));
    QCOMPARE(facts.at(1), QStringLiteral("48"));
    QCOMPARE(facts.at(2), QStringLiteral("10"));
    // 10 frames at 5 per second last 2 seconds; the margin allows for the rounding of time stamps
    // in the containers.
    QVERIFY2(std::abs(facts.at(3).toDouble() - 2.0) < 0.05, qPrintable(facts.at(3)));
    // Frame 0 is one of the red ones. With red and blue swapped it would come back as (30, 30,
    // 220), far outside the tolerance of 30, which is there for lossy compression.
    QVERIFY(near(firstFramePixel(fileName, size, QPoint(32, 24)), QColor(220, 30, 30), 30));
}

void TestExport::videoOddSizeIsEven()
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("odd.mp4"));
    // Video that stores colour at half resolution needs even sides, so 63 x 47 must come out as 64
    // x 48. The caller still hands over frames of the odd size it asked for.
    VideoEncoder encoder(fileName, QSize(63, 47), 5);
    QVERIFY(encoder.start());
    QImage frame(QSize(63, 47), QImage::Format_RGB32);
    frame.fill(Qt::blue);
    QVERIFY(encoder.addFrame(frame));
    QVERIFY2(encoder.finish(), qPrintable(encoder.errorString()));
    const QStringList facts = probeMovie(fileName);
    QCOMPARE(facts.mid(0, 2), (QStringList{"64", "48"}));
}

void TestExport::videoWithoutFfmpeg()
{
    QTemporaryDir folder;
    // The folder does not exist, so no program can be found on PATH. The override must be in place
    // before start(), which is where the lack of ffmpeg has to be noticed.
    const PathOverride path(folder.filePath(QStringLiteral("nothing-here")));
    VideoEncoder encoder(folder.filePath(QStringLiteral("movie.mp4")), QSize(16, 16), 5);
    QVERIFY(!encoder.start());
    QVERIFY2(encoder.errorString().contains(QLatin1String("ffmpeg")) &&
                 !encoder.errorString().contains('\n'),
             qPrintable(encoder.errorString()));
    QVERIFY(entries(folder.path()).isEmpty());
}

void TestExport::videoFailureLeavesNoFile()
{
    QTemporaryDir folder;
    // Writes part of a movie, complains and fails, as ffmpeg does when its
    // encoder breaks down.
    const QString bin = fakeFfmpeg(folder, "for last; do :; done\n"
                                           "echo partial > \"$last\"\n"
                                           "cat > /dev/null\n"
                                           "echo 'first line' >&2\n"
                                           "echo 'Conversion failed!' >&2\n"
                                           "exit 1\n");
    const PathOverride path(bin);
    // The movie gets a folder of its own, apart from the one with the script, so the final listing
    // covers the encoder's files alone.
    const QString out = folder.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    VideoEncoder encoder(out + QStringLiteral("/movie.gif"), QSize(16, 16), 5);
    QVERIFY(encoder.start());
    QImage frame(QSize(16, 16), QImage::Format_RGB32);
    frame.fill(Qt::red);
    encoder.addFrame(frame);
    QVERIFY(!encoder.finish());
    // The text ffmpeg printed to its error output must reach the caller.
    QVERIFY2(encoder.errorString().contains(QLatin1String("Conversion failed!")),
             qPrintable(encoder.errorString()));
    QVERIFY(entries(out).isEmpty());
}

void TestExport::videoCancelLeavesNoFile()
{
    QTemporaryDir folder;
    VideoEncoder encoder(folder.filePath(QStringLiteral("movie.mp4")), QSize(32, 32), 5);
    QVERIFY(encoder.start());
    QImage frame(QSize(32, 32), QImage::Format_RGB32);
    frame.fill(Qt::red);
    for (int i = 0; i < 3; ++i)
        QVERIFY(encoder.addFrame(frame));
    // Makes the next check meaningful: without a file on disk at this point, an empty folder after
    // cancel() would prove nothing.
    QVERIFY(!entries(folder.path()).isEmpty());
    encoder.cancel();
    QVERIFY(entries(folder.path()).isEmpty());
    // Finishing after a cancel must report failure and must not bring the file back.
    QVERIFY(!encoder.finish());
    QVERIFY(entries(folder.path()).isEmpty());
}

void TestExport::videoReplacesOlderFile()
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("movie.gif"));
    QFile old(fileName);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Plain text that ffprobe cannot read as a movie, so the frame count of 1 below can come just
    // from the new file.
    old.write("an older movie");
    old.close();

    VideoEncoder encoder(fileName, QSize(16, 16), 5);
    QVERIFY(encoder.start());
    QImage frame(QSize(16, 16), QImage::Format_RGB32);
    frame.fill(Qt::red);
    QVERIFY(encoder.addFrame(frame));
    QVERIFY(encoder.finish());
    QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("movie.gif")});
    // value() gives an empty string when ffprobe reports nothing, so a broken movie fails the
    // comparison instead of indexing past the end.
    QCOMPARE(probeMovie(fileName).value(2), QStringLiteral("1"));
    // Files made by QTemporaryFile are readable by their owner alone; the finished movie must not
    // be left with such narrow permissions.
    QVERIFY(QFileInfo(fileName).permissions() & QFile::ReadOther);
}

// The include after this line brings in the code moc generates, needed here because a class with
// Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestExport)
#include "test_export.moc"
