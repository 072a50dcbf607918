/*
 * Compares the colours AgentColors gives with the same rule worked out afresh by expectedColor(),
 * and expects equal values down to the last bit. Bases are set first and colours asked for
 * afterwards; requests are repeated because later answers come from tables filled by earlier ones.
 * The other tests check that new bases replace the earlier colours and that the number of tables
 * stays limited however many emotions are met.
 */
#include "agentcolors.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The colour rule worked out directly, the way each circle was coloured
// before colours were kept.
QRgb expectedColor(const std::vector<QColor> &bases, std::uint16_t emotion, float intensity,
                   bool dimmed)
{
    // An emotion beyond the bases stays black at strength 0: weight 0.3 lifts the lightness to 0 +
    // 0.7 * 0.5 = 0.35, a dark grey.
    QColor base(Qt::black);
    double strength = 0;
    if (emotion < bases.size()) {
        strength = std::isnan(intensity) ? 0 : double(intensity);
        base = bases[emotion];
    }
    const double weight = 0.7 * strength + 0.3;
    // Strength 1 keeps the lightness of the base, strength 0 adds 0.35. Intensities outside 0 to 1
    // are let through and caught by the clamp: 7 gives weight 5.2 and a shift of -2.1, so black;
    // -3 gives weight -1.8 and a shift of +1.4, so white.
    const double lightness = std::clamp(base.lightnessF() + (1 - weight) * 0.5, 0.0, 1.0);
    return QColor::fromHslF(base.hslHueF(), base.saturationF(), float(lightness),
                            dimmed ? 0.15f : 1.0f)
        .rgba();
}

} // namespace

class TestAgentColors : public QObject
{
    Q_OBJECT

private slots:
    void colorsFollowTheRule_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::newRow("red") << QColor(Qt::red);
        QTest::newRow("dark blue") << QColor(10, 20, 90);
        QTest::newRow("pale") << QColor(240, 230, 200);
        QTest::newRow("grey") << QColor(128, 128, 128);
        QTest::newRow("from hsl") << QColor::fromHslF(0.123f, 0.77f, 0.41f);
    }

    void colorsFollowTheRule()
    {
        QFETCH(QColor, base);
        // The tested base has index 1, so emotion 2 is the first past the end and 0xffff the
        // largest the type can hold.
        const std::vector<QColor> bases{QColor(Qt::green), base};
        AgentColors colors;
        colors.setBases(bases);
        std::vector<float> intensities{0.0f,
                                       1.0f,
                                       0.5f,
                                       -3.0f,
                                       7.0f,
                                       std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::denorm_min()};
        QRandomGenerator random(5);
        for (int i = 0; i < 200000; ++i)
            intensities.push_back(float(random.bounded(1.0)));
        // Twice: the second time every colour comes from the table.
        for (int pass = 0; pass < 2; ++pass) {
            for (float intensity : intensities) {
                for (std::uint16_t emotion :
                     {std::uint16_t(1), std::uint16_t(2), std::uint16_t(0xffff)}) {
                    for (bool dimmed : {false, true}) {
                        const QRgb expected = expectedColor(bases, emotion, intensity, dimmed);
                        const QRgb got = colors.color(emotion, intensity, dimmed);
                        // About 2.4 million colours are compared, so the message is put together
                        // only for one that differs.
                        if (got != expected)
                            QFAIL(qPrintable(QStringLiteral("%1 at %2: %3, expected %4")
                                                 .arg(emotion)
                                                 .arg(double(intensity), 0, 'g', 9)
                                                 .arg(got, 8, 16)
                                                 .arg(expected, 8, 16)));
                    }
                }
            }
        }
    }

    void newBasesReplaceTheColors()
    {
        AgentColors colors;
        colors.setBases({QColor(Qt::red)});
        const QRgb red = colors.color(0, 1.0f, false);
        colors.setBases({QColor(Qt::blue)});
        // At intensity 1 the colour is the base itself, so a red kept from the first bases would
        // show here.
        QCOMPARE(colors.color(0, 1.0f, false), expectedColor({QColor(Qt::blue)}, 0, 1.0f, false));
        QVERIFY(colors.color(0, 1.0f, false) != red);
    }

    void manyEmotionsKeepMemoryBounded()
    {
        // A thousand emotions of distinct colours, each met dimmed and not.
        std::vector<QColor> bases;
        // The hue repeats for two or three neighbours, as i * 360 / 1000 drops the fraction; the
        // changing value keeps those apart.
        for (int i = 0; i < 1000; ++i)
            bases.push_back(QColor::fromHsv(i * 360 / 1000, 200, 100 + i % 150));
        AgentColors colors;
        colors.setBases(bases);
        for (std::uint16_t emotion = 0; emotion < 1000; ++emotion) {
            for (bool dimmed : {false, true}) {
                QCOMPARE(colors.color(emotion, 0.25f, dimmed),
                         expectedColor(bases, emotion, 0.25f, dimmed));
            }
        }
        // 2000 combinations were asked for. A count above 0 shows that the limit is not met simply
        // by keeping no tables.
        QVERIFY(colors.tableCount() > 0);
        QVERIFY(colors.tableCount() <= 32);
    }
};

QTEST_MAIN(TestAgentColors)
#include "test_agentcolors.moc"
