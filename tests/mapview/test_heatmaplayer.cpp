/*
 * Checks the heat map that lies under the agents of a map, from cell values and colours to the
 * painted picture, and also which agents a drawn shape encloses and how agents are dimmed or
 * hidden. Each test builds a small recording by hand, gives it to a HeatMapLayer alone or to a
 * whole SpacialAndTemporalMapWidget, changes settings, and reads back the grid, image, picture or
 * signals. The recording is declared before the layer or map that gets its raw pointer, and so
 * outlives it. Area points and grid rows count upwards, while scene points and image rows count
 * downwards, so several tests flip y.
 */
#include "agent.h"
#include "agentclicks.h"
#include "emotion.h"
#include "frame.h"
#include "heatmaplayer.h"
#include "mappingrawdata.h"
#include "spacialandtemporalmapwidget.h"
#include "viridiscolormap.h"

#include <QApplication>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// One agent in one frame, in area coordinates. A null emotion gives an agent without emotions, and
// its intensity is then ignored.
struct Placed
{
    const char *id;
    QPointF position;
    const char *emotion;
    double intensity;
};

// A recording over lowerLeft..upperRight with one frame per list, frame i
// at time i; agents keep their number by id across frames.
std::unique_ptr<MappingRawData> recording(const QList<QList<Placed>> &frames,
                                          QPointF upperRight = QPointF(10, 10))
{
    auto data = std::make_unique<MappingRawData>(QPointF(0, 0), upperRight);
    QStringList ids;
    for (qsizetype f = 0; f < frames.size(); ++f) {
        auto *frame = new Frame(double(f));
        for (const Placed &placed : frames.at(f)) {
            const QString id = QString::fromLatin1(placed.id);
            if (!ids.contains(id))
                ids << id;
            // The number is the id's place in order of first appearance: the first id met gets 0
            // and keeps it in later frames, even if it is listed elsewhere there.
            auto *agent = new Agent(int(ids.indexOf(id)), placed.position, id);
            if (placed.emotion)
                agent->addEmotion(
                    new Emotion(QString::fromLatin1(placed.emotion), placed.intensity));
            frame->addAgent(agent);
        }
        data->addFrame(frame);
    }
    return data;
}

HeatMapLayer::Settings settingsFor(const QString &measure, int cells,
                                   HeatMapLayer::Window window = HeatMapLayer::Window::ShownFrame)
{
    HeatMapLayer::Settings settings;
    // A misspelt measure in a test row ends the run here; otherwise the test would go on with
    // whatever measure the settings start with.
    if (!HeatGrid::parseMeasure(measure, &settings.measure))
        qFatal("bad measure %s", qPrintable(measure));
    settings.cells = cells;
    settings.window = window;
    return settings;
}

// The colour of grid cell (column, row) in the layer's picture, rows counted
// from the bottom as the grid counts them.
QRgb cellPixel(const HeatMapLayer &layer, int column, int row)
{
    const QImage &image = layer.getImage();
    // The picture has one pixel per cell with its top row first, so of 5 rows grid row 4 is image
    // row 0.
    return image.pixel(column, image.height() - 1 - row);
}

// Each channel, alpha included, may be off by 2 to allow for rounding, so a transparent pixel does
// not pass for an opaque one.
bool near(QRgb actual, QRgb expected)
{
    return std::abs(qRed(actual) - qRed(expected)) <= 2 &&
           std::abs(qGreen(actual) - qGreen(expected)) <= 2 &&
           std::abs(qBlue(actual) - qBlue(expected)) <= 2 &&
           std::abs(qAlpha(actual) - qAlpha(expected)) <= 2;
}

QString hex(QRgb color)
{
    // Padded to eight digits, alpha first, so that a fully transparent colour still reads
    // #00000000.
    return QStringLiteral("#%1").arg(color, 8, 16, QLatin1Char('0'));
}

QGraphicsView *viewOf(const SpacialAndTemporalMapWidget &map)
{
    // The view belongs to the map; the pointer is valid only as long as the map lives.
    return map.findChild<QGraphicsView *>();
}

} // namespace

class TestHeatMapLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cellColours_data();
    void cellColours();
    void paintedMapShowsTheCells();
    void followsTheMapsTime();
    void window_data();
    void window();
    void areaWithoutExtentDrawsNothing_data();
    void areaWithoutExtentDrawsNothing();
    void shapePicksTheAgentsInside_data();
    void shapePicksTheAgentsInside();
    void shiftDragReportsTheAgentsInside_data();
    void shiftDragReportsTheAgentsInside();
    void dimmedAgentsFade();
    void hiddenAgentsLeaveTheHeatMap();
};

void TestHeatMapLayer::initTestCase()
{
    // Sends the standard paths for settings and data to test locations, so a run leaves the user's
    // own files alone. It has to happen before any test creates a map.
    QStandardPaths::setTestModeEnabled(true);
}

// An area of 10 × 10 in 5 × 5 cells. Frame 0: a and b in cell (0, 0), c in
// (4, 4) on the far corner, d on the border between (1, 2) and (2, 2), e
// outside the area.
const QList<Placed> crowd = {{"a", {1, 1}, "fear", 0.2},
                             {"b", {1.5, 0.5}, "fear", 0.6},
                             {"c", {10, 10}, "hope", 0.9},
                             {"d", {4, 5}, "fear", 1.0},
                             {"e", {11, 5}, "fear", 1.0}};

void TestHeatMapLayer::cellColours_data()
{
    QTest::addColumn<QString>("measure");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    // The scale's fraction, or not a number for a transparent cell.
    QTest::addColumn<double>("fraction");
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Density runs from 0 to the fullest cell, 2 agents.
    QTest::newRow("density, two agents") << "density" << 0 << 0 << 1.0;
    // c at 10 would fall in column 10 / 2 = 5, one past the last, and must be counted in column 4
    // instead. One agent against the fullest cell's two gives 0.5.
    QTest::newRow("density, far corner") << "density" << 4 << 4 << 0.5;
    // d stands at x = 4, exactly where column 1 ends and column 2 begins, and belongs to the
    // right-hand one. Its y of 5 lies in the middle of row 2.
    QTest::newRow("density, border goes right") << "density" << 2 << 2 << 0.5;
    // A density cell where nobody is shows what lies under the map.
    QTest::newRow("density, left of the border") << "density" << 1 << 2 << none;
    QTest::newRow("density, empty cell") << "density" << 3 << 1 << none;
    // Means run over 0..1.
    QTest::newRow("mean fear of two") << "emotion:fear" << 0 << 0 << 0.4;
    // c is in this cell but has only hope. A mean without any fear to average leaves the cell
    // transparent instead of giving it 0.
    QTest::newRow("mean fear, nobody afraid") << "emotion:fear" << 4 << 4 << none;
    QTest::newRow("mean fear, empty cell") << "emotion:fear" << 3 << 1 << none;
    // c's hope of 0.9 counts as a full 1.0 here, so it is not the intensity that is shown. In the
    // next row two agents who are both afraid give a real 0, drawn in the scale's lowest colour
    // and not transparent.
    QTest::newRow("strongest hope") << "strongest:hope" << 4 << 4 << 1.0;
    QTest::newRow("strongest hope, afraid cell") << "strongest:hope" << 0 << 0 << 0.0;
}

void TestHeatMapLayer::cellColours()
{
    QFETCH(QString, measure);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(double, fraction);
    const std::unique_ptr<MappingRawData> data = recording({crowd});
    HeatMapLayer layer(data.get(), QRectF(0, 0, 100, 100));
    layer.setSettings(settingsFor(measure, 5));
    layer.setVisible(true);
    // cellPixel reads one pixel per cell, so with another size it would look in the wrong place or
    // outside the picture.
    QCOMPARE(layer.getImage().size(), QSize(5, 5));
    const QRgb actual = cellPixel(layer, column, row);
    const QRgb expected = ViridisColorMap::at(fraction);
    QVERIFY2(near(actual, expected), qPrintable(hex(actual) + " instead of " + hex(expected)));
}

void TestHeatMapLayer::paintedMapShowsTheCells()
{
    // The map's own drawing, as exports use it, with the circles off: the
    // cell under a point of the area has the cell's colour.
    const std::unique_ptr<MappingRawData> data = recording({crowd});
    SpacialAndTemporalMapWidget map(data.get(), 200, 200);
    map.setHeatMapSettings(settingsFor("density", 5));
    map.setHeatMapVisible(true);
    map.setAgentsVisible(false);
    // Nothing fills this picture first, so the white expected in the empty cell has to come from
    // paintFrame.
    QImage picture(200, 200, QImage::Format_ARGB32);
    QPainter painter(&picture);
    map.paintFrame(&painter, QRectF(0, 0, 200, 200), false);
    painter.end();
    // The colour bar takes the right of the picture; the square area is
    // centred in what is left.
    struct Probe
    {
        // The probes are the centres of cells 2 units wide, so a pixel of rounding cannot move
        // them into a neighbouring cell.
        QPointF areaPoint;
        double fraction;
    };
    const double mapWidth = 200 - map.findChild<QWidget *>("heatColorBar")->sizeHint().width();
    // The bar must take more than 10 of the 200 pixels, or the probes would not show that the map
    // makes room for it.
    QVERIFY(mapWidth < 190);
    // Not a number: an empty cell, where the white under the map shows.
    const QList<Probe> probes = {
        {{1, 1}, 1.0}, {{9, 9}, 0.5}, {{7, 3}, std::numeric_limits<double>::quiet_NaN()}};
    for (const Probe &probe : probes) {
        // The fitted map: a square as wide as the room the bar leaves.
        const QRectF fitted(0, (200 - mapWidth) / 2, mapWidth, mapWidth);
        // For a bar 60 wide the map would be 140 wide and start at y = 30; area point (1, 1) would
        // then be pixel (14, 156), since y is measured down from the top.
        const QPoint pixel(int(fitted.left() + probe.areaPoint.x() / 10 * fitted.width()),
                           int(fitted.top() + (1 - probe.areaPoint.y() / 10) * fitted.height()));
        const QRgb actual = picture.pixel(pixel);
        const QRgb expected =
            std::isnan(probe.fraction) ? qRgb(255, 255, 255) : ViridisColorMap::at(probe.fraction);
        QVERIFY2(near(actual, expected),
                 qPrintable(QStringLiteral("at %1,%2: ").arg(pixel.x()).arg(pixel.y()) +
                            hex(actual) + " instead of " + hex(expected)));
    }
}

void TestHeatMapLayer::followsTheMapsTime()
{
    // a walks from cell (0, 0) to cell (4, 0).
    const std::unique_ptr<MappingRawData> data =
        recording({{{"a", {1, 1}, nullptr, 0}}, {{"a", {9, 1}, nullptr, 0}}});
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    map.setHeatMapSettings(settingsFor("density", 5));
    map.setHeatMapVisible(true);
    // Taken once and read after every change below: the layer must refresh this same grid when the
    // time or the settings change.
    const HeatGrid &grid = map.getHeatMapLayer().getGrid();
    QCOMPARE(grid.valueAt(0, 0), 1.0);
    map.seekTime(1);
    QCOMPARE(grid.valueAt(0, 0), 0.0);
    QCOMPARE(grid.valueAt(4, 0), 1.0);
    // Over the whole recording density is an average per frame: a is in each of the two cells for
    // one frame of two, hence 0.5.
    map.setHeatMapSettings(settingsFor("density", 5, HeatMapLayer::Window::WholeRecording));
    QCOMPARE(grid.valueAt(0, 0), 0.5);
    QCOMPARE(grid.valueAt(4, 0), 0.5);
}

void TestHeatMapLayer::window_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // The window is carried as an int and cast back in the test. The last three columns are frame
    // indexes, with first and last both inside the window.
    const int shownFrame = int(HeatMapLayer::Window::ShownFrame);
    const int lastSeconds = int(HeatMapLayer::Window::LastSeconds);
    const int whole = int(HeatMapLayer::Window::WholeRecording);
    QTest::newRow("frame on screen") << shownFrame << 0.0 << 3 << 3 << 3;
    // Frames are one second apart, so the window from frame 3 goes back to time 1, and the frame
    // exactly on that limit still counts.
    QTest::newRow("last two seconds") << lastSeconds << 2.0 << 3 << 1 << 3;
    // 2 - 50 lies before the recording, so the window starts at frame 0.
    QTest::newRow("seconds reaching before the start") << lastSeconds << 50.0 << 2 << 0 << 2;
    QTest::newRow("no seconds") << lastSeconds << 0.0 << 4 << 4 << 4;
    // The window goes back to 3.5, which frame 3 at time 3 does not reach.
    QTest::newRow("less than a frame apart") << lastSeconds << 0.5 << 4 << 4 << 4;
    QTest::newRow("whole recording") << whole << 0.0 << 1 << 0 << 4;
}

void TestHeatMapLayer::window()
{
    QFETCH(int, window);
    QFETCH(double, seconds);
    QFETCH(int, shown);
    QFETCH(int, first);
    QFETCH(int, last);
    // Five frames at times 0 to 4. They can be empty because only their times matter to windowFor.
    const std::unique_ptr<MappingRawData> data = recording({{}, {}, {}, {}, {}});
    HeatMapLayer layer(data.get(), QRectF(0, 0, 10, 10));
    HeatMapLayer::Settings settings = settingsFor("density", 5, HeatMapLayer::Window(window));
    settings.seconds = seconds;
    layer.setSettings(settings);
    QCOMPARE(layer.windowFor(shown), std::make_pair(first, last));
}

void TestHeatMapLayer::areaWithoutExtentDrawsNothing_data()
{
    // The lower left is (0, 0), so a zero here takes away the width, the height or both.
    QTest::addColumn<QPointF>("upperRight");
    QTest::newRow("no width") << QPointF(0, 10);
    QTest::newRow("no height") << QPointF(10, 0);
    QTest::newRow("a point") << QPointF(0, 0);
}

void TestHeatMapLayer::areaWithoutExtentDrawsNothing()
{
    QFETCH(QPointF, upperRight);
    const std::unique_ptr<MappingRawData> data =
        recording({{{"a", {0, 0}, "fear", 1}}}, upperRight);
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    map.setHeatMapSettings(settingsFor("density", 5));
    // Created after the settings are applied, so it counts only the signals from switching the
    // heat map on.
    QSignalSpy changed(&map, &SpacialAndTemporalMapWidget::heatMapChanged);
    map.setHeatMapVisible(true);
    QVERIFY(changed.count() >= 1);
    const HeatGrid &grid = map.getHeatMapLayer().getGrid();
    QVERIFY(!grid.isValid());
    QVERIFY(grid.getError().contains(QLatin1String("no width or no height")));
    QVERIFY(map.getHeatMapLayer().getImage().isNull());
    // The map is never shown here, so isVisible would be false in any case; isHidden tells whether
    // the bar itself was hidden.
    QVERIFY(map.findChild<QWidget *>("heatColorBar")->isHidden());
    QImage picture(100, 100, QImage::Format_ARGB32);
    QPainter painter(&picture);
    // Painting without a heat map image must simply get through; the result is not checked.
    map.paintFrame(&painter, QRectF(0, 0, 100, 100), true);
}

void TestHeatMapLayer::shapePicksTheAgentsInside_data()
{
    QTest::addColumn<QPolygonF>("areaShape");
    QTest::addColumn<QStringList>("ids");
    // Area points; the test turns them into scene points.
    QTest::newRow("lower left corner") << QPolygonF(QRectF(0, 0, 3, 3)) << QStringList{"a", "b"};
    // Reaches to 10.5 in both directions so that c on the corner at 10 is clearly inside, while e
    // at x = 11 stays out.
    QTest::newRow("upper half") << QPolygonF(QRectF(0, 4.5, 10.5, 6)) << QStringList{"c", "d"};
    QTest::newRow("nobody") << QPolygonF(QRectF(5, 1, 2, 2)) << QStringList();
    // The slanted side is x + y = 10: a and b add up to 2 and d to 9, but c to 20 and e to 16.
    QTest::newRow("lasso triangle")
        << QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(0, 10)}) << QStringList{"a", "b", "d"};
}

void TestHeatMapLayer::shapePicksTheAgentsInside()
{
    QFETCH(QPolygonF, areaShape);
    QFETCH(QStringList, ids);
    const std::unique_ptr<MappingRawData> data = recording({crowd});
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    QPolygonF scene;
    // The 10 × 10 area fills a scene of 100 × 100 with y pointing down, so d at (4, 5) becomes
    // (40, 50).
    for (const QPointF &point : areaShape)
        scene << QPointF(point.x() * 10, (10 - point.y()) * 10);
    QPainterPath path;
    path.addPolygon(scene);
    // Polygons made from a rectangle already end where they began; the triangle does not and needs
    // its last side.
    path.closeSubpath();
    QCOMPARE(map.agentIdsInside(path), ids);
}

void TestHeatMapLayer::shiftDragReportsTheAgentsInside_data()
{
    // Scene points of the drag; each shape holds a and b only.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<QPointF>>("drag");
    QTest::addColumn<bool>("reported");
    // As opposite corners these ends span 1 to 31 across and 69 to 99 down. That takes in a at
    // (10, 90) and b at (15, 95) but not d at (40, 50).
    const QList<QPointF> diagonal = {{1, 69}, {20, 80}, {31, 99}};
    QTest::newRow("shift draws a rectangle") << int(Qt::ShiftModifier) << diagonal << true;
    QTest::newRow("shift and alt draw a lasso")
        << int(Qt::ShiftModifier | Qt::AltModifier)
        << QList<QPointF>{{1, 69}, {31, 69}, {31, 99}, {1, 99}} << true;
    // Joined up, the three points make only a thin triangle above the line from (1, 69) to (31,
    // 99). At x = 10 that line is at y = 78, so a at 90 lies below it, as does b.
    QTest::newRow("a lasso along a line holds nothing")
        << int(Qt::ShiftModifier | Qt::AltModifier) << diagonal << false;
    QTest::newRow("a plain drag draws nothing") << int(Qt::NoModifier) << diagonal << false;
}

void TestHeatMapLayer::shiftDragReportsTheAgentsInside()
{
    QFETCH(int, modifiers);
    QFETCH(QList<QPointF>, drag);
    QFETCH(bool, reported);
    const std::unique_ptr<MappingRawData> data = recording({crowd});
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    map.resize(300, 300);
    map.show();
    // The view must have its final size before mapFromScene is used, or the mouse positions would
    // miss the intended scene points.
    QVERIFY(QTest::qWaitForWindowExposed(&map));
    QGraphicsView *view = viewOf(map);
    QSignalSpy enclosed(&map, &SpacialAndTemporalMapWidget::agentsEnclosed);
    const auto keys = Qt::KeyboardModifiers(modifiers);
    const QList<QPointF> &corners = drag;
    QTest::mousePress(view->viewport(), Qt::LeftButton, keys, view->mapFromScene(corners.at(0)));
    for (const QPointF &corner : corners.mid(1)) {
        // Built by hand because QTest::mouseMove takes no modifiers. As in any move, no button
        // causes the event, while the left one is listed as held.
        QMouseEvent move(QEvent::MouseMove, view->mapFromScene(corner),
                         view->viewport()->mapToGlobal(view->mapFromScene(corner)), Qt::NoButton,
                         Qt::LeftButton, keys);
        QApplication::sendEvent(view->viewport(), &move);
    }
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, keys, view->mapFromScene(corners.last()));
    QVERIFY(enclosed.count() <= 1);
    // A drag that encloses nobody may send no signal or an empty list; both count as nothing
    // reported. The check also keeps at(0) off an empty spy.
    const QStringList ids =
        enclosed.isEmpty() ? QStringList() : enclosed.at(0).at(0).toStringList();
    QCOMPARE(ids, reported ? QStringList({"a", "b"}) : QStringList());
}

void TestHeatMapLayer::dimmedAgentsFade()
{
    const std::unique_ptr<MappingRawData> data = recording({crowd});
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    // The query returns true for agents to be dimmed, here everyone but c.
    map.setDimmedQuery([](const Agent &agent) { return agent.getId() != QLatin1String("c"); });
    int faded = 0;
    int full = 0;
    for (const int alpha : shownCircleAlphas(map)) {
        (alpha == 255 ? full : faded) += 1;
        QVERIFY(alpha == 255 || alpha < 64);
    }
    QCOMPARE(full, 1);
    QCOMPARE(faded, 4);
    // An empty query takes the dimming away again, so all five circles return to full alpha.
    map.setDimmedQuery({});
    QCOMPARE(shownCircleAlphas(map), QList<int>(5, 255));
}

void TestHeatMapLayer::hiddenAgentsLeaveTheHeatMap()
{
    // The same crowd twice gives stepForward a second frame to go to, so the test also shows that
    // agents stay hidden when the frame changes.
    const std::unique_ptr<MappingRawData> data = recording({crowd, crowd});
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    map.setAgentsVisible(false);
    map.stepForward();
    QVERIFY(shownCircleAlphas(map).isEmpty());
    // d's centre: hidden circles take no clicks.
    QCOMPARE(map.agentAt(QPointF(40, 50)), -1);
    // The circles must come back at once in the frame now shown, without another step, and take
    // clicks again.
    map.setAgentsVisible(true);
    QCOMPARE(shownCircleAlphas(map).size(), 5);
    QVERIFY(map.agentAt(QPointF(40, 50)) >= 0);
}

QTEST_MAIN(TestHeatMapLayer)
#include "test_heatmaplayer.moc"
