/*
 * Checks the plotted lines that describe a recording's population frame by frame: the share of
 * agents whose strongest emotion is a given one, among all or within a group, and a group's
 * average of each emotion. A row of seriesPerFrame_data() names the kind of series, a group and
 * the expected names and values; seriesPerFrame() picks the function to call and compares names,
 * colours, times and values. A break in a line is NaN.
 */
#include "test_populationseries.h"

#include "groupexpression.h"
#include "testclasses.h"
#include "mappingrawdata.h"
#include "populationseries.h"
#include "seriesmodel.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// A point without a value.
constexpr double absent = std::numeric_limits<double>::quiet_NaN();

// Emotions in order of first appearance: fear, hope, calm. In frame 1, b's
// hope is not a number and, listed first, still its strongest; a's tie goes
// to fear, the earlier. Frame 2 is empty.
std::unique_ptr<MappingRawData> fourFrames()
{
    return seriesModel({QStringLiteral("0: a@1,1 fear=0.9 hope=0.5 | b@2,2 hope=0.5 | c@3,3"),
                        QStringLiteral("1: a@1,1 fear=0.2 hope=0.2 | b@6,2 hope=nan calm=0.4 | "
                                       "c@8,3 fear=0.6"),
                        QStringLiteral("2:"), QStringLiteral("3: d@9,9 calm=1")});
}

// Says which PopulationSeries function a row calls; rows carry it as an int and the test casts it
// back.
enum class Kind
{
    Shares,
    GroupShares,
    GroupAverage
};

} // namespace

void TestPopulationSeries::seriesPerFrame_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<QStringList>("names");
    // One list per series, one value per frame.
    QTest::addColumn<QList<QList<double>>>("values");

    const double third = 1.0 / 3;
    const QStringList shareNames{"fear", "hope", "calm", "none"};
    // Frame 0 has a with fear, b with hope and c with no emotion, a third each. In frame 1, a and
    // c give fear 2 / 3 and b gives hope 1 / 3.
    QTest::newRow("shares: add up to 1, all 0 without agents")
        << int(Kind::Shares) << QString() << QString() << shareNames
        << QList<QList<double>>{
               {third, 2 * third, 0, 0}, {third, third, 0, 0}, {0, 0, 0, 1}, {third, 0, 0, 0}};
    // Frame 3 holds d alone, at x = 9, so this group is empty there as in frame 2. A share of
    // nobody is a break, unlike the 0 given for the whole population.
    QTest::newRow("group shares: breaks where the group is empty")
        << int(Kind::GroupShares) << "x < 5" << QString() << shareNames
        << QList<QList<double>>{{third, 1, absent, absent},
                                {third, 0, absent, absent},
                                {0, 0, absent, absent},
                                {third, 0, absent, absent}};
    QTest::newRow("group shares: strongest even when not a number")
        << int(Kind::GroupShares) << "strongest = hope" << QString() << shareNames
        << QList<QList<double>>{{0, 0, absent, absent},
                                {1, 1, absent, absent},
                                {0, 0, absent, absent},
                                {0, 0, absent, absent}};
    QTest::newRow("group shares: an emotion the recording lacks matches nobody")
        << int(Kind::GroupShares) << "anger > 0" << QString() << shareNames
        << QList<QList<double>>(4, QList<double>(4, absent));
    // There is no series for none, as agents without emotions have nothing to average. An agent
    // lacking an emotion does not pull its mean down: fear in frame 0 is a's 0.9, not 0.9 / 3.
    QTest::newRow("group average: the members' means, a break where none has it")
        << int(Kind::GroupAverage) << "x < 5" << QString() << QStringList{"fear", "hope", "calm"}
        << QList<QList<double>>{{0.9, 0.2, absent, absent},
                                {0.5, 0.2, absent, absent},
                                {absent, absent, absent, absent}};
    // In frame 1, b enters by calm, as its NaN hope fails the comparison, and hope is a's 0.2
    // alone. c has just fear and stays out, so fear is 0.2 and not 0.4.
    QTest::newRow("group average: members change, not a number left out")
        << int(Kind::GroupAverage) << "hope > 0 or calm > 0" << QString()
        << QStringList{"fear", "hope", "calm"}
        << QList<QList<double>>{
               {0.9, 0.2, absent, absent}, {0.5, 0.2, absent, absent}, {absent, 0.4, absent, 1}};
    // c reaches x = 8 in frame 1 and stays out; d in frame 3 is the one member, hence calm 1 and
    // the others 0.
    QTest::newRow("group names go into the series' names")
        << int(Kind::GroupShares) << "x > 8.5"
        << "corner"
        << QStringList{"fear, group 'corner'", "hope, group 'corner'", "calm, group 'corner'",
                       "none, group 'corner'"}
        << QList<QList<double>>{{absent, absent, absent, 0},
                                {absent, absent, absent, 0},
                                {absent, absent, absent, 1},
                                {absent, absent, absent, 0}};
}

void TestPopulationSeries::seriesPerFrame()
{
    QFETCH(int, kind);
    QFETCH(QString, group);
    QFETCH(QString, groupName);
    QFETCH(QStringList, names);
    QFETCH(QList<QList<double>>, values);
    const std::unique_ptr<MappingRawData> model = fourFrames();
    // For Kind::Shares the group text is empty and the result unused, so validity is checked just
    // in the group cases.
    const GroupExpression expression = GroupExpression::parse(group);
    QList<PlotSeries> series;
    switch (Kind(kind)) {
    case Kind::Shares:
        series = PopulationSeries::shares(*model);
        break;
    case Kind::GroupShares:
        QVERIFY(expression.isValid());
        series = PopulationSeries::groupShares(*model, expression, groupName);
        break;
    case Kind::GroupAverage:
        QVERIFY(expression.isValid());
        series = PopulationSeries::groupAverage(*model, expression, groupName);
        break;
    }

    QStringList seriesNames;
    for (const PlotSeries &one : series)
        seriesNames << one.name;
    // Must come before the loop: once the names match, each series has its list in values.
    QCOMPARE(seriesNames, names);
    const EmotionPalette palette = model->getEmotionPalette();
    for (qsizetype s = 0; s < series.size(); ++s) {
        const PlotSeries &one = series.at(s);
        // The map's colours, and the map's grey for agents without emotions.
        QCOMPARE(one.color, s < palette.names().size() ? palette.color(palette.names().at(s))
                                                       : PopulationSeries::noneColor());
        QCOMPARE(one.times, (QVector<double>{0, 1, 2, 3}));
        QCOMPARE(one.values.size(), values.at(s).size());
        for (qsizetype f = 0; f < one.values.size(); ++f) {
            const double expected = values.at(s).at(f);
            if (std::isnan(expected))
                QVERIFY2(std::isnan(one.values.at(f)), qPrintable(QString::number(f)));
            else
                QCOMPARE(one.values.at(f), expected);
        }
    }
}

ORVELLE_TEST_CLASS(TestPopulationSeries)
