/*
 * Checks how a heat grid divides an area into cells, places agents in them and turns a window of
 * frames into one value per cell. Small recordings written as text go through seriesModel(), and
 * HeatGrid::compute() reads them with a measure parsed from text and, in some tests, a group that
 * limits which agents count. A cell may have no value, and hasValue() is then false; density
 * instead gives 0 where nobody stands. A grid that cannot be computed carries an error and has no
 * cells.
 */
#include "test_heatgrid.h"

#include "groupexpression.h"
#include "heatgrid.h"
#include "mappingrawdata.h"
#include "seriesmodel.h"
#include "testclasses.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Infinity = std::numeric_limits<double>::infinity();

// A text that does not parse is a mistake in the test itself, so qFatal ends the whole program
// instead of failing one row.
HeatGrid::Measure measure(const QString &text)
{
    HeatGrid::Measure read;
    if (!HeatGrid::parseMeasure(text, &read))
        qFatal("bad measure %s", qPrintable(text));
    return read;
}

// One frame with nobody in it, over an area of the given size.
HeatGrid emptyGrid(QPointF upperRight, int cells, QPointF lowerLeft = QPointF(0, 0))
{
    // The model is destroyed on return while the grid lives on, so a grid must not depend on the
    // recording it was computed from.
    const std::unique_ptr<MappingRawData> model =
        seriesModel({QStringLiteral("0:")}, upperRight, lowerLeft);
    return HeatGrid::compute(*model, measure("density"), 0, 0, cells);
}

// An area of 10 × 10 in 5 × 5 cells of 2 × 2. In frame 0, a and b share
// cell (0, 0), d (without emotions) is in (1, 0), c in (4, 4) and e outside.
// In frame 1, a's fear is not a number and its strongest emotion is hope, b
// moves to (1, 0), c sits on the far corner. Frame 2 is empty.
std::unique_ptr<MappingRawData> crowd()
{
    return seriesModel({QStringLiteral("0: a@1,1 fear=0.5 hope=0.2 | b@1.5,0.5 fear=1"
                                       " | c@9,9 hope=0.9 | d@3,1 | e@11,1 fear=1"),
                        QStringLiteral("1: a@1,1 hope=0.4 fear=nan | b@3,1 fear=0.2 hope=0.8"
                                       " | c@10,10 hope=0.1 fear=0.1"),
                        QStringLiteral("2:")});
}

} // namespace

// The longer side gets the requested number of cells; the shorter gets its proportional share,
// rounded, but at least one.
void TestHeatGrid::shape_data()
{
    QTest::addColumn<QPointF>("upperRight");
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("square") << QPointF(100, 100) << 40 << 40 << 40;
    QTest::newRow("wide") << QPointF(100, 30) << 40 << 40 << 12;
    // 5 × 50 / 100 = 2.5 becomes 3 rows; the 2.45 of the next case becomes 2.
    QTest::newRow("half rounds up") << QPointF(100, 50) << 5 << 5 << 3;
    QTest::newRow("below half rounds down") << QPointF(100, 49) << 5 << 5 << 2;
    QTest::newRow("tall") << QPointF(50, 100) << 5 << 3 << 5;
    // 5 × 1 / 100 = 0.05 would round to 0 rows, and a grid without rows could hold nobody.
    QTest::newRow("thin strip keeps one row") << QPointF(100, 1) << 5 << 5 << 1;
    QTest::newRow("thin column keeps one column") << QPointF(1, 1000) << 400 << 1 << 400;
}

void TestHeatGrid::shape()
{
    QFETCH(QPointF, upperRight);
    QFETCH(int, cells);
    QFETCH(int, columns);
    QFETCH(int, rows);
    const HeatGrid grid = emptyGrid(upperRight, cells);
    QVERIFY2(grid.isValid(), qPrintable(grid.getError()));
    QCOMPARE(grid.getColumns(), columns);
    QCOMPARE(grid.getRows(), rows);
    QCOMPARE(grid.getValues().size(), std::size_t(columns) * std::size_t(rows));
}

// A cell owns its left and lower border, so a position on an inner border belongs to the cell
// after it. The area's right and top edges have no cell after them and fall to the last one. The
// 0, 0 given for positions outside is not compared.
void TestHeatGrid::cellOf_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    // Cells of 2 × 2 over an area of 10 × 10.
    QTest::newRow("origin") << QPointF(0, 0) << true << 0 << 0;
    QTest::newRow("on a column border") << QPointF(2, 0) << true << 1 << 0;
    QTest::newRow("on a row border") << QPointF(3, 4) << true << 1 << 2;
    QTest::newRow("just before a border") << QPointF(1.999, 3.999) << true << 0 << 1;
    // 10 / 2 gives 5, one past the last index, so it is held at 4.
    QTest::newRow("far corner") << QPointF(10, 10) << true << 4 << 4;
    QTest::newRow("right edge") << QPointF(10, 5) << true << 4 << 2;
    QTest::newRow("top edge") << QPointF(5, 10) << true << 2 << 4;
    QTest::newRow("past the right edge") << QPointF(10.0001, 5) << false << 0 << 0;
    QTest::newRow("past the top edge") << QPointF(5, 10.0001) << false << 0 << 0;
    QTest::newRow("left of the area") << QPointF(-0.0001, 5) << false << 0 << 0;
    QTest::newRow("below the area") << QPointF(5, -1) << false << 0 << 0;
    // Comparisons such as < and > are false for NaN, so rejecting what is too small or too large
    // would not be enough to keep it out.
    QTest::newRow("not a number") << QPointF(NaN, 5) << false << 0 << 0;
    QTest::newRow("infinite") << QPointF(5, Infinity) << false << 0 << 0;
}

void TestHeatGrid::cellOf()
{
    QFETCH(QPointF, position);
    QFETCH(bool, inside);
    QFETCH(int, column);
    QFETCH(int, row);
    const HeatGrid grid = emptyGrid(QPointF(10, 10), 5);
    int foundColumn = -1;
    int foundRow = -1;
    QCOMPARE(grid.cellOf(position, &foundColumn, &foundRow), inside);
    if (inside) {
        QCOMPARE(foundColumn, column);
        QCOMPARE(foundRow, row);
    }
    // The grid counts an agent where cellOf places it, or nowhere. A
    // recording cannot hold a position that is not a finite number.
    if (!std::isfinite(position.x()) || !std::isfinite(position.y()))
        return;
    // arg() writes a double with six significant digits. 10.0001 just fits; a position nearer the
    // edge, such as 10.00001, would be written as 10 and counted inside.
    const QString line = QStringLiteral("0: a@%1,%2").arg(position.x()).arg(position.y());
    const std::unique_ptr<MappingRawData> model = seriesModel({line});
    const HeatGrid counted = HeatGrid::compute(*model, measure("density"), 0, 0, 5);
    double total = 0;
    for (double value : counted.getValues())
        total += value;
    QCOMPARE(total, inside ? 1.0 : 0.0);
    if (inside)
        QCOMPARE(counted.valueAt(column, row), 1.0);
}

void TestHeatGrid::positionsAreNotShiftedByTheLowerLeftCorner()
{
    // The map divides positions by the extent alone; so does the grid.
    const HeatGrid grid = emptyGrid(QPointF(110, 120), 5, QPointF(100, 100));
    // The extent is 10 × 20, so there are 5 rows of height 4 and 10 / 4 = 2.5 columns, rounded to
    // 3.
    QCOMPARE(grid.getColumns(), 3);
    QCOMPARE(grid.getRows(), 5);
    int column = -1;
    int row = -1;
    // Row 19 / 4 = 4.75 is cut to 4 and column 5 / (10 / 3) = 1.5 to 1. Subtracting the corner
    // first would put the position outside.
    QVERIFY(grid.cellOf(QPointF(5, 19), &column, &row));
    QCOMPARE(column, 1);
    QCOMPARE(row, 4);
    QVERIFY(!grid.cellOf(QPointF(105, 110), &column, &row));
}

void TestHeatGrid::values_data()
{
    QTest::addColumn<QString>("measure");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("group");
    // "column,row=value" for the cells that differ from the rest: 0 for
    // density, no value otherwise.
    QTest::addColumn<QString>("cells");
    // Cell 0,0 holds a and b in frame 0 and a in frame 1: 3 / 2 = 1.5. e stands outside and adds
    // nothing.
    QTest::newRow("density over two frames") << "density" << 0 << 1 << ""
                                             << "0,0=1.5 1,0=1 4,4=1";
    // The empty frame still enters the divisor: 3 / 3 and 2 / 3.
    QTest::newRow("density counts empty frames")
        << "density" << 0 << 2 << ""
        << "0,0=1 1,0=0.6666666666666666 4,4=0.6666666666666666";
    QTest::newRow("density of one frame") << "density" << 1 << 1 << ""
                                          << "0,0=1 1,0=1 4,4=1";
    QTest::newRow("density of an empty frame") << "density" << 2 << 2 << ""
                                               << "";
    // In cell 0,0 the mean is (0.5 + 1) / 2; a's NaN in frame 1 counts in neither the sum nor the
    // divisor. d and c have no fear in frame 0 and are likewise left out.
    QTest::newRow("mean leaves out not a number") << "emotion:fear" << 0 << 1 << ""
                                                  << "0,0=0.75 1,0=0.2 4,4=0.1";
    QTest::newRow("mean of another emotion") << "emotion:hope" << 0 << 1 << ""
                                             << "0,0=0.3 1,0=0.8 4,4=0.5";
    QTest::newRow("mean of an emotion nobody has") << "emotion:anger" << 0 << 1 << ""
                                                   << "";
    QTest::newRow("mean over an empty frame") << "emotion:fear" << 2 << 2 << ""
                                              << "";
    // Cell 0,0 sees an agent three times, twice with fear strongest. Where agents stood but none
    // had fear strongest, the share is 0, not missing.
    QTest::newRow("share of the strongest") << "strongest:fear" << 0 << 1 << ""
                                            << "0,0=0.6666666666666666 1,0=0 4,4=0";
    // d has no emotions but still counts as an agent, so cell 1,0 gets 1 / 2 from b's hope. c's
    // tie at 0.1 in frame 1 goes to hope, which its line names first.
    QTest::newRow("share of another strongest") << "strongest:hope" << 0 << 1 << ""
                                                << "0,0=0.3333333333333333 1,0=0.5 4,4=1";
    // Nobody passes in frame 1, yet it counts as a frame: 2 / 2 = 1.
    QTest::newRow("group empty in a frame still averages over every frame")
        << "density" << 0 << 1 << "fear > 0.3"
        << "0,0=1";
    // Membership is decided anew in each frame: c belongs at 0.9 in frame 0 but not at 0.1 in
    // frame 1, so cell 4,4 is 0.9 rather than 0.5.
    QTest::newRow("group mean") << "emotion:hope" << 0 << 1 << "hope > 0.3"
                                << "0,0=0.4 1,0=0.8 4,4=0.9";
    QTest::newRow("group matching nobody") << "strongest:fear" << 0 << 1 << "anger > 0"
                                           << "";
}

void TestHeatGrid::values()
{
    QFETCH(QString, measure);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, group);
    QFETCH(QString, cells);
    const std::unique_ptr<MappingRawData> model = crowd();
    const GroupExpression expression = GroupExpression::parse(group);
    // An empty text stands for no group, passed on as a null pointer, and its parse result is
    // ignored.
    QVERIFY(group.isEmpty() || expression.isValid());
    // The fetched text hides the helper of the same name, hence the :: in front.
    const HeatGrid grid = HeatGrid::compute(*model, ::measure(measure), first, last, 5,
                                            group.isEmpty() ? nullptr : &expression);
    QVERIFY2(grid.isValid(), qPrintable(grid.getError()));
    QCOMPARE(grid.getColumns(), 5);
    QCOMPARE(grid.getRows(), 5);

    const double rest = measure == QLatin1String("density") ? 0.0 : NaN;
    QList<double> expected(25, rest);
    for (const QString &cell : cells.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList place = cell.section(QLatin1Char('='), 0, 0).split(QLatin1Char(','));
        // Cells are laid out row after row: 1,0 goes to index 1, and 0,1 would go to index 5.
        expected[place.at(1).toInt() * 5 + place.at(0).toInt()] =
            cell.section(QLatin1Char('='), 1).toDouble();
    }
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 5; ++i) {
            const double want = expected.at(j * 5 + i);
            const QByteArray where = QStringLiteral("cell %1,%2").arg(i).arg(j).toLatin1();
            QVERIFY2(grid.hasValue(i, j) == !std::isnan(want), where.constData());
            // qFuzzyCompare allows an error relative to the smaller number, so nothing but 0
            // matches 0; adding 1 to both sides gives zeros a usable tolerance.
            if (!std::isnan(want))
                QVERIFY2(qFuzzyCompare(1 + grid.valueAt(i, j), 1 + want), where.constData());
        }
    }
}

// a carries 500 emotions, e0 = 0 to e499 = 0.499, and b just e7. Finding an emotion by its place
// in an agent's list instead of by name would go wrong for b.
void TestHeatGrid::fiveHundredEmotions()
{
    QString line = QStringLiteral("0: a@1,1");
    for (int e = 0; e < 500; ++e)
        line += QStringLiteral(" e%1=%2").arg(e).arg(e / 1000.0);
    line += QStringLiteral(" | b@9,9 e7=0.5");
    const std::unique_ptr<MappingRawData> model = seriesModel({line});
    const HeatGrid strongest = HeatGrid::compute(*model, measure("strongest:e499"), 0, 0, 5);
    QCOMPARE(strongest.valueAt(0, 0), 1.0);
    QCOMPARE(strongest.valueAt(4, 4), 0.0);
    const HeatGrid mean = HeatGrid::compute(*model, measure("emotion:e250"), 0, 0, 5);
    QCOMPARE(mean.valueAt(0, 0), 0.25);
    QVERIFY(!mean.hasValue(4, 4));
    // The same agents through a group: a has e7 at 0.007, b at 0.5.
    const GroupExpression group = GroupExpression::parse("strongest = e499 or e7 > 0.1");
    const HeatGrid grouped = HeatGrid::compute(*model, measure("emotion:e7"), 0, 0, 5, &group);
    QCOMPARE(grouped.valueAt(0, 0), 0.007);
    QCOMPARE(grouped.valueAt(4, 4), 0.5);
    const GroupExpression onlyB = GroupExpression::parse("e499 < 1 and e7 > 0.1 or e7 > 0.4");
    const HeatGrid justB = HeatGrid::compute(*model, measure("density"), 0, 0, 5, &onlyB);
    QCOMPARE(justB.valueAt(0, 0), 0.0);
    QCOMPARE(justB.valueAt(4, 4), 1.0);
}

void TestHeatGrid::recomputeForgetsTheLastGrid()
{
    const std::unique_ptr<MappingRawData> model = crowd();
    const std::unique_ptr<MappingRawData> flat =
        seriesModel({QStringLiteral("0: a@1,0")}, QPointF(10, 0));
    const GroupExpression afraid = GroupExpression::parse("fear > 0.3");
    HeatGrid grid;
    // Each step against a grid computed afresh with the same arguments.
    const auto same = [&](const HeatGrid &fresh) {
        // QCOMPARE and QVERIFY return from the lambda alone, so a mismatch fails the test but the
        // later steps still run. Comparing the sizes first keeps the loop within both lists.
        QCOMPARE(grid.isValid(), fresh.isValid());
        QCOMPARE(grid.getError(), fresh.getError());
        QCOMPARE(grid.getColumns(), fresh.getColumns());
        QCOMPARE(grid.getRows(), fresh.getRows());
        QCOMPARE(grid.getValues().size(), fresh.getValues().size());
        for (std::size_t cell = 0; cell < fresh.getValues().size(); ++cell) {
            const double want = fresh.getValues()[cell];
            const double got = grid.getValues()[cell];
            QVERIFY(std::isnan(want) ? std::isnan(got) : got == want);
        }
    };
    grid.recompute(*model, measure("strongest:fear"), 0, 1, 5);
    same(HeatGrid::compute(*model, measure("strongest:fear"), 0, 1, 5));
    grid.recompute(*model, measure("emotion:hope"), 0, 2, 5);
    same(HeatGrid::compute(*model, measure("emotion:hope"), 0, 2, 5));
    grid.recompute(*model, measure("density"), 0, 1, 7, &afraid);
    same(HeatGrid::compute(*model, measure("density"), 0, 1, 7, &afraid));
    // Goes from a valid grid to an invalid one, and the step after it goes back, so neither old
    // cells nor an old error may survive.
    grid.recompute(*flat, measure("density"), 0, 0, 5);
    QVERIFY(!grid.isValid());
    same(HeatGrid::compute(*flat, measure("density"), 0, 0, 5));
    grid.recompute(*model, measure("emotion:fear"), 0, 0, 5);
    QVERIFY(grid.isValid());
    same(HeatGrid::compute(*model, measure("emotion:fear"), 0, 0, 5));
}

// frames is the length of the recording. first and last both belong to the window, so with two
// frames a window from 1 to 2 reaches past the end.
void TestHeatGrid::problems_data()
{
    QTest::addColumn<QPointF>("upperRight");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("cells");
    QTest::addColumn<QString>("error");
    const QString noExtent = QStringLiteral("the area has no width or no height, so no heat map");
    const QString noFrame = QStringLiteral("the heat map's window holds no frame");
    QTest::newRow("no width") << QPointF(0, 10) << 1 << 0 << 0 << 40 << noExtent;
    QTest::newRow("no height") << QPointF(10, 0) << 1 << 0 << 0 << 40 << noExtent;
    QTest::newRow("a point") << QPointF(0, 0) << 1 << 0 << 0 << 40 << noExtent;
    // The extent must be positive, not just different from zero: here the height is -10.
    QTest::newRow("upside down") << QPointF(10, -10) << 1 << 0 << 0 << 40 << noExtent;
    QTest::newRow("infinite") << QPointF(Infinity, 10) << 1 << 0 << 0 << 40 << noExtent;
    QTest::newRow("not a number") << QPointF(10, NaN) << 1 << 0 << 0 << 40 << noExtent;
    QTest::newRow("no frames") << QPointF(10, 10) << 0 << 0 << 0 << 40 << noFrame;
    QTest::newRow("window past the end") << QPointF(10, 10) << 2 << 1 << 2 << 40 << noFrame;
    QTest::newRow("window before the start") << QPointF(10, 10) << 2 << -1 << 0 << 40 << noFrame;
    QTest::newRow("window reversed") << QPointF(10, 10) << 2 << 1 << 0 << 40 << noFrame;
    QTest::newRow("too few cells")
        << QPointF(10, 10) << 1 << 0 << 0 << 4
        << QStringLiteral("the number of cells must be from 5 to 400, not 4");
    QTest::newRow("too many cells")
        << QPointF(10, 10) << 1 << 0 << 0 << 401
        << QStringLiteral("the number of cells must be from 5 to 400, not 401");
    QTest::newRow("fewest cells") << QPointF(10, 10) << 1 << 0 << 0 << 5 << QString();
    QTest::newRow("most cells") << QPointF(10, 10) << 1 << 0 << 0 << 400 << QString();
}

void TestHeatGrid::problems()
{
    QFETCH(QPointF, upperRight);
    QFETCH(int, frames);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, cells);
    QFETCH(QString, error);
    QStringList lines;
    for (int f = 0; f < frames; ++f)
        lines << QStringLiteral("%1: a@0,0 fear=1").arg(f);
    const std::unique_ptr<MappingRawData> model = seriesModel(lines, upperRight);
    const HeatGrid grid = HeatGrid::compute(*model, measure("emotion:fear"), first, last, cells);
    QCOMPARE(grid.getError(), error);
    QCOMPARE(grid.isValid(), error.isEmpty());
    if (error.isEmpty()) {
        // The rows without an error use a square area, so the columns get the full number of
        // cells.
        QCOMPARE(grid.getColumns(), cells);
        QCOMPARE(grid.valueAt(0, 0), 1.0);
    } else {
        // An invalid grid has no cells, and questions about even its first cell must be answered
        // with false.
        QCOMPARE(grid.getColumns(), 0);
        QVERIFY(grid.getValues().empty());
        int column = 0;
        int row = 0;
        QVERIFY(!grid.cellOf(QPointF(0, 0), &column, &row));
        QVERIFY(!grid.hasValue(0, 0));
    }
}

void TestHeatGrid::parseMeasure_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("emotion");
    QTest::newRow("density") << "density" << true << int(HeatGrid::Kind::Density) << "";
    QTest::newRow("emotion") << "emotion:fear" << true << int(HeatGrid::Kind::Emotion) << "fear";
    QTest::newRow("strongest") << "strongest:hope" << true << int(HeatGrid::Kind::Strongest)
                               << "hope";
    // The first colon ends the kind; what follows, further colons included, is the emotion's name.
    QTest::newRow("colon in the name")
        << "emotion:a:b" << true << int(HeatGrid::Kind::Emotion) << "a:b";
    // In rows that do not parse, kind and emotion are fillers that are not compared.
    QTest::newRow("emotion without name") << "emotion:" << false << 0 << "";
    QTest::newRow("strongest without colon") << "strongest" << false << 0 << "";
    QTest::newRow("capitalised") << "Density" << false << 0 << "";
    QTest::newRow("empty") << "" << false << 0 << "";
}

void TestHeatGrid::parseMeasure()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, kind);
    QFETCH(QString, emotion);
    HeatGrid::Measure read;
    // A text that no row contains, to show that a failed parse leaves the result as it was.
    read.emotion = QStringLiteral("untouched");
    QString error;
    QCOMPARE(HeatGrid::parseMeasure(text, &read, &error), valid);
    if (valid) {
        QCOMPARE(int(read.kind), kind);
        QCOMPARE(read.emotion, emotion);
        QVERIFY(error.isEmpty());
    } else {
        QCOMPARE(read.emotion, QStringLiteral("untouched"));
        QCOMPARE(error, QStringLiteral("unknown heat map value '%1': use density, emotion:NAME "
                                       "or strongest:NAME")
                            .arg(text));
    }
}

ORVELLE_TEST_CLASS(TestHeatGrid)
