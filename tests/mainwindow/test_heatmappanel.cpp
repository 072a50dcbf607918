/*
 * Drives the heat map panel through its child widgets, found by object name, and checks what
 * arrives in the maps' heat map layers, in the shared MapViewSettings and in the panel's message.
 * A test builds a recording from text lines, puts it into map widgets and connects the maps with
 * the settings, the panel or both. Edits travel from a box of the panel to the settings and on to
 * the observed maps, and a change made in the settings shows in the boxes. A map holds a plain
 * pointer to its recording, so the recording is declared first and outlives it.
 */
#include "agentclicks.h"
#include "heatmappanel.h"
#include "mappingrawdata.h"
#include "mapviewsettings.h"
#include "spacialandtemporalmapwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

#include "seriesmodel.h"

class TestHeatMapPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void settingsReachTheMap_data();
    void settingsReachTheMap();
    void areaWithoutExtentIsSaid();
    void hideAgentsHidesTheCircles();
    void everyMapOfSeveral();
    void panelShowsTheSharedSettings();
    void manyEmotionNamesFillInLinearTime();
};

void TestHeatMapPanel::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestHeatMapPanel::settingsReachTheMap_data()
{
    QTest::addColumn<QString>("measure");
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("window");
    // The value expected in cell (0, 0); a negative one stands for a cell that holds no value.
    QTest::addColumn<double>("corner");
    // a is afraid at (0.5, 0.5) in both frames, b hopeful at (9, 9) in the first.
    QTest::newRow("density of the frame") << "density" << 5 << 0 << 1.0;
    // Fear at the corner peaks at 0.9, yet 1.0 is expected, so valueAt() does not give the raw
    // intensity. Only a is afraid, so its cell is also the strongest of the grid.
    QTest::newRow("strongest fear over the whole recording") << "strongest:fear" << 10 << 2 << 1.0;
    QTest::newRow("mean hope, nobody hopeful there") << "emotion:hope" << 7 << 2 << -1.0;
}

void TestHeatMapPanel::settingsReachTheMap()
{
    QFETCH(QString, measure);
    QFETCH(int, cells);
    QFETCH(int, window);
    QFETCH(double, corner);
    const std::unique_ptr<MappingRawData> data =
        seriesModel({QStringLiteral("0: a@0.5,0.5 fear=0.9 | b@9,9 hope=0.7"),
                     QStringLiteral("1: a@0.5,0.5 fear=0.5")});
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    MapViewSettings settings;
    settings.observe(&map);
    map.setHeatMapVisible(true);
    HeatMapPanel panel(&settings);
    panel.setMaps({&map});
    auto *measures = panel.findChild<QComboBox *>(QStringLiteral("heatMeasureBox"));
    // Density, plus a strongest and a mean entry for each of fear and hope: 1 + 2 * 2 = 5.
    QCOMPARE(measures->count(), 5);
    measures->setCurrentIndex(measures->findData(measure));
    panel.findChild<QSpinBox *>(QStringLiteral("heatCellsBox"))->setValue(cells);
    panel.findChild<QComboBox *>(QStringLiteral("heatWindowBox"))->setCurrentIndex(window);
    // No event loop runs between the edits and this read, so the grid has to follow them at once.
    const HeatGrid &grid = map.getHeatMapLayer().getGrid();
    QCOMPARE(grid.getColumns(), cells);
    QCOMPARE(grid.getRows(), cells);
    if (corner < 0)
        QVERIFY(!grid.hasValue(0, 0));
    else
        QCOMPARE(grid.valueAt(0, 0), corner);
    QCOMPARE(panel.getMessage(), QString());
}

void TestHeatMapPanel::areaWithoutExtentIsSaid()
{
    // QPointF(0, 10) leaves the area 0 wide and 10 high; one missing extent is enough to rule out
    // a grid.
    const std::unique_ptr<MappingRawData> data =
        seriesModel({QStringLiteral("0: a@0,1")}, QPointF(0, 10));
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    MapViewSettings settings;
    settings.observe(&map);
    HeatMapPanel panel(&settings);
    panel.setMaps({&map});
    // While the heat map is hidden, an area without extent is not worth a message.
    QCOMPARE(panel.getMessage(), QString());
    map.setHeatMapVisible(true);
    QCOMPARE(panel.getMessage(),
             QStringLiteral("The area has no width or no height, so no heat map."));
    map.setHeatMapVisible(false);
    QCOMPARE(panel.getMessage(), QString());
}

void TestHeatMapPanel::hideAgentsHidesTheCircles()
{
    const std::unique_ptr<MappingRawData> data = seriesModel({QStringLiteral("0: a@1,1 | b@2,2")});
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    MapViewSettings settings;
    settings.observe(&map);
    HeatMapPanel panel(&settings);
    panel.setMaps({&map});
    QSignalSpy hidden(&settings, &MapViewSettings::agentsHiddenChanged);
    panel.findChild<QCheckBox *>(QStringLiteral("heatAgentsBox"))->setChecked(true);
    QVERIFY(!map.areAgentsVisible());
    // Exactly one signal: bringing box and setting in line with each other must not announce the
    // change twice.
    QCOMPARE(hidden.count(), 1);
    QVERIFY(shownCircleAlphas(map).isEmpty());
    settings.setAgentsHidden(false);
    QVERIFY(map.areAgentsVisible());
}

void TestHeatMapPanel::everyMapOfSeveral()
{
    const std::unique_ptr<MappingRawData> fearful =
        seriesModel({QStringLiteral("0: a@1,1 fear=0.9")});
    const std::unique_ptr<MappingRawData> flat =
        seriesModel({QStringLiteral("0: b@0,1 hope=0.4")}, QPointF(0, 10));
    SpacialAndTemporalMapWidget first(fearful.get(), 100, 100);
    SpacialAndTemporalMapWidget second(flat.get(), 100, 100);
    first.setCaption(QStringLiteral("A.xml"));
    second.setCaption(QStringLiteral("B.xml"));
    MapViewSettings settings;
    settings.observe(&first);
    settings.observe(&second);
    HeatMapPanel panel(&settings);
    panel.setMaps({&first, &second});
    // Either map's emotions can be measured.
    auto *measures = panel.findChild<QComboBox *>(QStringLiteral("heatMeasureBox"));
    QVERIFY(measures->findData(QStringLiteral("emotion:fear")) > 0);
    QVERIFY(measures->findData(QStringLiteral("emotion:hope")) > 0);
    measures->setCurrentIndex(measures->findData(QStringLiteral("emotion:hope")));
    panel.findChild<QSpinBox *>(QStringLiteral("heatCellsBox"))->setValue(6);
    for (const SpacialAndTemporalMapWidget *map : {&first, &second}) {
        QCOMPARE(map->getHeatMapLayer().getSettings().cells, 6);
        // The first recording names no hope, yet its layer is set to measure it like the second's.
        QCOMPARE(map->getHeatMapLayer().getSettings().measure.emotion, QStringLiteral("hope"));
    }
    // The message names the run without a heat map.
    first.setHeatMapVisible(true);
    second.setHeatMapVisible(true);
    // Both heat maps are on, but the first area has an extent and adds nothing. With several maps
    // the caption goes in front; the message for a single map has none.
    QCOMPARE(panel.getMessage(),
             QStringLiteral("B.xml: The area has no width or no height, so no heat map."));

    // Without the run that has it, hope is no longer measured, in any map.
    panel.setMaps({&first});
    QCOMPARE(measures->findData(QStringLiteral("emotion:hope")), -1);
    // The chosen measure has left the list, so the choice falls back to density, and the layer
    // hears of it as well.
    QCOMPARE(first.getHeatMapLayer().getSettings().measure.kind, HeatGrid::Kind::Density);
    // The second heat map is still on, but the panel no longer speaks for it.
    QCOMPARE(panel.getMessage(), QString());
}

void TestHeatMapPanel::panelShowsTheSharedSettings()
{
    MapViewSettings settings;
    HeatMapPanel panel(&settings);
    HeatMapLayer::Settings chosen;
    chosen.cells = 12;
    chosen.window = HeatMapLayer::Window::WholeRecording;
    settings.setHeatSettings(chosen);
    settings.setAgentsHidden(true);
    QCOMPARE(panel.findChild<QSpinBox *>(QStringLiteral("heatCellsBox"))->value(), 12);
    QCOMPARE(panel.findChild<QComboBox *>(QStringLiteral("heatWindowBox"))->currentData().toInt(),
             int(HeatMapLayer::Window::WholeRecording));
    QVERIFY(panel.findChild<QCheckBox *>(QStringLiteral("heatAgentsBox"))->isChecked());

    // A map that comes later takes them from the settings, the panel aside.
    const std::unique_ptr<MappingRawData> data = seriesModel({QStringLiteral("0: a@1,1")});
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    // observe() hands over the current settings at once, not only later changes.
    settings.observe(&map);
    QCOMPARE(map.getHeatMapLayer().getSettings().cells, 12);
    QCOMPARE(map.getHeatMapLayer().getSettings().window, HeatMapLayer::Window::WholeRecording);
    QVERIFY(!map.areAgentsVisible());

    // What the panel changes reaches that map too.
    panel.findChild<QSpinBox *>(QStringLiteral("heatCellsBox"))->setValue(8);
    // The map was never given to setMaps(), so the new count can only come by way of the settings.
    QCOMPARE(map.getHeatMapLayer().getSettings().cells, 8);
    QCOMPARE(settings.heatSettings().cells, 8);
}

void TestHeatMapPanel::manyEmotionNamesFillInLinearTime()
{
    // Two maps of one agent holding that many emotions, each named once.
    const auto fillMilliseconds = [](int names) {
        QString agent = QStringLiteral("0: a@1,1");
        for (int i = 0; i < names; ++i)
            agent += QStringLiteral(" e%1=0.5").arg(i);
        const std::unique_ptr<MappingRawData> data = seriesModel({agent});
        SpacialAndTemporalMapWidget first(data.get(), 100, 100);
        // Both maps share one recording, so the second repeats every name of the first. None may
        // be listed twice: 2,000 names give 1 + 2 * 2,000 = 4,001 entries.
        SpacialAndTemporalMapWidget second(data.get(), 100, 100);
        MapViewSettings settings;
        HeatMapPanel panel(&settings);
        QElapsedTimer clock;
        clock.start();
        panel.setMaps({&first, &second});
        const qint64 elapsed = clock.elapsed();
        const auto *measures = panel.findChild<QComboBox *>(QStringLiteral("heatMeasureBox"));
        // qFatal() because the QTest macros return without a value, which a lambda returning
        // qint64 does not allow.
        if (measures->count() != 1 + 2 * names)
            qFatal("%d measures for %d names", measures->count(), names);
        return std::max<qint64>(elapsed, 1);
    };
    const qint64 few = fillMilliseconds(2000);
    // With few at 4 ms the bound is 30 * 4 + 50 = 170 ms: linear growth needs about 40, quadratic
    // about 400. The added 50 absorbs noise when both times are tiny.
    const qint64 many = fillMilliseconds(20000);
    // Ten times the names; a look through the names so far for each would
    // make it a hundred times.
    QVERIFY2(
        many < 30 * few + 50,
        qPrintable(QStringLiteral("%1 ms for 20,000 names, %2 ms for 2,000").arg(many).arg(few)));
}

QTEST_MAIN(TestHeatMapPanel)
#include "test_heatmappanel.moc"
