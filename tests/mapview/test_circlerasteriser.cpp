/*
 * Lays circles into pictures with CircleRasteriser and checks the pixels against an ellipse drawn
 * by QPainter, expected colours, a copy taken before, or a second laying of the same circles. Two
 * rules of order carry the tests: within one call a later circle lies over an earlier one, and a
 * call puts its circles under what the picture already shows. Each test builds its own pictures
 * and rasterisers, so none needs another to have run first.
 */
#include "circlerasteriser.h"
#include "pixeldifference.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Circles = std::vector<CircleRasteriser::Circle>;

QImage transparent(const QSize &size)
{
    // A new QImage holds undefined pixels, so the fill is what makes it a usable blank.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The fixed seed makes a failing crowd repeatable. Hues run in steps of 51 from 0 to 306, and
// about half the circles get alpha 160, so that both covering and blending come into play. The
// last value is the circle's index in the whole list.
Circles crowd(int count, const QSizeF &within, quint32 seed)
{
    QRandomGenerator random(seed);
    Circles circles;
    for (int i = 0; i < count; ++i) {
        const QColor colour =
            QColor::fromHsv(int(random.bounded(7)) * 51, 200, 230, random.bounded(2) ? 255 : 160);
        circles.push_back({float(random.bounded(within.width())),
                           float(random.bounded(within.height())), colour.rgba(), i});
    }
    return circles;
}

} // namespace

// The rasteriser alone, on pictures: what it lays, where, and under what.
class TestCircleRasteriser : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in this order. A slot ending in _data fills the table for its
    // namesake, which then runs once per row.
    void oneCircleIsTheEllipse_data();
    void oneCircleIsTheEllipse();
    void laterCirclesCoverEarlierOnes();
    void laidUnderWhatThePictureShows();
    void aPictureOfPartOfTheDevice();
    void laidTogetherAsLaidInTurn();
    void picturesItCannotLayIntoStayAsTheyAre_data();
    void picturesItCannotLayIntoStayAsTheyAre();
};

void TestCircleRasteriser::oneCircleIsTheEllipse_data()
{
    QTest::addColumn<qreal>("diameter");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QPointF>("corner");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("small, whole pixels") << 3.0 << 1.0 << QPointF(4, 5) << qRgb(200, 30, 60);
    QTest::newRow("eighths of a pixel") << 7.5 << 1.0 << QPointF(3.125, 6.625) << qRgb(20, 90, 220);
    QTest::newRow("scaled") << 6.0 << 2.5 << QPointF(2.25, 1.75) << qRgb(250, 250, 10);
    // 48 × 2 gives 96 pixels, reaching from 2 to 98 and so still inside the test's picture of 110.
    QTest::newRow("largest") << 48.0 << 2.0 << QPointF(1, 1) << qRgb(0, 0, 0);
    QTest::newRow("half transparent")
        << 12.0 << 1.0 << QPointF(2.5, 2.5) << qRgba(120, 40, 200, 128);
}

void TestCircleRasteriser::oneCircleIsTheEllipse()
{
    QFETCH(qreal, diameter);
    QFETCH(qreal, scale);
    QFETCH(QPointF, corner);
    QFETCH(QRgb, colour);
    const QSize size(110, 110);
    QImage laid = transparent(size);
    CircleRasteriser rasteriser;
    rasteriser.lay(laid, QPoint(0, 0), {{float(corner.x()), float(corner.y()), colour, 0}},
                   diameter, scale, QPointF(0, 0));

    QImage drawn = transparent(size);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(colour));
    // Corner and diameter are both in units before scaling: in the "scaled" row the ellipse starts
    // at (5.625, 4.375) and is 15 wide.
    painter.drawEllipse(QRectF(corner * scale, QSizeF(diameter, diameter) * scale));
    painter.end();
    // Within a step of rounding, pixel by pixel.
    QVERIFY2(largestDifference(laid, drawn) <= 2,
             qPrintable(QString::number(largestDifference(laid, drawn))));
}

void TestCircleRasteriser::laterCirclesCoverEarlierOnes()
{
    QImage laid = transparent(QSize(40, 40));
    CircleRasteriser rasteriser;
    rasteriser.lay(laid, QPoint(0, 0),
                   {{5, 5, qRgb(255, 0, 0), 0}, {10, 10, qRgb(0, 0, 255), 1}, {30, 30, 0, 2}}, 20,
                   1, QPointF(0, 0));
    // The later circle on top where they overlap; the first where only it
    // lies; the transparent one is not drawn.
    QCOMPARE(laid.pixel(18, 18), qRgb(0, 0, 255));
    // The first circle has its centre at (15, 15), the second at (20, 20), both with radius 10.
    // This pixel is about 5 from the first centre and about 12 from the second.
    QCOMPARE(laid.pixel(10, 12), qRgb(255, 0, 0));
    // Well within the third circle, centred on (40, 40), so only its zero alpha keeps the pixel
    // blank.
    QCOMPARE(qAlpha(laid.pixel(38, 38)), 0);
}

void TestCircleRasteriser::laidUnderWhatThePictureShows()
{
    const QSize size(40, 30);
    const Circles circles{{5, 5, qRgb(255, 0, 0), 0}};
    QImage alone = transparent(size);
    CircleRasteriser().lay(alone, QPoint(0, 0), circles, 20, 1, QPointF(0, 0));

    // An opaque left half, a half-transparent strip across the middle.
    QImage laid = transparent(size);
    QPainter painter(&laid);
    painter.fillRect(QRect(0, 0, 15, 30), Qt::white);
    painter.fillRect(QRect(15, 14, 25, 2), QColor(0, 0, 0, 128));
    painter.end();
    const QImage before = laid;
    CircleRasteriser().lay(laid, QPoint(0, 0), circles, 20, 1, QPointF(0, 0));

    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb above = before.pixel(x, y);
            // Opaque pixels must keep their colour and blank ones must look as if nothing else
            // were there. Pixels of the strip match neither case and are left to the check below.
            if (x < 15)
                QCOMPARE(laid.pixel(x, y), above);
            else if (qAlpha(above) == 0)
                QCOMPARE(laid.pixel(x, y), alone.pixel(x, y));
        }
    }
    // Through the strip the circle shows, darkened.
    const QRgb through = laid.pixel(20, 15);
    // Black at alpha 128 lets 127 of 255 through, so the red should be near 127, and 128 + 127
    // fills the alpha up to 255.
    QVERIFY(qRed(through) > 100 && qRed(through) < 160);
    QCOMPARE(qAlpha(through), 255);
}

void TestCircleRasteriser::aPictureOfPartOfTheDevice()
{
    const Circles circles = crowd(300, QSizeF(60, 40), 3);
    const qreal scale = 1.75;
    const QPointF offset(7.5, -3.25);
    QImage whole = transparent(QSize(140, 90));
    CircleRasteriser().lay(whole, QPoint(0, 0), circles, 5, scale, offset);
    // The part from (37, 21) on, laid on its own, is that part of the whole.
    const QRect part(37, 21, 61, 43);
    QImage laid = transparent(part.size());
    // The second argument is the device position of the picture's top left pixel; circles, scale
    // and offset stay those of the whole device.
    CircleRasteriser().lay(laid, part.topLeft(), circles, 5, scale, offset);
    QCOMPARE(largestDifference(laid, whole.copy(part)), 0);
    // Two blank pictures would be equal as well, so the part must also contain something.
    QVERIFY(largestDifference(laid, transparent(part.size())) > 0);
}

void TestCircleRasteriser::laidTogetherAsLaidInTurn()
{
    // Enough circles for both cores at once; each half alone takes one.
    const Circles circles = crowd(7000, QSizeF(200, 150), 11);
    const QSize size(400, 300);
    CircleRasteriser rasteriser;
    rasteriser.setSkippingCovered(false);
    QImage together = transparent(size);
    rasteriser.lay(together, QPoint(0, 0), circles, 4, 2, QPointF(0, 0));

    // The later half first, then the earlier one under it.
    QImage inTurn = transparent(size);
    CircleRasteriser one;
    one.setSkippingCovered(false);
    // The halves are indexes 3500 to 6999 and 0 to 3499. Both rasterisers have the same skipping
    // setting, and the match must be exact, with no allowance for rounding.
    one.lay(inTurn, QPoint(0, 0), {circles.begin() + 3500, circles.end()}, 4, 2, QPointF(0, 0));
    one.lay(inTurn, QPoint(0, 0), {circles.begin(), circles.begin() + 3500}, 4, 2, QPointF(0, 0));
    QCOMPARE(largestDifference(together, inTurn), 0);
}

void TestCircleRasteriser::picturesItCannotLayIntoStayAsTheyAre_data()
{
    // The format is carried as an int and cast back in the test. The scale there is 1, so the
    // diameter is already in pixels.
    QTest::addColumn<int>("format");
    QTest::addColumn<qreal>("diameter");
    QTest::newRow("no alpha") << int(QImage::Format_RGB32) << 10.0;
    QTest::newRow("too large") << int(QImage::Format_ARGB32_Premultiplied)
                               << CircleRasteriser::largestDiameter + 1;
    QTest::newRow("no size") << int(QImage::Format_ARGB32_Premultiplied) << 0.0;
}

void TestCircleRasteriser::picturesItCannotLayIntoStayAsTheyAre()
{
    QFETCH(int, format);
    QFETCH(qreal, diameter);
    QImage picture(QSize(120, 120), QImage::Format(format));
    picture.fill(Qt::gray);
    const QImage before = picture;
    CircleRasteriser().lay(picture, QPoint(0, 0), {{2, 2, qRgb(255, 0, 0), 0}}, diameter, 1,
                           QPointF(0, 0));
    QCOMPARE(picture, before);
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestCircleRasteriser)
#include "test_circlerasteriser.moc"
