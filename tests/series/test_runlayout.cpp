/*
 * Checks how a number of runs is laid out as a grid and which captions their files get. Each _data
 * method fills a table of named rows, and Qt Test calls the method of the same name once per row,
 * which fetches the columns by name and compares RunLayout's answers with them. The column names
 * in both methods must therefore match.
 */
#include "test_runlayout.h"

#include "runlayout.h"
#include "testclasses.h"

#include <QPoint>
#include <QTest>

void TestRunLayout::grid_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    // Each run's column and row, in order.
    QTest::addColumn<QList<QPoint>>("cells");
    QTest::newRow("one alone") << 1 << 1 << 1 << QList<QPoint>{{0, 0}};
    QTest::newRow("two in a row") << 2 << 2 << 1 << QList<QPoint>{{0, 0}, {1, 0}};
    QTest::newRow("three: two rows, the last cell empty")
        << 3 << 2 << 2 << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}};
    QTest::newRow("four: two by two")
        << 4 << 2 << 2 << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
}

void TestRunLayout::grid()
{
    QFETCH(int, runs);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QList<QPoint>, cells);
    QCOMPARE(RunLayout::columns(runs), columns);
    QCOMPARE(RunLayout::rows(runs), rows);
    for (int index = 0; index < runs; ++index) {
        // Both lookups take the number of runs as well as the index, and cells needs one entry per
        // run.
        QCOMPARE(QPoint(RunLayout::columnOf(index, runs), RunLayout::rowOf(index, runs)),
                 cells.at(index));
    }
}

void TestRunLayout::captions_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("different files: their names")
        << QStringList{"/runs/A.xml", "B.xml"} << QStringList{"A.xml", "B.xml"};
    QTest::newRow("the same file twice")
        << QStringList{"A.xml", "A.xml"} << QStringList{"A.xml", "A.xml (2)"};
    // Counting goes by file name across folders and gaps: the fourth path is the third A.xml, so
    // it gets (3).
    QTest::newRow("one name from two folders, and again later")
        << QStringList{"one/A.xml", "two/A.xml", "B.xml", "A.xml"}
        << QStringList{"A.xml", "A.xml (2)", "B.xml", "A.xml (3)"};
}

void TestRunLayout::captions()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, captions);
    QCOMPARE(RunLayout::captions(paths), captions);
}

ORVELLE_TEST_CLASS(TestRunLayout)
