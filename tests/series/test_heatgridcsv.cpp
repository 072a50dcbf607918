/*
 * Checks the text a heat grid becomes as comma-separated values and the file it is saved in.
 * gridOf() turns a few frames into a grid, toCsv() gives a header line and one line per cell, and
 * write() puts the same bytes in a file or explains why it cannot. An invalid grid gives the
 * header alone from toCsv(), while write() refuses it.
 */
#include "test_heatgridcsv.h"

#include "heatgrid.h"
#include "heatgridcsv.h"
#include "mappingrawdata.h"
#include "seriesmodel.h"
#include "testclasses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Covers the whole recording with 5 cells along the longer side. frames needs at least one entry,
// since the last index would otherwise be -1.
HeatGrid gridOf(const QStringList &frames, QPointF upperRight, const QString &measureText)
{
    const std::unique_ptr<MappingRawData> model = seriesModel(frames, upperRight);
    HeatGrid::Measure measure;
    if (!HeatGrid::parseMeasure(measureText, &measure))
        qFatal("bad measure %s", qPrintable(measureText));
    return HeatGrid::compute(*model, measure, 0, int(model->getFrames().size()) - 1, 5);
}

} // namespace

void TestHeatGridCsv::cellsByRowThenColumn()
{
    // 5 × 2 cells of 2 × 2; a is bottom left, b top right, c bottom right.
    const HeatGrid grid = gridOf({QStringLiteral("0: a@1,1 fear=0.5 | b@9,3 fear=0.25"
                                                 " | c@9,1 fear=0.125 | d@5,1")},
                                 QPointF(10, 4), QStringLiteral("emotion:fear"));
    QVERIFY2(grid.isValid(), qPrintable(grid.getError()));
    // i, the column, runs fastest, and row 0 is the lowest. d stands in cell 2,0 without fear, so
    // that field stays empty, just like those of cells with nobody in them.
    QCOMPARE(HeatGridCsv::toCsv(grid), QByteArray("i,j,value\n"
                                                  "0,0,0.5\n"
                                                  "1,0,\n"
                                                  "2,0,\n"
                                                  "3,0,\n"
                                                  "4,0,0.125\n"
                                                  "0,1,\n"
                                                  "1,1,\n"
                                                  "2,1,\n"
                                                  "3,1,\n"
                                                  "4,1,0.25\n"));
}

void TestHeatGridCsv::numbersReadBackExactly()
{
    // Means such as 0.1 + 0.2 over two need all seventeen digits; density
    // over three frames gives thirds and zeros.
    const QStringList frames = {QStringLiteral("0: a@1,1 fear=0.1 | b@1,1 fear=0.2 | c@9,1"),
                                QStringLiteral("1: a@1,1 fear=0.7"), QStringLiteral("2:")};
    for (const QString &measure : {QStringLiteral("emotion:fear"), QStringLiteral("density")}) {
        const HeatGrid grid = gridOf(frames, QPointF(10, 2), measure);
        const QList<QByteArray> lines = HeatGridCsv::toCsv(grid).split('\n');
        // With five cells, the header, 5 lines and the empty piece that split() leaves after the
        // last newline make 7.
        QCOMPARE(lines.size(), 1 + grid.getColumns() * grid.getRows() + 1);
        QCOMPARE(lines.last(), QByteArray());
        for (int j = 0; j < grid.getRows(); ++j) {
            for (int i = 0; i < grid.getColumns(); ++i) {
                const QList<QByteArray> fields = lines.at(1 + j * grid.getColumns() + i).split(',');
                QCOMPARE(fields.size(), 3);
                QCOMPARE(fields.at(0).toInt(), i);
                QCOMPARE(fields.at(1).toInt(), j);
                if (!grid.hasValue(i, j)) {
                    QCOMPARE(fields.at(2), QByteArray());
                    continue;
                }
                bool ok = false;
                const double read = fields.at(2).toDouble(&ok);
                QVERIFY(ok);
                // QCOMPARE lets doubles differ slightly; == demands the very same number.
                QVERIFY(read == grid.valueAt(i, j));
            }
        }
    }
    const HeatGrid density = gridOf(frames, QPointF(10, 2), QStringLiteral("density"));
    // Cell 0,0 has 2 + 1 + 0 agents over three frames, exactly 1, written without a decimal point.
    // c alone gives 1 / 3 in cell 4,0.
    QVERIFY(HeatGridCsv::toCsv(density).contains("\n0,0,1\n1,0,0\n"));
    // Seventeen digits would read back too, but are not the shortest form.
    QVERIFY(HeatGridCsv::toCsv(density).contains("\n4,0,0.3333333333333333\n"));
}

void TestHeatGridCsv::invalidGridHasOnlyTheHeader()
{
    const HeatGrid flat =
        gridOf({QStringLiteral("0: a@1,0")}, QPointF(10, 0), QStringLiteral("density"));
    QVERIFY(!flat.isValid());
    QCOMPARE(HeatGridCsv::toCsv(flat), QByteArray("i,j,value\n"));
    QCOMPARE(HeatGridCsv::toCsv(HeatGrid()), QByteArray("i,j,value\n"));
}

void TestHeatGridCsv::writesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const HeatGrid grid =
        gridOf({QStringLiteral("0: a@1,1")}, QPointF(10, 10), QStringLiteral("density"));
    const QString path = dir.filePath(QStringLiteral("heat.csv"));
    QString error;
    QVERIFY(HeatGridCsv::write(path, grid, &error));
    QVERIFY(error.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is opened without QIODevice::Text, so a line end written as carriage return and
    // newline would show up as a difference.
    QCOMPARE(file.readAll(), HeatGridCsv::toCsv(grid));
}

void TestHeatGridCsv::writeFailures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const HeatGrid grid =
        gridOf({QStringLiteral("0: a@1,1")}, QPointF(10, 10), QStringLiteral("density"));
    QString error;
    QVERIFY(!HeatGridCsv::write(dir.path(), grid, &error));
    QCOMPARE(error, QStringLiteral("cannot write %1: it is a folder").arg(dir.path()));

    const QString missingFolder = dir.filePath(QStringLiteral("missing/heat.csv"));
    QVERIFY(!HeatGridCsv::write(missingFolder, grid, &error));
    // The message is fixed up to the colon; the reason after it is not compared.
    QVERIFY(error.startsWith(QStringLiteral("cannot write %1: ").arg(missingFolder)));

    const QString path = dir.filePath(QStringLiteral("flat.csv"));
    const HeatGrid flat =
        gridOf({QStringLiteral("0: a@1,0")}, QPointF(10, 0), QStringLiteral("density"));
    QVERIFY(!HeatGridCsv::write(path, flat, &error));
    QCOMPARE(error, QStringLiteral("cannot write %1: %2").arg(path, flat.getError()));
    // A refused grid must not leave an empty or partial file behind.
    QVERIFY(!QFile::exists(path));
}

ORVELLE_TEST_CLASS(TestHeatGridCsv)
