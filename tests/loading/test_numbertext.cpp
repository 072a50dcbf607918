#include "numbertext.h"
#include "testclasses.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// Same double, bit for bit, so that -0 and 0 or two NaNs are told apart.
bool sameBits(double a, double b)
{
    // Any two NaNs match, whatever their sign or payload, because a bitwise comparison alone could
    // tell them apart.
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

class NumberTextTests : public QObject
{
    Q_OBJECT

private slots:
    void readsLikeQt_data()
    {
        QTest::addColumn<QString>("text");
        // Besides malformed texts, the rows sit on both sides of limits: 15 and 16 digits,
        // overflow and underflow, subnormals, and lengths of 63, 64 and 65 characters.
        // 9007199254740993 is 2^53 + 1, which no double holds, so it needs correct rounding.
        const char *texts[] = {"0",
                               "12",
                               "-3",
                               "0.25",
                               "2.5",
                               "1e+07",
                               "1E7",
                               "3e-5",
                               "-0",
                               "007",
                               "1.",
                               ".5",
                               "-.5",
                               "+1",
                               " 1",
                               "1 ",
                               "1e",
                               "e1",
                               "-",
                               "",
                               ".",
                               "1.2.3",
                               "1e400",
                               "-1e400",
                               "1e-400",
                               "1e-310",
                               "4.9e-324",
                               "nan",
                               "NaN",
                               "inf",
                               "-inf",
                               "Infinity",
                               "0x10",
                               "1,5",
                               "1_000",
                               "12abc",
                               "٣",
                               "-0.0",
                               "0.000",
                               "123456789012345",
                               "-999999999999999",
                               "1234567890123456",
                               "9007199254740993",
                               "0.000000000000001",
                               "0.0000000000000001",
                               "12345678.9012345",
                               "1.7976931348623157",
                               "1..5",
                               "1.-5",
                               "--1",
                               "99999999999999999999999",
                               "0.1000000000000000055511151231257827021181583404541015625",
                               "123456789012345678901234567890123456789012345678901234567890123",
                               "1234567890123456789012345678901234567890123456789012345678901234",
                               "12345678901234567890123456789012345678901234567890123456789012345"};
        // An empty text would give a row without a name, hence "empty".
        for (const char *text : texts)
            QTest::newRow(text[0] ? text : "empty") << QString::fromUtf8(text);
    }

    void readsLikeQt()
    {
        QFETCH(QString, text);
        // Qt returns 0 for text it cannot read, so a refused text must come back as positive zero,
        // not as -0 or NaN.
        const double expected = text.toDouble();
        const double actual = NumberText::toDouble(text);
        // 17 significant digits are enough to print two neighbouring doubles differently.
        QVERIFY2(sameBits(actual, expected), qPrintable(QString::number(actual, 'g', 17) + " != " +
                                                        QString::number(expected, 'g', 17)));
        const double fromUtf8 = NumberText::utf8ToDouble(text.toUtf8());
        QVERIFY2(sameBits(fromUtf8, expected),
                 qPrintable(QString::number(fromUtf8, 'g', 17) +
                            " != " + QString::number(expected, 'g', 17)));
    }

    // Random decimals of the shapes generators write, compared with Qt.
    void randomDecimalsReadLikeQt()
    {
        // The fixed seed repeats the same numbers on each run, so a failing text can be
        // reproduced.
        QRandomGenerator random(2026);
        for (int i = 0; i < 20000; ++i) {
            // bounded() excludes its upper end: exponents run from -12 to 12, and values stay
            // within 5e11 of zero.
            const double value =
                (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-12, 13));
            const char format = "gef"[random.bounded(3)];
            // Precision runs from 0 to 17.
            const QString text = QString::number(value, format, random.bounded(0, 18));
            QVERIFY2(sameBits(NumberText::toDouble(text), text.toDouble()), qPrintable(text));
            QVERIFY2(sameBits(NumberText::utf8ToDouble(text.toUtf8()), text.toDouble()),
                     qPrintable(text));
        }
    }
};

} // namespace

ORVELLE_TEST_CLASS(NumberTextTests)

#include "test_numbertext.moc"
