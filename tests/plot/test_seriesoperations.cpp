/*
 * Writes small recordings as one text line per frame, loads them into a MappingRawData and checks
 * what SeriesOperations derives from that model: names, values, gaps, colours and levels. Each
 * test holds the model in a unique_ptr declared before the SeriesOperations that takes its raw
 * pointer, so the model outlives its reader. Results mostly go through describe(), which gives one
 * text per series, such as "happy: 0=0.5 1=0.7", with "-" where a series has a gap. The tests
 * share no state and can run in any order.
 */
#include "test_seriesoperations.h"

#include "plotcontents.h"
#include "recordingtext.h"
#include "seriescsv.h"
#include "seriesoperations.h"
#include "spacialandtemporalmapwidget.h"
#include "testclasses.h"

#include <QTest>

void TestSeriesOperations::contents_data()
{
    // The helper has to add the columns frames, plot and series, because contents() fetches them
    // by those names.
    addPlotContentRows();
}

void TestSeriesOperations::contents()
{
    QFETCH(QStringList, frames);
    QFETCH(QString, plot);
    QFETCH(QStringList, series);

    const std::unique_ptr<MappingRawData> data =
        loadRecording(RecordingWriter::fromFrameLines(frames));
    QVERIFY(data);
    const SeriesOperations operations(data.get());
    // Agent "a" is the first one of its id; find its number by its id.
    int number = 0;
    // Numbers are tried upwards from 0. The check leaves the test once the number reaches 5, so
    // "a" has to be among the first five agents of a row's recording.
    while (operations.agentId(number) != QLatin1String("a"))
        QVERIFY(++number < 5);

    QList<PlotSeries> built;
    // A plot name other than these three means the average, which takes no agent number.
    if (plot == QLatin1String("emotions"))
        built = operations.agentSeries(SeriesOperations::Kind::Emotions, number);
    else if (plot == QLatin1String("goals"))
        built = operations.agentSeries(SeriesOperations::Kind::Goals, number);
    else if (plot == QLatin1String("beliefs"))
        built = operations.agentSeries(SeriesOperations::Kind::Beliefs, number);
    else
        built = operations.averageEmotions();
    QCOMPARE(describe(built), series);
}

void TestSeriesOperations::colorsFollowTheMap()
{
    // The file recolours "happy" with a colour that no palette holds and
    // adds "curious"; "bored" has no colour in the file, so it gets its own.
    const std::unique_ptr<MappingRawData> data = loadRecording(RecordingWriter::fromFrameLines(
        {"0: a happy=0.5 curious=0.2 bored=0.1 fear=0.3 +eat ~happy",
         "1: a happy=0.6 | b curious=0.9"},
        {"happy=10,200,30", "curious=255,140,0"}));
    QVERIFY(data);
    const SpacialAndTemporalMapWidget map(data.get(), 200, 100);
    const SeriesOperations operations(data.get());

    QList<PlotSeries> emotions = operations.agentSeries(SeriesOperations::Kind::Emotions, 0);
    // The goal and the belief in the first frame add no emotion series. The series come in the
    // order in which the emotions first appear, and the loop below relies on that when it pairs
    // them with names by index.
    QCOMPARE(emotions.size(), 4);
    const QStringList names{"happy", "curious", "bored", "fear"};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(emotions[i].color, map.getEmotionColor(names[i]));
    QCOMPARE(emotions[0].color, QColor(10, 200, 30));
    QVERIFY(emotions[2].color.isValid());
    // Black is a valid QColor, so the validity check alone would accept it.
    QVERIFY(emotions[2].color != QColor(Qt::black));

    const QList<PlotSeries> average = operations.averageEmotions();
    // Both agents hold "curious", and it still makes one series, so there are four and not five.
    QCOMPARE(average.size(), 4);
    for (const PlotSeries &series : average)
        QCOMPARE(series.color, map.getEmotionColor(series.name));

    // A description that happens to be an emotion name is still no emotion.
    for (auto kind : {SeriesOperations::Kind::Goals, SeriesOperations::Kind::Beliefs}) {
        const QList<PlotSeries> texts = operations.agentSeries(kind, 0);
        QCOMPARE(texts.size(), 1);
        QVERIFY(!texts[0].color.isValid());
    }
}

void TestSeriesOperations::averagesStopWhenCancelled()
{
    const std::unique_ptr<MappingRawData> data =
        loadRecording(RecordingWriter::fromFrameLines({"0: a happy=0.5", "1: a happy=0.7"}));
    QVERIFY(data);
    const SeriesOperations operations(data.get());
    std::atomic<bool> cancelled{false};
    QCOMPARE(describe(operations.averageEmotions(&cancelled)), QStringList{"happy: 0=0.5 1=0.7"});
    // A flag that is already set gives an empty list, not a partial average.
    cancelled = true;
    QVERIFY(operations.averageEmotions(&cancelled).isEmpty());
}

void TestSeriesOperations::levelsContinueFromFirstLevel()
{
    const std::unique_ptr<MappingRawData> data =
        loadRecording(RecordingWriter::fromFrameLines({"0: a +eat +sleep", "1: a +drink +eat"}));
    QVERIFY(data);
    const SeriesOperations operations(data.get());
    QList<PlotLevel> levels;
    // The 2 is the first level to hand out: eat gets 0.2, sleep 0.25 and drink 0.3. A goal keeps
    // its level for good, so eat stays at 0.2 although it is listed last in the second frame.
    // Sleep ends in a gap, while drink simply starts at t = 1.
    const QList<PlotSeries> goals =
        operations.agentSeries(SeriesOperations::Kind::Goals, 0, 2, &levels);
    QCOMPARE(describe(goals), (QStringList{"eat, n='a': 0=0.2 1=0.2", "sleep, n='a': 0=0.25 1=-",
                                           "drink, n='a': 1=0.3"}));
    QCOMPARE(levels.size(), 3);
    const QStringList labels{"eat", "sleep", "drink"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(levels[i].label, labels[i]);
        QCOMPARE(levels[i].value, goals[i].values.first());
    }
    // Levels start at 0.10 and rise by 0.05, so number 17 gives 0.10 + 17 * 0.05 = 0.95. From
    // number 18 on they stay at 1.0.
    QCOMPARE(SeriesOperations::level(0), 0.10);
    QCOMPARE(SeriesOperations::level(17), 0.95);
    QCOMPARE(SeriesOperations::level(18), 1.0);
    QCOMPARE(SeriesOperations::level(40), 1.0);
}

void TestSeriesOperations::levelsAreExactDecimalsInCsv()
{
    // Twenty goals at once take every level up to the top, and the saved
    // data shows each as the decimal it stands for.
    QString frame = QStringLiteral("0: a");
    for (int i = 0; i < 20; ++i)
        frame += QStringLiteral(" +goal%1").arg(i);
    const std::unique_ptr<MappingRawData> data =
        loadRecording(RecordingWriter::fromFrameLines({frame}));
    QVERIFY(data);
    const SeriesOperations operations(data.get());
    const QList<PlotSeries> goals = operations.agentSeries(SeriesOperations::Kind::Goals, 0);
    QCOMPARE(goals.size(), 20);
    const QByteArray csv = SeriesCsv::toCsv(goals);
    // The header with the goal names is cut off, leaving the single data row: time 0, then goals 0
    // to 17 from 0.1 to 0.95, then 1 for both goal 18 and goal 19.
    QCOMPARE(csv.mid(csv.indexOf('\n') + 1),
             QByteArray("0,0.1,0.15,0.2,0.25,0.3,0.35,0.4,0.45,0.5,0.55,0.6,0.65,0.7,0.75,0.8,0.85,"
                        "0.9,0.95,1,1\n"));
}

ORVELLE_TEST_CLASS(TestSeriesOperations)
