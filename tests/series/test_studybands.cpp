#include "test_studybands.h"

#include "groupexpression.h"
#include "runsummary.h"
#include "seriesmodel.h"
#include "studentt.h"
#include "studybands.h"
#include "studycsv.h"
#include "testclasses.h"

#include <QTest>

#include <cmath>

namespace {

// One run from frame lines as seriesModel reads them.
RunSummary run(const QStringList &frames, const QString &group = QString())
{
    const auto model = seriesModel(frames);
    if (group.isEmpty())
        return RunSummary::fromModel(*model);
    const GroupExpression expression = GroupExpression::parse(group);
    return RunSummary::fromModel(*model, &expression);
}

// "condition time emotion n mean [sd low high]" for each row, numbers
// rounded to six digits, so that a table of cases reads as worked out.
QStringList describe(const StudyBands &bands)
{
    QStringList rows;
    const auto number = [](double value) {
        return std::isnan(value) ? QStringLiteral("-") : QString::number(value, 'g', 6);
    };
    for (const StudyBands::Row &row : bands.getRows()) {
        QString text = QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(bands.getConditions().at(row.condition), number(row.time),
                                bands.getEmotions().at(row.emotion))
                           .arg(row.n)
                           .arg(number(row.mean));
        if (row.n >= 2)
            text += QStringLiteral(" %1 %2 %3")
                        .arg(number(row.sd), number(row.ciLow), number(row.ciHigh));
        else if (!std::isnan(row.sd) || !std::isnan(row.ciLow) || !std::isnan(row.ciHigh))
            text += QStringLiteral(" sd or interval of one run");
        rows << text;
    }
    return rows;
}

} // namespace

void TestStudyBands::studentQuantiles_data()
{
    QTest::addColumn<double>("df");
    QTest::addColumn<double>("quantile");
    // The tables' two-sided 95 % values, to more digits than they print.
    QTest::newRow("n = 2") << 1.0 << 12.7062047361747;
    QTest::newRow("n = 3") << 2.0 << 4.30265272974946;
    QTest::newRow("n = 30") << 29.0 << 2.04522964213270;
    QTest::newRow("Welch's df of 8/3") << 8.0 / 3 << 3.41976968961301;
    QTest::newRow("n = 1001, near the normal's 1.96") << 1000.0 << 1.96233908082641;
}

void TestStudyBands::studentQuantiles()
{
    QFETCH(double, df);
    QFETCH(double, quantile);
    QVERIFY2(std::fabs(StudentT::quantile(0.975, df) - quantile) < 1e-9 * quantile,
             qPrintable(QString::number(StudentT::quantile(0.975, df), 'g', 17)));
    QVERIFY(std::fabs(StudentT::twoSided95(df) - quantile) < 1e-9 * quantile);
    QVERIFY(std::fabs(StudentT::quantile(0.025, df) + quantile) < 1e-9 * quantile);
    QVERIFY(std::fabs(StudentT::cdf(quantile, df) - 0.975) < 1e-12);
}

void TestStudyBands::regularizedBeta()
{
    // I_0.5(2, 3) = 11/16, worked out from the binomial sum.
    QVERIFY(std::fabs(StudentT::regularizedBeta(0.5, 2, 3) - 0.6875) < 1e-14);
    // Both branches of the continued fraction: I_x(a, b) = 1 - I_(1-x)(b, a).
    QVERIFY(std::fabs(StudentT::regularizedBeta(0.9, 2, 3) + StudentT::regularizedBeta(0.1, 3, 2) -
                      1) < 1e-14);
    QVERIFY(std::isnan(StudentT::regularizedBeta(1.5, 2, 3)));
    QVERIFY(std::isnan(StudentT::quantile(1, 3)));
}

void TestStudyBands::bands_data()
{
    QTest::addColumn<QList<QStringList>>("runs");
    QTest::addColumn<QList<int>>("conditionOf");
    QTest::addColumn<int>("measure");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("rows");
    const int average = int(RunSummary::Measure::Average);
    const int shares = int(RunSummary::Measure::Shares);
    // Means 0.3 and 0.5 at t = 0, 0.6 and 0.8 at t = 1: sd = sqrt(0.02),
    // half the interval 12.7062 * sqrt(0.02) / sqrt(2) = 1.27062.
    QTest::newRow("two runs") << QList<QStringList>{{"0: a fear=0.2 | b fear=0.4", "1: a fear=0.6"},
                                                    {"0: a fear=0.5", "1: a fear=0.8"}}
                              << QList<int>{0, 0} << average << QString()
                              << QStringList{"c 0 fear 2 0.4 0.141421 -0.87062 1.67062",
                                             "c 1 fear 2 0.7 0.141421 -0.57062 1.97062"};
    // At t = 1 the first run still shows its frame of t = 0.
    QTest::newRow("uneven times") << QList<QStringList>{{"0: a fear=0.2", "2: a fear=0.6"},
                                                        {"0: a fear=0.4", "1: a fear=0.8",
                                                         "2: a fear=0.4"}}
                                  << QList<int>{0, 0} << average << QString()
                                  << QStringList{"c 0 fear 2 0.3 0.141421 -0.97062 1.57062",
                                                 "c 1 fear 2 0.5 0.424264 -3.31186 4.31186",
                                                 "c 2 fear 2 0.5 0.141421 -0.77062 1.77062"};
    // Before its first frame the late run does not count: n = 1 there, with
    // neither deviation nor interval.
    QTest::newRow("a run starting late")
        << QList<QStringList>{{"0: a fear=0.2", "1: a fear=0.4"}, {"1: a fear=0.6"}}
        << QList<int>{0, 0} << average << QString()
        << QStringList{"c 0 fear 1 0.2", "c 1 fear 2 0.5 0.141421 -0.77062 1.77062"};
    // Of two frames at one time the later counts; after its last frame a
    // run counts no more.
    QTest::newRow("ties, and a run ending early")
        << QList<QStringList>{{"0: a fear=0.2", "1: a fear=0.4", "1: a fear=0.8", "2: a fear=0.2"},
                              {"0: a fear=0.4", "1: a fear=0.6"}}
        << QList<int>{0, 0} << average << QString()
        << QStringList{"c 0 fear 2 0.3 0.141421 -0.97062 1.57062",
                       "c 1 fear 2 0.7 0.141421 -0.57062 1.97062", "c 2 fear 1 0.2"};
    // Shares: a run without hope has a hope share of 0; a frame without
    // agents does not count.
    QTest::newRow("shares, one run without an emotion")
        << QList<QStringList>{{"0: a fear=0.9 | b hope=0.5 | c hope=0.7 fear=0.1 | d"},
                              {"0: a fear=0.2 | b", "1:"}}
        << QList<int>{0, 0} << shares << QString()
        << QStringList{"c 0 fear 2 0.375 0.176777 -1.21328 1.96328",
                       "c 0 hope 2 0.25 0.353553 -2.92655 3.42655",
                       "c 0 none 2 0.375 0.176777 -1.21328 1.96328"};
    // Average: a run where nobody has the emotion at t does not count.
    QTest::newRow("average, one run without an emotion")
        << QList<QStringList>{{"0: a fear=0.9 | b hope=0.5"}, {"0: a fear=0.3"}} << QList<int>{0, 0}
        << average << QString()
        << QStringList{"c 0 fear 2 0.6 0.424264 -3.21186 4.41186", "c 0 hope 1 0.5"};
    // The group inside each run: only agents left of x = 5.
    QTest::newRow("a group in each run") << QList<QStringList>{{"0: a@1,1 fear=0.2 | b@9,1 fear=1"},
                                                               {"0: a@2,1 fear=0.4 | b@8,1 fear=1"}}
                                         << QList<int>{0, 0} << average << QStringLiteral("x < 5")
                                         << QStringList{"c 0 fear 2 0.3 0.141421 -0.97062 1.57062"};
    // Conditions apart; a condition of one run has no interval.
    QTest::newRow("two conditions")
        << QList<QStringList>{{"0: a fear=0.2"}, {"0: a fear=0.4"}, {"0: a fear=1"}}
        << QList<int>{0, 0, 1} << average << QString()
        << QStringList{"c 0 fear 2 0.3 0.141421 -0.97062 1.57062", "d 0 fear 1 1"};
    // A run of one frame counts at that time only.
    QTest::newRow("one run of one frame")
        << QList<QStringList>{{"0: a fear=0.2", "2: a fear=0.4"}, {"1: a fear=0.6"}}
        << QList<int>{0, 0} << average << QString()
        << QStringList{"c 0 fear 1 0.2", "c 1 fear 2 0.4 0.282843 -2.14124 2.94124",
                       "c 2 fear 1 0.4"};
}

void TestStudyBands::bands()
{
    QFETCH(QList<QStringList>, runs);
    QFETCH(QList<int>, conditionOf);
    QFETCH(int, measure);
    QFETCH(QString, group);
    QFETCH(QStringList, rows);
    QList<RunSummary> summaries;
    for (const QStringList &frames : runs)
        summaries << run(frames, group);
    const StudyBands bands =
        StudyBands::compute({"c", "d"}, conditionOf, summaries, RunSummary::Measure(measure));
    QCOMPARE(describe(bands), rows);
}

void TestStudyBands::stepGrid_data()
{
    QTest::addColumn<QList<QStringList>>("runs");
    QTest::addColumn<double>("step");
    QTest::addColumn<QVector<double>>("grid");
    // From the earliest first time to the last frame time, in steps, each
    // written as the step makes it: 0.3, not 0.30000000000000004.
    QTest::newRow("tenths") << QList<QStringList>{{"0.2: a fear=1", "0.5: a fear=1"},
                                                  {"0.1: a fear=1", "0.4: a fear=1"}}
                            << 0.1 << QVector<double>{0.1, 0.2, 0.3, 0.4, 0.5};
    QTest::newRow("a step past the last time")
        << QList<QStringList>{{"0: a fear=1", "2.5: a fear=1"}} << 1.0 << QVector<double>{0, 1, 2};
    QTest::newRow("every frame time, once, without a step")
        << QList<QStringList>{{"0: a fear=1", "2: a fear=1"}, {"1: a fear=1", "2: a fear=1"}} << 0.0
        << QVector<double>{0, 1, 2};
}

void TestStudyBands::stepGrid()
{
    QFETCH(QList<QStringList>, runs);
    QFETCH(double, step);
    QFETCH(QVector<double>, grid);
    QList<RunSummary> summaries;
    for (const QStringList &frames : runs)
        summaries << run(frames);
    QCOMPARE(StudyBands::gridOf(summaries, step), grid);
    // A step between frames takes the frame at or before it.
    const StudyBands bands = StudyBands::compute({"c"}, QList<int>(runs.size(), 0), summaries,
                                                 RunSummary::Measure::Average, step);
    QCOMPARE(bands.getGrid(), grid);
    QVERIFY(!bands.getRows().isEmpty());
}

void TestStudyBands::tooManyTimes()
{
    const QList<RunSummary> summaries{run({"0: a fear=1", "1000: a fear=1"})};
    QString error;
    QVERIFY(StudyBands::gridOf(summaries, 1e-4, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("--step 0.0001 makes more than 1000000 times"));
    const StudyBands bands =
        StudyBands::compute({"c"}, {0}, summaries, RunSummary::Measure::Average, 1e-4);
    QVERIFY(bands.getRows().isEmpty());
    QCOMPARE(bands.getError(), error);
}

void TestStudyBands::welchDifference()
{
    // A: 1 and 3 (mean 2, variance 2); B: 0, 0 and 3 (mean 1, variance 3).
    // Both variances of the mean are 1: se = sqrt(2), df = 4 / (1 + 1/2),
    // half the interval t(0.975, 8/3) * sqrt(2) = 4.836285.
    const QList<RunSummary> summaries{run({"0: a fear=1"}), run({"0: a fear=3"}),
                                      run({"0: a fear=0"}), run({"0: a fear=0"}),
                                      run({"0: a fear=3"}), run({"0: a fear=5"})};
    const StudyBands bands = StudyBands::compute({"A", "B", "C"}, {0, 0, 1, 1, 1, 2}, summaries,
                                                 RunSummary::Measure::Average);
    const QList<StudyBands::Difference> points = bands.difference(0, 1, 0);
    QCOMPARE(points.size(), 1);
    QCOMPARE(points.at(0).value, 1.0);
    QVERIFY(std::fabs(points.at(0).ciLow - (1 - 4.836285)) < 1e-5);
    QVERIFY(std::fabs(points.at(0).ciHigh - (1 + 4.836285)) < 1e-5);
    // Against a condition of one run: the difference without an interval.
    const QList<StudyBands::Difference> single = bands.difference(0, 2, 0);
    QCOMPARE(single.size(), 1);
    QCOMPARE(single.at(0).value, -3.0);
    QVERIFY(std::isnan(single.at(0).ciLow) && std::isnan(single.at(0).ciHigh));
}

void TestStudyBands::tidyCsv()
{
    const QList<RunSummary> summaries{run({"0: a fear=0.25", "0.5: a fear=0.5"}),
                                      run({"0: a fear=0.75"})};
    const StudyBands bands =
        StudyBands::compute({"low, \"quoted\""}, {0, 0}, summaries, RunSummary::Measure::Average);
    const QByteArray csv = StudyCsv::toCsv(bands);
    const QList<QByteArray> lines = csv.split('\n');
    QCOMPARE(lines.at(0), QByteArray("condition,time,emotion,n,mean,sd,ci_low,ci_high"));
    // Mean 0.5, sd sqrt(0.125), half interval 12.7062... * 0.25.
    QVERIFY2(lines.at(1).startsWith("\"low, \"\"quoted\"\"\",0,fear,2,0.5,0.3535533905932738,"),
             lines.at(1).constData());
    const QList<QByteArray> cells = lines.at(1).split(',');
    QCOMPARE(cells.size(), 9);
    QVERIFY(std::fabs(cells.at(7).toDouble() - (0.5 - 12.7062047361747 * 0.25)) < 1e-12);
    QCOMPARE(lines.at(2), QByteArray("\"low, \"\"quoted\"\"\",0.5,fear,1,0.5,,,"));
    QCOMPARE(lines.size(), 4);
}

ORVELLE_TEST_CLASS(TestStudyBands)
