#include "test_plotseries.h"

#include "orvellemainwindow.h"
#include "plottesthelpers.h"
#include "spacialandtemporalmapwidget.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSlider>
#include <QTest>

namespace {

// Agent "7" gets number 0 and "9" number 1. Agent 9 is listed first at time
// 1 and is missing at time 2, so it must be found by number, not position.
const char *const kRecording = R"(<?xml version="1.0" encoding="UTF-8"?>
<orvelle version="1.0">
  <geographic_bonduaries>
    <type>2d_carthesian</type>
    <lower_left><x>0</x><y>0</y></lower_left>
    <upper_right><x>100</x><y>100</y></upper_right>
  </geographic_bonduaries>
  <frame_set time_units="seg">
    <f t="0">
      <a n="7" c="10 10"><el><e n="happy" i="0.2"/></el></a>
      <a n="9" c="50 50"><el><e n="happy" i="0.6"/><e n="fear" i="1.0"/></el>
        <gl><g d="eat"/><g d="sleep"/></gl><bl><b d="sky is blue"/></bl></a>
    </f>
    <f t="1">
      <a n="9" c="55 50"><el><e n="fear" i="0.4"/></el><gl><g d="sleep"/></gl></a>
      <a n="7" c="12 10"><el><e n="happy" i="0.8"/></el></a>
    </f>
    <f t="2">
      <a n="7" c="14 10"><el><e n="happy" i="0.5"/></el></a>
    </f>
    <f t="3">
      <a n="7" c="16 10"/>
      <a n="9" c="60 50"><el><e n="happy" i="0.3"/></el><gl><g d="eat"/></gl>
        <bl><b d="sky is blue"/></bl></a>
    </f>
  </frame_set>
</orvelle>
)";

const QColor kFear(122, 27, 224);

QStringList messages;

void collectMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtDebugMsg)
        messages.append(text);
}

struct DenseSeries
{
    explicit DenseSeries(QList<QPointF *> *list) : points(list) {}
    ~DenseSeries()
    {
        qDeleteAll(*points);
        delete points;
    }
    QList<QPointF> values() const
    {
        QList<QPointF> result;
        for (const QPointF *p : *points)
            result.append(*p);
        return result;
    }
    QList<QPointF *> *points;
};

SpacialAndTemporalMapWidget *mapOf(OrvelleMainWindow &window)
{
    return window.findChild<SpacialAndTemporalMapWidget *>();
}

// Clicks the map's items until the agent of that number is selected.
bool selectAgent(OrvelleMainWindow &window, int number)
{
    SpacialAndTemporalMapWidget *map = mapOf(window);
    for (QGraphicsItem *item : map->findChild<QGraphicsView *>()->scene()->items()) {
        map->objectClickedInScene(item);
        if (map->getSelectedAgent() == number)
            return true;
    }
    return false;
}

// The plotted values of a series, second by second, read back from its dots
// or, for a line series, from its segments.
QList<qreal> dotValues(const DataPlot *plot, const QColor &color)
{
    QList<qreal> values;
    for (const QPointF &dot : dots(plot, color))
        values.append(dot.y());
    return values;
}

QList<qreal> lineValues(const DataPlot *plot, const QColor &color)
{
    const QList<QLineF> lines = segments(plot, color);
    QList<qreal> values;
    if (!lines.isEmpty())
        values.append(valueAt(lines.first().y1()));
    for (const QLineF &line : lines)
        values.append(valueAt(line.y2()));
    return values;
}

bool sameValues(const QList<qreal> &actual, const QList<qreal> &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i)
        if (qAbs(actual[i] - expected[i]) > 1e-9)
            return false;
    return true;
}

QString show(const QList<qreal> &values)
{
    QStringList texts;
    for (qreal v : values)
        texts.append(QString::number(v));
    return texts.join(", ");
}

#define COMPARE_VALUES(actual, expected)                                                           \
    QVERIFY2(sameValues(actual, expected),                                                         \
             qPrintable("got " + show(actual) + ", expected " + show(expected)))

// The plot windows opened since before.
QList<DataPlot *> newPlots(const QList<DataPlot *> &before)
{
    QList<DataPlot *> result;
    for (DataPlot *plot : openPlots())
        if (!before.contains(plot))
            result.append(plot);
    return result;
}

void closeAndWait(DataPlot *plot)
{
    QPointer<DataPlot> guard = plot;
    plot->close();
    QTRY_VERIFY(guard.isNull());
}

} // namespace

#define REQUIRE_MAP(window) QVERIFY(mapOf(window))

void TestPlotSeries::initTestCase()
{
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("emotional_map.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kRecording);
    file.close();
    previousDir = QDir::currentPath();
    // The window loads "emotional_map.xml" from the working directory.
    QVERIFY(QDir::setCurrent(dir.path()));
}

void TestPlotSeries::cleanupTestCase()
{
    QDir::setCurrent(previousDir);
}

void TestPlotSeries::cleanup()
{
    qDeleteAll(openPlots());
}

void TestPlotSeries::fillSeries_data()
{
    QTest::addColumn<QList<QPointF>>("collected");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<QPointF>>("dense");
    QTest::addColumn<int>("overflowLines");

    QTest::newRow("gaps hold zero")
        << QList<QPointF>{{2, 0.3}, {5, 0.8}} << 8
        << QList<QPointF>{{0, 0}, {1, 0}, {2, 0.3}, {3, 0}, {4, 0}, {5, 0.8}, {6, 0}, {7, 0}} << 0;
    QTest::newRow("last in a second wins with its own time")
        << QList<QPointF>{{0, 0.1}, {0.5, 0.2}, {1.0, 0.3}, {1.5, 0.4}} << 2
        << QList<QPointF>{{0.5, 0.2}, {1.5, 0.4}} << 0;
    QTest::newRow("one point") << QList<QPointF>{{0.75, 0.6}} << 1 << QList<QPointF>{{0.75, 0.6}}
                               << 0;
    QTest::newRow("nothing collected")
        << QList<QPointF>{} << 3 << QList<QPointF>{{0, 0}, {1, 0}, {2, 0}} << 0;
    QTest::newRow("out of order: later points still used")
        << QList<QPointF>{{0, 0.1}, {5, 0.2}, {3, 0.3}} << 4
        << QList<QPointF>{{0, 0.1}, {1, 0}, {2, 0}, {3, 0.3}} << 1;
    QTest::newRow("negative times skipped") << QList<QPointF>{{-1, 0.5}, {-0.5, 0.6}, {1, 0.7}} << 3
                                            << QList<QPointF>{{0, 0}, {1, 0.7}, {2, 0}} << 2;
    QTest::newRow("not a number skipped") << QList<QPointF>{{qQNaN(), 0.5}, {qInf(), 0.5}, {1, 0.7}}
                                          << 2 << QList<QPointF>{{0, 0}, {1, 0.7}} << 2;
    QTest::newRow("size 0") << QList<QPointF>{{0, 0.5}} << 0 << QList<QPointF>{} << 1;
    QTest::newRow("negative size") << QList<QPointF>{} << -5 << QList<QPointF>{} << 0;
}

void TestPlotSeries::fillSeries()
{
    QFETCH(QList<QPointF>, collected);
    QFETCH(int, size);
    QFETCH(QList<QPointF>, dense);
    QFETCH(int, overflowLines);

    QList<QPointF *> input;
    for (const QPointF &p : collected)
        input.append(new QPointF(p));
    const auto freeInput = qScopeGuard([&] { qDeleteAll(input); });

    OrvelleMainWindow window;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    DenseSeries result(window.fillSeries(input, size));
    qInstallMessageHandler(previous);

    QCOMPARE(result.values(), dense);
    QCOMPARE(messages.size(), overflowLines);
    // The dense series is new: none of its points is one of the input's.
    for (const QPointF *p : *result.points)
        QVERIFY(!input.contains(p));
}

void TestPlotSeries::fillSeriesOverflowLine()
{
    QList<QPointF *> input{new QPointF(0, 0.1), new QPointF(5, 0.2), new QPointF(3, 0.3)};
    const auto freeInput = qScopeGuard([&] { qDeleteAll(input); });

    OrvelleMainWindow window;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    DenseSeries result(window.fillSeries(input, 4));
    qInstallMessageHandler(previous);

    QStringList addresses;
    for (const QPointF *p : input)
        addresses.append(QStringLiteral("0x%1").arg(quintptr(p), 0, 16));
    QCOMPARE(messages,
             QStringList("Out of bounds ind  5  size  4   (" + addresses.join(", ") + ")"));
}

void TestPlotSeries::noSelectionNoWindow()
{
    OrvelleMainWindow window;
    REQUIRE_MAP(window);
    QCOMPARE(mapOf(window)->getSelectedAgent(), -1);
    window.plotEmotions();
    window.plotGoals();
    window.plotBeliefs();
    QVERIFY(openPlots().isEmpty());
}

void TestPlotSeries::agentPlots_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("dotSeries");
    QTest::addColumn<QStringList>("legend");
    QTest::addColumn<QList<QColor>>("colors");
    QTest::addColumn<QList<QList<qreal>>>("values");

    QTest::newRow("emotions") << "plotEmotions"
                              << "Emotions of the agent '9'" << true
                              << QStringList{"happy, n='9'", "fear, n='9'"}
                              << QList<QColor>{Qt::red, kFear}
                              << QList<QList<qreal>>{{0.6, 0, 0, 0.3}, {1.0, 0.4, 0, 0}};
    // Goals take the levels 0.10, 0.15 in the order first met, and the line
    // colours from the start of the palette.
    QTest::newRow("goals") << "plotGoals"
                           << "Goals of the agent '9'" << false
                           << QStringList{"eat, n='9'", "sleep, n='9'"}
                           << QList<QColor>{Qt::red, Qt::blue}
                           << QList<QList<qreal>>{{0.10, 0, 0, 0.10}, {0.15, 0.15, 0, 0}};
    QTest::newRow("beliefs") << "plotBeliefs"
                             << "Beliefs of the agent '9'" << false
                             << QStringList{"sky is blue, n='9'"} << QList<QColor>{Qt::red}
                             << QList<QList<qreal>>{{0.10, 0, 0, 0.10}};
}

void TestPlotSeries::agentPlots()
{
    QFETCH(QString, slot);
    QFETCH(QString, title);
    QFETCH(bool, dotSeries);
    QFETCH(QStringList, legend);
    QFETCH(QList<QColor>, colors);
    QFETCH(QList<QList<qreal>>, values);

    OrvelleMainWindow window;
    REQUIRE_MAP(window);
    QVERIFY(selectAgent(window, 1));
    QVERIFY(QMetaObject::invokeMethod(&window, slot.toLatin1().constData()));

    const QList<DataPlot *> plots = openPlots();
    QCOMPARE(plots.size(), 1);
    DataPlot *plot = plots.first();
    QCOMPARE(plot->windowTitle(), title);
    QCOMPARE(textItems(plot, title).size(), 1);
    QVERIFY(plot->isVisible());
    QCOMPARE(legendTexts(plot), legend);
    QCOMPARE(legendColors(plot), colors);
    QCOMPARE(textItems(plot, "Intensity").size(), dotSeries ? 1 : 0);
    // The last frame's time ends the x axis.
    QCOMPARE(textItems(plot, "3").value(0)->pos(), QPointF(630, 460));

    // Playback stands at the first frame, so only second 0 is revealed.
    for (const QColor &color : colors) {
        if (dotSeries)
            QCOMPARE(dots(plot, color).size(), 1);
        else
            QCOMPARE(segments(plot, color).size(), 0);
    }

    plot->showAllInds();
    for (int i = 0; i < colors.size(); ++i) {
        if (dotSeries)
            COMPARE_VALUES(dotValues(plot, colors[i]), values[i]);
        else
            COMPARE_VALUES(lineValues(plot, colors[i]), values[i]);
    }
}

void TestPlotSeries::averagePlot()
{
    OrvelleMainWindow window;
    REQUIRE_MAP(window);
    // Needs no selection.
    window.plotAllEmotions();

    const QList<DataPlot *> plots = openPlots();
    QCOMPARE(plots.size(), 1);
    DataPlot *plot = plots.first();
    QCOMPARE(plot->windowTitle(), QString("Average Emotional Intensity"));
    QCOMPARE(textItems(plot, "Intensity").size(), 1);
    QCOMPARE(legendTexts(plot), (QStringList{"happy", "fear"}));
    plot->showAllInds();
    // At time 0 "happy" averages 0.2 and 0.6; an agent without the emotion
    // does not count, and a frame without it adds nothing.
    COMPARE_VALUES(dotValues(plot, Qt::red), (QList<qreal>{0.4, 0.8, 0.5, 0.3}));
    COMPARE_VALUES(dotValues(plot, kFear), (QList<qreal>{1.0, 0.4, 0, 0}));
}

void TestPlotSeries::addIntoNewestOpenWindow()
{
    OrvelleMainWindow window;
    REQUIRE_MAP(window);
    QVERIFY(selectAgent(window, 1));
    // Goals, then the average, then beliefs; the beliefs window is closed.
    QList<DataPlot *> opened;
    for (const char *slot : {"plotGoals", "plotAllEmotions", "plotBeliefs"}) {
        const QList<DataPlot *> before = openPlots();
        QVERIFY(QMetaObject::invokeMethod(&window, slot));
        const QList<DataPlot *> created = newPlots(before);
        QCOMPARE(created.size(), 1);
        opened.append(created.first());
    }
    DataPlot *goals = opened[0];
    DataPlot *average = opened[1];
    closeAndWait(opened[2]);

    // The newest window still open receives the series, whichever
    // operation made it.
    auto *emotionsAdd = window.findChild<QCheckBox *>("emotionsPlotCheckBox");
    emotionsAdd->setChecked(true);
    window.plotEmotions();
    QCOMPARE(openPlots().size(), 2);
    QVERIFY(emotionsAdd->isChecked());
    QCOMPARE(legendTexts(average), (QStringList{"happy", "fear", "happy, n='9'", "fear, n='9'"}));
    QCOMPARE(textItems(average, "Multiple plot").size(), 1);
    QCOMPARE(average->windowTitle(), QString("Average Emotional Intensity"));
    QVERIFY(textItems(goals, "Multiple plot").isEmpty());

    closeAndWait(average);
    window.plotEmotions();
    QCOMPARE(openPlots(), QList<DataPlot *>{goals});
    QCOMPARE(goals->windowTitle(), QString("Goals of the agent '9'"));
    QCOMPARE(textItems(goals, "Multiple plot").size(), 1);
    QVERIFY(textItems(goals, "Goals of the agent '9'").isEmpty());
    // Emotions bring their axis text to a window made without one.
    QCOMPARE(textItems(goals, "Intensity").size(), 1);
    QCOMPARE(legendTexts(goals),
             (QStringList{"eat, n='9'", "sleep, n='9'", "happy, n='9'", "fear, n='9'"}));
    // Revealed up to the window's own position at once.
    QCOMPARE(dots(goals, Qt::red).size(), 1);

    // Goals added again take the window's next levels and line colours.
    window.findChild<QCheckBox *>("goalPlotCheckBox")->setChecked(true);
    window.plotGoals();
    QCOMPARE(openPlots().size(), 1);
    goals->showAllInds();
    COMPARE_VALUES(lineValues(goals, Qt::green), (QList<qreal>{0.20, 0, 0, 0.20}));
    COMPARE_VALUES(lineValues(goals, Qt::yellow), (QList<qreal>{0.25, 0.25, 0, 0}));
}

void TestPlotSeries::addWithNothingOpenUnticks()
{
    OrvelleMainWindow window;
    REQUIRE_MAP(window);
    QVERIFY(selectAgent(window, 1));
    window.plotBeliefs();
    closeAndWait(openPlots().value(0));

    auto *add = window.findChild<QCheckBox *>("beliefsPlotCheckBox");
    add->setChecked(true);
    window.plotBeliefs();
    const QList<DataPlot *> plots = openPlots();
    QCOMPARE(plots.size(), 1);
    QVERIFY(!add->isChecked());
    QVERIFY(plots.first()->isVisible());
    QCOMPARE(textItems(plots.first(), "Beliefs of the agent '9'").size(), 1);
    QVERIFY(textItems(plots.first(), "Multiple plot").isEmpty());
}

void TestPlotSeries::revealAfterPlaybackEnded()
{
    OrvelleMainWindow window;
    REQUIRE_MAP(window);
    QVERIFY(selectAgent(window, 1));
    // Playing to the end rewinds the cursor to the first frame (time 0) and
    // leaves the time slider at its end.
    SpacialAndTemporalMapWidget *map = mapOf(window);
    auto *slider = window.findChild<QSlider *>("mapSlider");
    map->tooglePlay();
    for (int frame = 0; frame < 4; ++frame)
        map->update();
    QVERIFY(!map->isPlaying());
    QCOMPARE(slider->value(), slider->maximum());

    window.plotEmotions();
    window.plotAllEmotions();
    const QList<DataPlot *> plots = openPlots();
    QCOMPARE(plots.size(), 2);
    for (DataPlot *plot : plots)
        QCOMPARE(dots(plot, Qt::red).size(), 4);
}
