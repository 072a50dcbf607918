#include "test_seriesstore.h"

#include "seriesstore.h"
#include "testclasses.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

const double kNan = std::nan("");
const double kInf = std::numeric_limits<double>::infinity();

PlotSeries series(const QString &name, const QVector<double> &times, const QVector<double> &values,
                  const QColor &color = Qt::red)
{
    return PlotSeries{name, color, times, values};
}

// The points as "time=value", in their order.
QStringList pointTexts(const QVector<SeriesStore::Point> &points)
{
    QStringList texts;
    for (const SeriesStore::Point &point : points)
        texts << QStringLiteral("%1=%2").arg(point.time).arg(point.value);
    return texts;
}

QStringList numbers(const QVector<double> &values)
{
    QStringList texts;
    for (const double value : values)
        texts << QString::number(value);
    return texts;
}

} // namespace

void TestSeriesStore::pointsInTimeOrderRevealedUpToATime_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<qsizetype>("revealed");
    // Points at 0, 0.5, 1 (twice) and 3; one time is no number and has no
    // place.
    QTest::newRow("before every point") << -1.0 << qsizetype(0);
    QTest::newRow("on the first") << 0.0 << qsizetype(1);
    QTest::newRow("between two: never the next") << 0.99 << qsizetype(2);
    QTest::newRow("on two at one time") << 1.0 << qsizetype(4);
    QTest::newRow("after every point") << kInf << qsizetype(5);
}

void TestSeriesStore::pointsInTimeOrderRevealedUpToATime()
{
    QFETCH(double, time);
    QFETCH(qsizetype, revealed);
    SeriesStore store;
    const int index =
        store.add(series("happy", {3, 1, kNan, 0.5, 0, 1}, {0.7, 0.2, 0.4, 0.9, 0.1, 0.3}),
                  SeriesStore::Kind::Points);
    QCOMPARE(index, 0);
    // In time order, equal times in the order given; the series as given.
    QCOMPARE(pointTexts(store.at(0).sorted),
             (QStringList{"0=0.1", "0.5=0.9", "1=0.2", "1=0.3", "3=0.7"}));
    QCOMPARE(store.at(0).series.values.size(), 6);

    const SeriesStore::Revealed first = store.reveal(0, time);
    QCOMPARE(first.before, qsizetype(0));
    QCOMPARE(first.now, revealed);
    // Back to the start: the counts say what went.
    const SeriesStore::Revealed back = store.reveal(0, -kInf);
    QCOMPARE(back.before, revealed);
    QCOMPARE(back.now, qsizetype(0));
}

void TestSeriesStore::appendedPointsBeforeTheOthersRevealAgain()
{
    SeriesStore store;
    store.add(series("happy", {0, 1}, {0.1, 0.2}), SeriesStore::Kind::Points);
    store.reveal(0, kInf);
    // In order: the revealed points stay.
    QVERIFY(!store.append(0, {2, kNan}, {0.3, 0.5}, {0.3, 0.5}));
    QCOMPARE(store.at(0).revealed, qsizetype(2));
    QCOMPARE(store.reveal(0, kInf).now, qsizetype(3));
    // One before the last: sorted in, revealed again from the start.
    QVERIFY(store.append(0, {1.5}, {0.4}, {0.4}));
    QCOMPARE(store.at(0).revealed, qsizetype(0));
    QCOMPARE(pointTexts(store.at(0).sorted), (QStringList{"0=0.1", "1=0.2", "1.5=0.4", "2=0.3"}));
    // The series keeps every point in the order given, the one without a time too.
    QCOMPARE(numbers(store.at(0).series.times), (QStringList{"0", "1", "2", "nan", "1.5"}));
}

void TestSeriesStore::stackedAreasDrawTheirTopReadTheirOwn()
{
    SeriesStore store;
    const QList<int> added = store.addStacked(
        {series("fear", {1, 0}, {0.25, 0.5}), series("hope", {1, 0}, {0.5, 0.25})});
    QCOMPARE(added, (QList<int>{0, 1}));
    QCOMPARE(store.at(0).kind, SeriesStore::Kind::Stacked);
    // Sorted by time: the tops lie on the areas below, the own values follow
    // the points.
    QCOMPARE(pointTexts(store.at(0).sorted), (QStringList{"0=0.5", "1=0.25"}));
    QCOMPARE(numbers(store.at(0).ownValues), (QStringList{"0.5", "0.25"}));
    QCOMPARE(pointTexts(store.at(1).sorted), (QStringList{"0=0.75", "1=0.75"}));
    QCOMPARE(numbers(store.at(1).ownValues), (QStringList{"0.25", "0.5"}));
    // What the series hold is their own share, as given.
    QCOMPARE(numbers(store.allSeries().at(1).values), (QStringList{"0.5", "0.25"}));
    QVERIFY(store.hasStacked());
    QVERIFY(!store.hasPoints());
}

void TestSeriesStore::appendedStackTakesZeroForMissingNamesNewOnTop()
{
    SeriesStore store;
    store.add(series("happy", {0}, {0.9}), SeriesStore::Kind::Points);
    store.addStacked({series("fear", {0}, {0.5}), series("hope", {0}, {0.25})});
    const SeriesStore::StackGrowth growth = store.appendStacked(
        {series("calm", {1, 2}, {0.125, 0.25}), series("fear", {1, 2}, {0.5, 0.25})});
    QCOMPARE(growth.grown, (QList<int>{1, 2}));
    QCOMPARE(growth.added, (QList<int>{3}));
    QCOMPARE(pointTexts(store.at(1).sorted), (QStringList{"0=0.5", "1=0.5", "2=0.25"}));
    // Hope is not named: 0 in the new frames, its top on fear's.
    QCOMPARE(pointTexts(store.at(2).sorted), (QStringList{"0=0.75", "1=0.5", "2=0.25"}));
    QCOMPARE(numbers(store.at(2).ownValues), (QStringList{"0.25", "0", "0"}));
    // Calm comes on top of the others in its first frames.
    QCOMPARE(store.at(3).series.name, QString("calm"));
    QCOMPARE(pointTexts(store.at(3).sorted), (QStringList{"1=0.625", "2=0.5"}));
    QCOMPARE(numbers(store.at(3).ownValues), (QStringList{"0.125", "0.25"}));
    // The points are untouched.
    QCOMPARE(pointTexts(store.at(0).sorted), QStringList{"0=0.9"});
}

void TestSeriesStore::lookupSkipsStackedAndLevels()
{
    SeriesStore store;
    store.addStacked({series("fear", {0}, {0.5})});
    store.add(series("eat", {0}, {0.1}), SeriesStore::Kind::Level, {0.1, "eat"});
    store.add(series("fear", {0}, {0.3}), SeriesStore::Kind::Points);
    store.add(series("fear", {0}, {0.4}), SeriesStore::Kind::Points);
    QCOMPARE(store.find("fear", false), 2);
    QCOMPARE(store.find("eat", false), -1);
    QCOMPARE(store.find("eat", true), 1);
    QCOMPARE(store.find("hope", true), -1);
}

void TestSeriesStore::removalForgetsTheSeriesRemembersTheName()
{
    SeriesStore store;
    store.add(series("happy", {0}, {0.1}), SeriesStore::Kind::Points);
    store.add(series("fear", {0}, {0.2}), SeriesStore::Kind::Points);
    store.add(series("hope", {0}, {0.3}), SeriesStore::Kind::Points);
    store.remove(1);
    QCOMPARE(store.size(), 2);
    QVERIFY(store.wasRemoved("fear"));
    QVERIFY(!store.wasRemoved("hope"));
    QCOMPARE(store.find("fear", true), -1);
    // The later ones moved up and are found where they are now.
    QCOMPARE(store.find("hope", false), 1);
    QCOMPARE(store.at(1).series.name, QString("hope"));
}

void TestSeriesStore::levelTextsJoinedPerLevel()
{
    SeriesStore store;
    store.add(series("eat, n='1'", {0}, {0.1}), SeriesStore::Kind::Level, {0.1, "eat"});
    store.add(series("eat, n='2'", {0}, {0.1}), SeriesStore::Kind::Level, {0.1, "eat"});
    store.add(series("sleep", {0}, {0.9}), SeriesStore::Kind::Level, {0.9, "sleep"});
    store.add(series("run", {0}, {0.9}), SeriesStore::Kind::Level, {0.9, "run"});
    QCOMPARE(store.levelTexts(), (QMap<double, QString>{{0.1, "eat"}, {0.9, "sleep / run"}}));
    QCOMPARE(store.levelsInUse(), 4);
    QVERIFY(!store.hasPoints());
    store.remove(2);
    QCOMPARE(store.levelTexts(), (QMap<double, QString>{{0.1, "eat"}, {0.9, "run"}}));
    // Levels handed out stay handed out.
    QCOMPARE(store.levelsInUse(), 4);
}

void TestSeriesStore::coloursKeptApart()
{
    SeriesStore store;
    // An emotion keeps its colour even when another series has it.
    store.add(series("happy, n='1'", {0}, {0.1}, Qt::red), SeriesStore::Kind::Points);
    store.add(series("happy, n='2'", {0}, {0.1}, Qt::red), SeriesStore::Kind::Points);
    QCOMPARE(store.at(1).series.color, QColor(Qt::red));
    QCOMPARE(store.sharingColor(Qt::red), 2);
    // A level line is no marker's colour.
    store.add(series("eat", {0}, {0.1}, Qt::red), SeriesStore::Kind::Level, {0.1, "eat"});
    QCOMPARE(store.sharingColor(Qt::red), 2);
    // Series without a colour take ones that differ from every colour held.
    QSet<QRgb> seen{QColor(Qt::red).rgba()};
    for (int i = 0; i < 20; ++i) {
        const int index = store.add(series(QString::number(i), {0}, {0.5}, QColor()),
                                    SeriesStore::Kind::Level, {0.5, "x"});
        const QColor color = store.at(index).series.color;
        QVERIFY(color.isValid());
        QVERIFY2(!seen.contains(color.rgba()), qPrintable(color.name()));
        seen.insert(color.rgba());
    }
}

void TestSeriesStore::clearedStoreStartsAgain()
{
    SeriesStore store;
    store.add(series("happy", {0, 1}, {0.1, 0.2}), SeriesStore::Kind::Points);
    store.add(series("eat", {0}, {0.1}), SeriesStore::Kind::Level, {0.1, "eat"});
    store.addStacked({series("none", {0}, {1}, Qt::gray)});
    store.add(series("fear", {0}, {0.2}), SeriesStore::Kind::Points);
    store.remove(3);
    store.clear();
    QCOMPARE(store.size(), 0);
    QVERIFY(!store.hasPoints());
    QVERIFY(!store.hasStacked());
    QVERIFY(store.levelTexts().isEmpty());
    QCOMPARE(store.levelsInUse(), 0);
    QVERIFY(!store.wasRemoved("fear"));
    QCOMPARE(store.find("happy", true), -1);
    // Filled again, it holds what it is given now, in colours of its own.
    store.add(series("happy", {5}, {0.9}), SeriesStore::Kind::Points);
    QCOMPARE(store.find("happy", false), 0);
    QCOMPARE(store.sharingColor(Qt::red), 1);
    QCOMPARE(pointTexts(store.at(0).sorted), QStringList{"5=0.9"});
}

ORVELLE_TEST_CLASS(TestSeriesStore)
