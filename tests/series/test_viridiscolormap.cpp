/*
 * Checks the colour scale that ViridisColorMap::at computes, both from a fraction and from a value
 * within a range. Two data tables feed the known colours and the range mapping, and a plain loop
 * checks the brightness along the scale. The range test compares with the fraction form of the
 * same function, so it relies on the known colours test for the colours themselves.
 */
#include "test_viridiscolormap.h"
#include "testclasses.h"

#include "viridiscolormap.h"

#include <QColor>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

void TestViridisColorMap::knownColours_data()
{
    // The published scale's colours at its ends, middle and quarters.
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("low end") << 0.0 << QColor(0x44, 0x01, 0x54);
    QTest::newRow("quarter") << 0.25 << QColor(0x3b, 0x52, 0x8b);
    QTest::newRow("middle") << 0.5 << QColor(0x21, 0x91, 0x8c);
    QTest::newRow("three quarters") << 0.75 << QColor(0x5e, 0xc9, 0x62);
    QTest::newRow("high end") << 1.0 << QColor(0xfd, 0xe7, 0x25);
    QTest::newRow("below clamps to low end") << -3.0 << QColor(0x44, 0x01, 0x54);
    QTest::newRow("above clamps to high end") << 7.0 << QColor(0xfd, 0xe7, 0x25);
}

void TestViridisColorMap::knownColours()
{
    QFETCH(double, fraction);
    QFETCH(QColor, expected);
    const QColor actual = QColor::fromRgba(ViridisColorMap::at(fraction));
    QCOMPARE(actual.alpha(), 255);
    // Each channel may differ by up to 6 of 255, so close approximations of the scale pass too.
    QVERIFY2(std::abs(actual.red() - expected.red()) <= 6 &&
                 std::abs(actual.green() - expected.green()) <= 6 &&
                 std::abs(actual.blue() - expected.blue()) <= 6,
             qPrintable(actual.name() + QStringLiteral(" instead of ") + expected.name()));
}

void TestViridisColorMap::lightnessRisesAlongTheScale()
{
    // Perceptual: a higher value never looks darker.
    int previous = -1;
    for (int step = 0; step <= 16; ++step) {
        // Starting at -1 lets a gray of 0 pass at step 0; after that each step must be strictly
        // brighter, so equal grays fail.
        const int gray = qGray(ViridisColorMap::at(step / 16.0));
        QVERIFY2(gray > previous, qPrintable(QString::number(step)));
        previous = gray;
    }
}

void TestViridisColorMap::range_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("fraction");
    QTest::newRow("middle of the range") << 5.0 << 0.0 << 10.0 << 0.5;
    QTest::newRow("shifted range") << 3.0 << 2.0 << 6.0 << 0.25;
    // Here (value - low) / (high - low) would be 0 / 0; the low end is expected instead.
    QTest::newRow("range without width") << 3.0 << 3.0 << 3.0 << 0.0;
    QTest::newRow("above the range") << 12.0 << 0.0 << 10.0 << 1.0;
    QTest::newRow("not a number") << NaN << 0.0 << 1.0 << NaN;
}

void TestViridisColorMap::range()
{
    QFETCH(double, value);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, fraction);
    // Colours are compared as packed integers, so the NaN row can match although NaN differs from
    // itself.
    QCOMPARE(ViridisColorMap::at(value, low, high), ViridisColorMap::at(fraction));
    if (std::isnan(fraction))
        QCOMPARE(qAlpha(ViridisColorMap::at(value, low, high)), 0);
}

ORVELLE_TEST_CLASS(TestViridisColorMap)
