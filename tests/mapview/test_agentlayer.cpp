/*
 * Checks that AgentLayer, a single graphics item for all agents, paints the picture that one
 * ellipse item per agent would give, finds the agent under a point and repaints when its circles
 * change. Circles come from a fixed seed or are written out by hand, go into a layer in a fresh
 * scene and are rendered to an image, which is compared with a reference or probed at single
 * pixels. The comparisons allow for small rounding differences. A scene owns the items added to
 * it, so layers made with new are not deleted here. The tests of repainting and position show real
 * windows and wait until they are exposed.
 */
#include "agentlayer.h"
#include "pixeldifference.h"

#include <QBuffer>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QSvgGenerator>
#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Circles = std::vector<AgentLayer::Circle>;

// The scene's rectangle, and the part that most pictures here show. A circle's x and y are the
// upper left corner of the square around it, not its centre: at 50, 50 with diameter 10 the centre
// is 55, 55.
const QRectF Area(0, 0, 200, 150);

// The area of the scene on white, antialiased, at the given scale.
QImage rendered(QGraphicsScene &scene, qreal scale)
{
    // The scale is expressed only through the size of the picture: at 2.7 the area of 200 by 150
    // becomes 540 by 405 pixels, and render() stretches the scene to fill it.
    QImage image((Area.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(image.rect()), Area);
    return image;
}

// The scene as it looked with one ellipse item per agent: the picture the
// layer has to match.
QImage referencePicture(const Circles &circles, qreal diameter, qreal scale)
{
    QGraphicsScene scene(Area);
    for (const AgentLayer::Circle &circle : circles) {
        // An alpha of 0 marks a hidden circle, which the layer does not draw either.
        if (qAlpha(circle.color) == 0)
            continue;
        // The ellipse starts at 0, 0 of its own item and setPos moves it, so x and y mean the same
        // as in the layer. The transparent pen leaves just the filled disc.
        auto *item = scene.addEllipse(0, 0, diameter, diameter, QPen(Qt::transparent),
                                      QBrush(QColor::fromRgba(circle.color)));
        item->setPos(circle.x, circle.y);
    }
    return rendered(scene, scale);
}

// With skipping off the layer draws every circle, even those that later ones cover, which gives
// the picture to measure the short cut against.
QImage layerPicture(const Circles &circles, qreal diameter, qreal scale, bool skipping = true)
{
    QGraphicsScene scene(Area);
    auto *layer = new AgentLayer(Area, diameter);
    layer->setCircles(circles);
    layer->setSkippingCovered(skipping);
    scene.addItem(layer);
    return rendered(scene, scale);
}

// Share of pixels whose channels differ by more than limit of 255.
double differingShare(const QImage &a, const QImage &b, int limit)
{
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // A pixel counts once, however many of its channels differ. Alpha is left out, as the
            // pictures compared here lie on opaque white.
            if (std::abs(qRed(p) - qRed(q)) > limit || std::abs(qGreen(p) - qGreen(q)) > limit ||
                std::abs(qBlue(p) - qBlue(q)) > limit)
                ++differing;
        }
    }
    // Between 0 and 1. The number of pixels is multiplied in 64 bits, so large pictures do not
    // overflow.
    return double(differing) / (qint64(a.width()) * a.height());
}

// Guards the comparisons: two blank pictures would be equal without proving anything.
qint64 nonWhite(const QImage &image)
{
    qint64 count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    }
    return count;
}

// The same seed gives the same circles in every run, so a failure can be repeated. within bounds
// the upper left corners, so callers that want whole circles inside the area shrink it by the
// diameter. Circles are numbered in drawing order.
Circles randomCircles(int count, const QRectF &within, int colours, quint32 seed)
{
    QRandomGenerator random(seed);
    Circles circles;
    for (int i = 0; i < count; ++i) {
        // Spreads the hues evenly round the colour circle: 5 colours give 0, 72, 144, 216 and 288
        // degrees.
        const QColor colour =
            QColor::fromHsv(int(random.bounded(colours)) * 360 / colours % 360, 200, 230);
        // A side of length 0 adds nothing to the corner, so an empty rectangle puts all circles at
        // one point.
        circles.push_back({float(within.left() + random.bounded(within.width())),
                           float(within.top() + random.bounded(within.height())), colour.rgba(),
                           i});
    }
    return circles;
}

AgentLayer::Circle circle(float x, float y, QRgb colour, int number)
{
    return {x, y, colour, number};
}

// The layer alone on a transparent picture, every circle drawn.
QImage transparentPicture(const Circles &circles, qreal diameter, qreal scale)
{
    // Unlike rendered(), this keeps the alpha of what the layer lays down, since no white lies
    // beneath it. The test that lays circles over one another by hand needs that alpha.
    QGraphicsScene scene(Area);
    auto *layer = new AgentLayer(Area, diameter);
    layer->setCircles(circles);
    layer->setSkippingCovered(false);
    scene.addItem(layer);
    QImage image((Area.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(image.rect()), Area);
    return image;
}

// Gathers what a widget is asked to paint.
class PaintedRegion : public QObject
{
public:
    QRegion region;

protected:
    // Returns false so that the widget still gets the event and paints as usual. The regions add
    // up over several paint events.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

// Lets a list of circles be a column of test data.
Q_DECLARE_METATYPE(Circles)

class TestAgentLayer : public QObject
{
    Q_OBJECT

private slots:
    // The rows differ in how large a circle is on the picture, from 2 pixels (diameter 4 at scale
    // 0.5) to 120 (diameter 40 at scale 3), and in how crowded and colourful it gets. The areas
    // are shrunk by the diameter to keep circles whole, except in the last row, where some are cut
    // off at the edges.
    void pictureMatchesEllipseItems_data()
    {
        QTest::addColumn<Circles>("circles");
        QTest::addColumn<qreal>("diameter");
        QTest::addColumn<qreal>("scale");

        QTest::newRow("overlapping, screen size")
            << randomCircles(300, Area.adjusted(0, 0, -10, -10), 7, 1) << 10.0 << 1.0;
        QTest::newRow("odd size, zoomed in")
            << randomCircles(200, Area.adjusted(0, 0, -7, -7), 5, 2) << 6.3 << 2.7;
        QTest::newRow("zoomed out, crowded on a few pixels")
            << randomCircles(5000, QRectF(40, 40, 12, 8), 4, 3) << 4.0 << 0.5;
        QTest::newRow("zoomed out, many colours")
            << randomCircles(3000, Area.adjusted(0, 0, -8, -8), 50, 4) << 8.0 << 0.4;
        QTest::newRow("larger than pictures are made for")
            << randomCircles(20, Area.adjusted(-20, -20, 0, 0), 3, 5) << 40.0 << 3.0;
    }

    // Draws the same circles as ellipse items and through the layer. At most one pixel in a
    // hundred may differ by more than 24 of 255 in a channel.
    void pictureMatchesEllipseItems()
    {
        QFETCH(Circles, circles);
        QFETCH(qreal, diameter);
        QFETCH(qreal, scale);

        const QImage expected = referencePicture(circles, diameter, scale);
        const QImage drawn = layerPicture(circles, diameter, scale);
        // At least half a percent of the reference has to be coloured, which is 150 pixels at
        // scale 1, or the share below would mean little.
        QVERIFY(nonWhite(expected) > expected.width() * expected.height() / 200);
        // A circle lands within a sixteenth of a pixel of the ellipse, so
        // its rim may differ by about that share of a colour step.
        const double share = differingShare(expected, drawn, 24);
        QVERIFY2(share <= 0.01, qPrintable(QString::number(share * 100) + " % differ"));
    }

    // Many circles on few pixels, so that most of them are covered: in the first row 100,000
    // corners fall on 3 by 2 pixels.
    void skippingCoveredCirclesKeepsThePicture_data()
    {
        QTest::addColumn<Circles>("circles");
        QTest::addColumn<qreal>("diameter");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("100,000 on a few pixels")
            << randomCircles(100000, QRectF(60, 60, 6, 4), 5, 6) << 5.0 << 0.5;
        QTest::newRow("all at one point")
            << randomCircles(20000, QRectF(80, 80, 0, 0), 5, 7) << 5.0 << 0.4;
        QTest::newRow("spread zoomed out")
            << randomCircles(30000, Area.adjusted(0, 0, -8, -8), 9, 8) << 8.0 << 0.3;
    }

    // Both pictures come from the layer itself, so the limit is 8 steps, tighter than the 24
    // allowed against ellipse items.
    void skippingCoveredCirclesKeepsThePicture()
    {
        QFETCH(Circles, circles);
        QFETCH(qreal, diameter);
        QFETCH(qreal, scale);
        const QImage every = layerPicture(circles, diameter, scale, false);
        const QImage skipped = layerPicture(circles, diameter, scale, true);
        QVERIFY(nonWhite(every) > 0);
        const double share = differingShare(every, skipped, 8);
        QVERIFY2(share <= 0.01, qPrintable(QString::number(share * 100) + " % differ"));
    }

    // Draws the same pair in both orders, so a layer that always preferred one colour would fail.
    // The middle of an opaque circle is fully covered, so the colour has to match exactly.
    void laterCirclesCoverEarlierOnes()
    {
        const QRgb red = qRgb(255, 0, 0);
        const QRgb blue = qRgb(0, 0, 255);
        const QImage redOnTop =
            layerPicture({circle(50, 50, blue, 0), circle(50, 50, red, 1)}, 10, 1);
        const QImage blueOnTop =
            layerPicture({circle(50, 50, red, 0), circle(50, 50, blue, 1)}, 10, 1);
        QCOMPARE(redOnTop.pixel(55, 55), red);
        QCOMPARE(blueOnTop.pixel(55, 55), blue);
    }

    void circlesLaidTogetherAsOneByOne_data()
    {
        QTest::addColumn<Circles>("circles");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("inside the picture")
            << randomCircles(60, QRectF(20, 20, 60, 40), 7, 21) << 1.0;
        // The corners range from -8 to 208 across and from -8 to 158 down, so circles of diameter
        // 10 are cut by all four sides of the area.
        QTest::newRow("across its sides")
            << randomCircles(80, QRectF(-8, -8, 216, 166), 5, 22) << 1.3;
        // Every second circle, from the first on, gets alpha 0x26, which is 38 of 255. What lies
        // below it shows through, so it must not be treated as covering anything.
        Circles faint = randomCircles(60, QRectF(10, 10, 50, 50), 6, 23);
        for (std::size_t i = 0; i < faint.size(); i += 2)
            faint[i].color = (faint[i].color & 0xffffff) | 0x26000000;
        QTest::newRow("faint and solid") << faint << 2.3;
    }

    void circlesLaidTogetherAsOneByOne()
    {
        // Laying every circle over the ones before it, one picture at a time.
        QFETCH(Circles, circles);
        QFETCH(qreal, scale);
        QImage expected((Area.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        for (const AgentLayer::Circle &one : circles) {
            // Each circle is drawn alone on a picture of full size, so its position and rim are
            // the layer's own and only the way circles are combined is being tested.
            const QImage alone = transparentPicture({one}, 10, scale);
            for (int y = 0; y < expected.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(expected.scanLine(y));
                const auto *top = reinterpret_cast<const QRgb *>(alone.constScanLine(y));
                for (int x = 0; x < expected.width(); ++x) {
                    QRgb laid = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        // The pictures are premultiplied, so one formula serves alpha and colours
                        // alike: the top channel plus what the top lets through from below. With a
                        // top alpha of 38, a channel of 200 below contributes 200 * 217 / 255,
                        // rounded to 170.
                        const double below = (line[x] >> shift) & 0xff;
                        const uint channel =
                            ((top[x] >> shift) & 0xff) +
                            uint(std::lround(below * (255 - qAlpha(top[x])) / 255));
                        // Rounding could push the sum past 255, and the extra bit would run into
                        // the next channel.
                        laid |= std::min(channel, 255u) << shift;
                    }
                    line[x] = laid;
                }
            }
        }
        const QImage drawn = transparentPicture(circles, 10, scale);
        QVERIFY(nonWhite(drawn) > 0);
        // Laying under rounds apart from laying over by a step or two.
        const int difference = largestDifference(expected, drawn);
        QVERIFY2(difference <= 4, qPrintable(QString::number(difference)));
    }

    void newCirclesReplaceTheKeptPicture()
    {
        // The same scene on the same picture twice: the second time shows
        // the new circles, not the picture kept from the first.
        const QRgb red = qRgb(255, 0, 0);
        const QRgb blue = qRgb(0, 0, 255);
        QGraphicsScene scene(Area);
        auto *layer = new AgentLayer(Area, 10);
        scene.addItem(layer);
        layer->setCircles({circle(50, 50, red, 0)});
        // This first rendering is needed: it gives the layer a picture to keep, which the second
        // must not show again.
        QCOMPARE(rendered(scene, 1).pixel(55, 55), red);
        layer->setCircles({circle(100, 100, blue, 0)});
        const QImage second = rendered(scene, 1);
        // The old place has to be white again, not just the new one blue.
        QCOMPARE(second.pixel(55, 55), qRgb(255, 255, 255));
        QCOMPARE(second.pixel(105, 105), blue);
    }

    // A vector device can be enlarged at will, so the layer has to hand it shapes instead of the
    // bitmaps it uses on screen. The third circle has alpha 0 and must leave no trace, hence two
    // circles in the text.
    void vectorDevicesGetEllipses()
    {
        QGraphicsScene scene(Area);
        auto *layer = new AgentLayer(Area, 10);
        layer->setCircles({circle(10, 10, qRgb(255, 0, 0), 0), circle(50, 20, qRgb(0, 0, 255), 1),
                           circle(90, 30, qRgba(0, 0, 0, 0), 2)});
        scene.addItem(layer);
        QBuffer svg;
        QSvgGenerator generator;
        generator.setOutputDevice(&svg);
        generator.setSize(Area.size().toSize());
        generator.setViewBox(Area);
        QPainter painter(&generator);
        scene.render(&painter, Area, Area);
        // The generator completes its document when the painter ends, so the buffer is read only
        // after this.
        painter.end();

        const QByteArray text = svg.data();
        // Circles of equal axes are written as SVG circles.
        QCOMPARE(text.count("<circle"), 2);
        // The circle at 10, 10 with diameter 10 has its centre at 15, 15 and radius 5.
        QVERIFY(text.contains("<circle cx=\"15\" cy=\"15\" r=\"5\"/>"));
        // An image element would mean that the circles were written as pixels.
        QVERIFY(!text.contains("<image"));
    }

    void spriteCacheStaysBounded()
    {
        // Thousands of colours at every sub-pixel offset.
        QGraphicsScene scene(Area);
        auto *layer = new AgentLayer(Area, 10);
        Circles circles;
        QRandomGenerator random(9);
        // The two remainders give 200 * 200 = 40,000 colours, which repeat from i = 40,000 on, at
        // random places.
        for (int i = 0; i < 100000; ++i)
            circles.push_back(circle(float(random.bounded(190.0)), float(random.bounded(140.0)),
                                     qRgb(i % 200, i / 200 % 200, 7), i));
        layer->setCircles(circles);
        scene.addItem(layer);
        QImage image(Area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        scene.render(&painter, QRectF(image.rect()), Area);
        painter.end();

        // Pictures of 12 by 12 pixels within 32 MB.
        QVERIFY(layer->cachedSprites() > 0);
        // 32 MB divided by 12 * 12 * 4 = 576 bytes allows 58,254 pictures, fewer than the 100,000
        // circles drawn.
        QVERIFY(layer->cachedSprites() <= (32u << 20) / (12 * 12 * 4));
    }

    void agentAt_data()
    {
        QTest::addColumn<Circles>("circles");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("expected");

        const QRgb red = qRgb(255, 0, 0);
        const QRgb hidden = qRgba(0, 0, 0, 0);
        // With diameter 10 the centres are 15, 15 and 20, 15. The numbers 4 and 7 differ from the
        // positions 0 and 1 in the list, so returning the position instead of the number would
        // show.
        const Circles pair{circle(10, 10, red, 4), circle(15, 10, red, 7)};
        // The point is 3 from the first centre and 2 from the second, so it lies in both circles,
        // and the one drawn later wins.
        QTest::newRow("the later of two overlapping") << pair << QPointF(18, 15) << 7;
        QTest::newRow("only the earlier reaches") << pair << QPointF(11, 15) << 4;
        // The point is 4.5 from the centre in both directions, about 6.4 in all and so beyond the
        // radius of 5.
        QTest::newRow("inside the square, outside the circle") << pair << QPointF(10.5, 10.5) << -1;
        QTest::newRow("nothing there") << pair << QPointF(100, 100) << -1;
        QTest::newRow("a hidden one on top lets the one below be found")
            << Circles{circle(10, 10, red, 1), circle(10, 10, hidden, 2)} << QPointF(15, 15) << 1;
        QTest::newRow("only hidden ones")
            << Circles{circle(10, 10, hidden, 1)} << QPointF(15, 15) << -1;
        QTest::newRow("no circles") << Circles{} << QPointF(15, 15) << -1;
        Circles stacked;
        for (int i = 0; i < 100000; ++i)
            stacked.push_back(circle(50, 50, red, i));
        QTest::newRow("100,000 at one point") << stacked << QPointF(55, 55) << 99999;
        // The distant circle makes the extent of all circles enormous. The search still has to
        // find the near one, whose centre is exactly the point asked for, although it lies outside
        // the area.
        QTest::newRow("outside the area, far")
            << Circles{circle(1e12f, 1e12f, red, 3), circle(-30, -30, red, 5)} << QPointF(-25, -25)
            << 5;
        QTest::newRow("a point that is not a number")
            << pair << QPointF(std::numeric_limits<qreal>::quiet_NaN(), 15) << -1;
        // The point is 4 to the right of the centre at 100, 100 and so within the radius of 5,
        // while the second circle lies far away.
        QTest::newRow("across a cell border")
            << Circles{circle(95, 95, red, 0), circle(400, 400, red, 1)} << QPointF(104, 100) << 0;
    }

    // The layer needs no scene here, since scene and item coordinates are the same for an item
    // that was never moved.
    void agentAt()
    {
        QFETCH(Circles, circles);
        QFETCH(QPointF, point);
        QFETCH(int, expected);

        AgentLayer layer(Area, 10);
        layer.setCircles(circles);
        QCOMPARE(layer.agentAt(point), expected);
        // The scene finds the layer exactly where an agent is.
        QCOMPARE(layer.contains(point), expected >= 0);
    }

    void hitsFollowNewCircles()
    {
        AgentLayer layer(Area, 10);
        layer.setCircles({circle(10, 10, qRgb(1, 2, 3), 0)});
        // Asking once before the change makes sure that anything the layer prepared for searching
        // the old circles has been built, and so has to be replaced.
        QCOMPARE(layer.agentAt(QPointF(15, 15)), 0);
        layer.setCircles({circle(100, 100, qRgb(1, 2, 3), 0)});
        QCOMPARE(layer.agentAt(QPointF(15, 15)), -1);
        QCOMPARE(layer.agentAt(QPointF(105, 105)), 0);
    }

    // Moves a circle from y 170, below the area's lower edge at 150, up to y 20, and checks that
    // the place it left is painted again.
    void circlesBesideTheAreaAreRepainted()
    {
        // The view shows more than the area: a circle below it must be
        // painted over when it goes.
        QGraphicsScene scene(Area);
        auto *layer = new AgentLayer(Area, 10);
        layer->setCircles({circle(50, 170, qRgb(255, 0, 0), 0)});
        scene.addItem(layer);
        QGraphicsView view(&scene);
        view.setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
        view.resize(400, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QRect below = view.mapFromScene(QRectF(50, 170, 10, 10)).boundingRect();
        // Only what lies inside the viewport can be painted, so the check at the end needs the old
        // place to be visible.
        QVERIFY(view.viewport()->rect().contains(below));
        PaintedRegion painted;
        // Installed after the window is exposed, so the first painting of the whole view does not
        // normally count as the repaint under test.
        view.viewport()->installEventFilter(&painted);
        layer->setCircles({circle(50, 20, qRgb(255, 0, 0), 0)});
        // Repainting is only scheduled by setCircles and happens in the event loop, so the check
        // is repeated until it holds or time runs out.
        QTRY_VERIFY(painted.region.contains(below));
    }

    void circlesLandWhereTheSceneIsInAWindow()
    {
        // The view lies inside a window, away from its corner.
        QWidget window;
        window.resize(400, 400);
        QGraphicsScene scene(Area);
        auto *layer = new AgentLayer(Area, 10);
        layer->setCircles(
            {circle(20, 20, qRgb(255, 0, 0), 0), circle(180, 130, qRgb(0, 0, 255), 1)});
        scene.addItem(layer);
        auto *view = new QGraphicsView(&scene, &window);
        // The offset of 60, 90 is the point of the test: a layer that ignored where the view lies
        // in the window would paint its circles that far from their place.
        view->setGeometry(60, 90, 300, 250);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shot = window.grab().toImage();
        // Maps a circle's centre from the scene to the viewport and on to the window, whose
        // coordinates the grabbed picture uses.
        const QPoint red = view->viewport()->mapTo(&window, view->mapFromScene(QPointF(25, 25)));
        const QPoint blue = view->viewport()->mapTo(&window, view->mapFromScene(QPointF(185, 135)));
        QCOMPARE(QColor(shot.pixel(red)), QColor(255, 0, 0));
        QCOMPARE(QColor(shot.pixel(blue)), QColor(0, 0, 255));
    }

    // On the picture the circles measure 0.001, 50 and about 867 pixels, as 1.25 to the power of
    // 20 is about 86.7. Only the first is below the half pixel that the last check takes as the
    // limit of what can be seen, so only that picture has to stay white.
    void extremeSizesAndZoomPaintQuickly_data()
    {
        QTest::addColumn<qreal>("diameter");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("size 0.001") << 0.001 << 1.0;
        QTest::newRow("size 500, zoomed out to a tenth") << 500.0 << 0.1;
        // Twenty zoom levels in from fitting the area.
        QTest::newRow("zoomed in 20 levels") << 10.0 << std::pow(1.25, 20);
    }

    void extremeSizesAndZoomPaintQuickly()
    {
        QFETCH(qreal, diameter);
        QFETCH(qreal, scale);
        QGraphicsScene scene(Area);
        auto *layer = new AgentLayer(Area, diameter);
        layer->setCircles(randomCircles(100000, Area, 7, 11));
        scene.addItem(layer);
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QElapsedTimer clock;
        clock.start();
        // The part of the scene a 400 by 300 view shows at that scale.
        scene.render(&painter, QRectF(image.rect()),
                     QRectF(Area.center(), QSizeF(400, 300) / scale));
        painter.end();
        // A generous limit for 100,000 circles: it is there to catch work that grows out of hand
        // with size or zoom, not to measure speed.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // Something is on the picture unless the circles are too small to see.
        QCOMPARE(nonWhite(image) > 0, diameter * scale >= 0.5);
    }
};

QTEST_MAIN(TestAgentLayer)
#include "test_agentlayer.moc"
