/*
 * Checks how a plot's legend shortens names and lays in its entries, partly on shown DataPlot
 * windows and partly by calling ElidedLegendItem::elide directly. The window tests add their
 * series first and call layOut before reading texts, widths or counts, since those are settled by
 * the layout. Two tests guard the cost of a long legend: one counts how often entries are laid in,
 * the other compares the time for 200 and 800 names.
 */
#include "test_legendfitter.h"

#include "elidedlegenditem.h"
#include "plottesthelpers.h"
#include "testclasses.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Gives null when the window is not exposed in time, so callers test the pointer before use. The
// caller owns the plot, and its size matters because the legend's share of the width is measured
// against it.
std::unique_ptr<DataPlot> shownPlot(const QSize &size)
{
    auto plot = std::make_unique<DataPlot>(QStringLiteral("T"));
    plot->resize(size);
    plot->show();
    if (!QTest::qWaitForWindowExposed(plot.get()))
        return nullptr;
    return plot;
}

// Keeps the legend's own order, so entry i can be compared with the name added i-th. Items of
// another class make the cast null and are skipped.
QList<ElidedLegendItem *> entries(const DataPlot *plot)
{
    QList<ElidedLegendItem *> found;
    QCPLegend *legend = customPlot(plot)->legend;
    for (int i = 0; i < legend->itemCount(); ++i) {
        if (auto *entry = qobject_cast<ElidedLegendItem *>(legend->item(i)))
            found.append(entry);
    }
    return found;
}

// Counts the entries the legend takes in: each one laid into its grid.
class Adoptions : public QObject
{
public:
    // Counts child-added events, so an entry handed to the legend a second time counts again.
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only watches: the event goes on to the base class, which does not swallow it, so the
        // legend still handles it.
        if (event->type() == QEvent::ChildAdded)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// Milliseconds to add that many series to a shown plot and draw it once;
// the least of a few tries, so that a busy machine does not count.
double millisecondsFor(int series)
{
    // Starts far above a real measurement, so the first try replaces it.
    double least = 1e9;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto plot = shownPlot(QSize(800, 500));
        if (!plot)
            return -1;
        // Started only once the window is exposed, so opening it is not timed. The final layOut is
        // timed, as laying out the legend is the work in question.
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < series; ++i)
            plot->addPointSeries(
                PlotSeries{QStringLiteral("run_%1.xml: emotion%2").arg(i % 7).arg(i),
                           QColor(),
                           {0, 1},
                           {0.25, 0.5}});
        layOut(plot.get());
        least = std::min(least, double(timer.nsecsElapsed()) / 1e6);
    }
    return least;
}

} // namespace

void TestLegendFitter::cleanup()
{
    // Runs after each test function, when the unique_ptr of that test has already deleted its own
    // plot; this removes whatever else is still open.
    qDeleteAll(openPlots());
}

void TestLegendFitter::elisionKeepsWhatTellsNamesApart_data()
{
    QTest::addColumn<QStringList>("names");
    // What each name's shown text must still hold.
    QTest::addColumn<QStringList>("kept");
    // The two lists run in parallel: entry i of the second must survive in the shown text of name
    // i.
    QTest::newRow("two runs, one emotion")
        << QStringList{"long_run_name_A.xml: fear", "long_run_name_B.xml: fear"}
        << QStringList{"A", "B"};
    QTest::newRow("two runs, two emotions")
        << QStringList{"experiment_condition_A.xml: fear", "experiment_condition_A.xml: happy",
                       "experiment_condition_B.xml: fear", "experiment_condition_B.xml: happy"}
        << QStringList{"A", "A", "B", "B"};
    QTest::newRow("agents told apart at the end")
        << QStringList{"an emotion with a long name, n='agent 12'",
                       "an emotion with a long name, n='agent 13'"}
        << QStringList{"2", "3"};
    QTest::newRow("three runs in the middle")
        << QStringList{"simulation of the town square, seed 1, crowd panic level",
                       "simulation of the town square, seed 2, crowd panic level",
                       "simulation of the town square, seed 3, crowd panic level"}
        << QStringList{"1", "2", "3"};
}

void TestLegendFitter::elisionKeepsWhatTellsNamesApart()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, kept);
    auto plot = shownPlot(QSize(640, 400));
    QVERIFY(plot);
    for (const QString &name : std::as_const(names))
        plot->addPointSeries(PlotSeries{name, QColor(), {0, 1}, {0.5, 0.6}});
    layOut(plot.get());
    QCustomPlot *custom = customPlot(plot.get());
    const QList<ElidedLegendItem *> shown = entries(plot.get());
    QCOMPARE(shown.size(), names.size());
    QSet<QString> texts;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QString text = shown.at(i)->shownText();
        // Short enough for a third of the plot, so shortened at all.
        QVERIFY2(text != names.at(i), qPrintable(text));
        // Integer division: a plot 640 wide allows an entry 213 pixels.
        QVERIFY(shown.at(i)->outerRect().width() <= custom->width() / 3);
        QVERIFY2(text.contains(kept.at(i)), qPrintable(text));
        texts.insert(text);
    }
    // The set drops duplicates, so equal sizes mean that no two names were shortened to the same
    // text.
    QCOMPARE(texts.size(), names.size());
}

void TestLegendFitter::elisionCutsSharedPartsFirst_data()
{
    QTest::addColumn<QString>("name");
    // Head and tail are the lengths of the shared start and end. In "long_run_name_A.xml: fear"
    // the first 14 characters and the last 10 are shared, which leaves only "A" to tell the name
    // apart.
    QTest::addColumn<int>("head");
    QTest::addColumn<int>("tail");
    QTest::addColumn<QString>("widthOf");
    QTest::addColumn<QString>("shown");
    const QString mark(QChar(0x2026));
    QTest::newRow("fits: whole") << "fear" << 0 << 0 << "fear"
                                 << "fear";
    // The limit is the width of "A" alone, yet the mark is still expected: the distinguishing part
    // is kept even when the result is wider than allowed.
    QTest::newRow("the rest stays whole past the width")
        << "long_run_name_A.xml: fear" << 14 << 10 << "A" << mark + "A";
    // The limit has room for three letters of the head and two of the tail; the expected text
    // spends it as four and one.
    QTest::newRow("head and tail shortened by turns")
        << "long_run_name_A.xml: fear" << 14 << 10 << "lon" + mark + "A" + mark + "ar"
        << "long" + mark + "A" + mark + "r";
    QTest::newRow("tail left out whole: one mark")
        << "long_run_name_A.xml: fear" << 14 << 10 << "lo" + mark + "A"
        << "lo" + mark + "A";
    // With no shared parts the cut falls inside the name: 17 characters stay at the start and 4 at
    // the end.
    QTest::newRow("nothing shared: the middle goes, the start keeps most")
        << "an emotion with a very long name, n='agent 12'" << 0 << 0
        << "an emotion with a" + mark + " 12'"
        << "an emotion with a" + mark + " 12'";
}

void TestLegendFitter::elisionCutsSharedPartsFirst()
{
    QFETCH(QString, name);
    QFETCH(int, head);
    QFETCH(int, tail);
    QFETCH(QString, widthOf);
    QFETCH(QString, shown);
    // The limit is given as the width of a sample text in this same font, so the rows hold no
    // pixel numbers that would change with the machine's font.
    const QFontMetrics metrics(QApplication::font());
    QCOMPARE(ElidedLegendItem::elide(name, head, tail, metrics, metrics.horizontalAdvance(widthOf)),
             shown);
}

void TestLegendFitter::entriesLaidInOnceEach_data()
{
    QTest::addColumn<int>("place");
    QTest::newRow("right") << 0;
    QTest::newRow("below") << 1;
}

void TestLegendFitter::entriesLaidInOnceEach()
{
    QFETCH(int, place);
    // The bound below is 12 * 400 = 4800 adoptions. Laying all entries in anew on each addition
    // would take about 400 * 401 / 2 = 80,200, so the two cases lie far apart.
    constexpr int names = 400;
    auto plot = shownPlot(QSize(800, 500));
    QVERIFY(plot);
    plot->findChild<QComboBox *>(QStringLiteral("legendPlace"))->setCurrentIndex(place);
    // Installed after the legend's place is chosen and before the first series, so only the
    // adoptions caused by adding and drawing are counted.
    Adoptions adoptions;
    customPlot(plot.get())->legend->installEventFilter(&adoptions);
    for (int i = 0; i < names; ++i) {
        plot->addPointSeries(
            PlotSeries{QStringLiteral("emotion%1").arg(i), QColor(), {0, 1}, {0.25, 0.5}});
        // Drawn now and then, as a window that grows is.
        if (i % 50 == 0)
            layOut(plot.get());
    }
    layOut(plot.get());
    QCOMPARE(entries(plot.get()).size(), names);
    // Each entry laid in once, and again only when the columns change:
    // never once per entry for every entry.
    QVERIFY2(adoptions.count <= 12 * names, qPrintable(QString::number(adoptions.count)));
}

void TestLegendFitter::manyNamesCostInProportion()
{
    // If 200 names take 10 ms, the limit for 800 is 8 * 10 + 20 = 100 ms: growth in proportion
    // gives about 40, quadratic growth about 160. The fixed 20 ms absorbs jitter when the times
    // are very small.
    const double few = millisecondsFor(200);
    const double many = millisecondsFor(800);
    QVERIFY(few >= 0 && many >= 0);
    // Four times the names: about four times the time, far from sixteen.
    QVERIFY2(many < 8 * few + 20, qPrintable(QStringLiteral("%1 ms, %2 ms").arg(few).arg(many)));
}

ORVELLE_TEST_CLASS(TestLegendFitter)
