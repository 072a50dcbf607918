/*
 * Opens plot windows on a main window, changes the runs beneath them, and compares what the plots
 * then draw. Expected contents often come from a second plot opened on the new state, so few
 * numbers are written out. contents() turns a plot into strings for that comparison. Windows are
 * held through QPointer, which turns null on deletion, and where one should be gone the test first
 * delivers the deferred deletes itself. The folder, the message box answerer and the static
 * progressive threshold are set anew around each test and each data row.
 */
#include "dataplot.h"
#include "mappingrawdata.h"
#include "modalanswerer.h"
#include "orvellemainwindow.h"
#include "plotwindows.h"
#include "recordingsession.h"
#include "recordingwriter.h"
#include "temporaryfolder.h"
#include "testclasses.h"
#include "tworuns.h"
#include "windowplots.h"

#include <QPointer>
#include <QtTest>

namespace {

// a1 and a2 over two frames, with a goal and a belief each...
const QStringList firstReading{QStringLiteral("0: a1 happy=0.5 +find_food ~lake | a2 fear=1"),
                               QStringLiteral("1: a1 happy=0.7 +find_food | a2 fear=0.5")};
// ...and read anew: other values, another goal and belief, a third frame.
const QStringList secondReading{QStringLiteral("0: a1 happy=0.2 +go_home ~wolf | a2 fear=0.3"),
                                QStringLiteral("1: a1 happy=0.4 fear=0.8 | a2 fear=0.1"),
                                QStringLiteral("2: a1 happy=0.6 +go_home | a2 happy=0.9")};

// What a window shows, series by series, for comparing two windows.
QStringList contents(const DataPlot *plot)
{
    // Each series becomes one string, its name and then its points, so 0.5 at time 0 reads
    // "0=0.5". Comparing two lists thus checks names, points and the order of the series together.
    // Needs at least as many values as times.
    QStringList shown;
    for (const PlotSeries &series : plot->allSeries()) {
        QStringList points;
        for (qsizetype i = 0; i < series.times.size(); ++i)
            points << QStringLiteral("%1=%2").arg(series.times.at(i)).arg(series.values.at(i));
        shown << series.name + QStringLiteral(": ") + points.join(QLatin1Char(' '));
    }
    return shown;
}

// Matches part of a name, so a file name is enough to find the series of one run.
bool anyNamed(const DataPlot *plot, const QString &part)
{
    for (const PlotSeries &series : plot->allSeries()) {
        if (series.name.contains(part))
            return true;
    }
    return false;
}

} // namespace

// Plot windows over runs read anew or closed: they stay open, and show what
// the runs on screen hold.
class TestRunPlots : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reloadRefillsThePlot_data();
    void reloadRefillsThePlot();
    void rewrittenFollowedFileRefillsThePlot();
    void closingOneRunTakesOnlyItsSeries_data();
    void closingOneRunTakesOnlyItsSeries();
    void windowLeftWithoutSeriesCloses();
    void replacementWaitsToCloseThePlots_data();
    void replacementWaitsToCloseThePlots();

private:
    std::unique_ptr<TemporaryFolder> folder;
    std::unique_ptr<ModalAnswerer> answerer;
};

// Called before each data row too, so rows that write the same run.xml don't share it.
void TestRunPlots::init()
{
    folder = std::make_unique<TemporaryFolder>();
    answerer = std::make_unique<ModalAnswerer>();
}

void TestRunPlots::cleanup()
{
    // Rows that lower the threshold to 1 would otherwise make later loads progressive as well.
    OrvelleMainWindow::setProgressiveThreshold(OrvelleMainWindow::defaultProgressiveBytes);
    answerer.reset();
    folder.reset();
}

void TestRunPlots::reloadRefillsThePlot_data()
{
    // The kind travels as an int, which QtTest can store without a metatype declared for the enum;
    // the test casts it back.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("progressive");
    QTest::newRow("emotions") << int(PlotKind::Emotions) << false;
    QTest::newRow("goals") << int(PlotKind::Goals) << false;
    QTest::newRow("beliefs") << int(PlotKind::Beliefs) << false;
    QTest::newRow("averages") << int(PlotKind::Average) << false;
    QTest::newRow("shares") << int(PlotKind::Shares) << false;
    QTest::newRow("group average") << int(PlotKind::GroupAverage) << false;
    QTest::newRow("group shares") << int(PlotKind::GroupShares) << false;
    QTest::newRow("emotions, shown while it loads") << int(PlotKind::Emotions) << true;
    QTest::newRow("averages, shown while it loads") << int(PlotKind::Average) << true;
    QTest::newRow("shares, shown while it loads") << int(PlotKind::Shares) << true;
}

void TestRunPlots::reloadRefillsThePlot()
{
    QFETCH(int, kind);
    QFETCH(bool, progressive);
    const QString path =
        folder->write(QStringLiteral("run.xml"), RecordingWriter::fromFrameLines(firstReading));
    OrvelleMainWindow window(path);
    QVERIFY(!window.startOutcome().failed);
    // Handed over for every kind, whether or not the kind is a group one. a1 is in both readings,
    // so the group still has its member after the reload.
    const AgentGroup group = AgentGroup::fromIds(QStringLiteral("g"), {QStringLiteral("a1")});
    window.selectAgent(QStringLiteral("a1"));
    plotInWindow(window, PlotKind(kind), group);
    QCOMPARE(window.getPlotWindows()->windows().size(), 1);
    const QPointer<DataPlot> plot = window.getPlotWindows()->windows().first();
    // The series may come after the window. Reading them too early would leave "before" empty, and
    // the last check would then prove nothing.
    QTRY_VERIFY(!plot->allSeries().isEmpty());
    const QString title = plot->windowTitle();
    const QStringList before = contents(plot);

    folder->write(QStringLiteral("run.xml"), RecordingWriter::fromFrameLines(secondReading));
    // Lowered only after the first load, so just the reload is shown while it loads; any recording
    // is larger than one byte.
    if (progressive)
        OrvelleMainWindow::setProgressiveThreshold(1);
    window.reloadRecording(path);
    QTRY_VERIFY(!window.isLoading());
    QCOMPARE(window.getSessions().size(), 1);
    // The first reading has 2 frames and the second 3, so the count shows which one is on screen.
    QCOMPARE(window.getSessions().first()->model()->getFrames().size(), 3);

    // The same window, with the new reading's series: those a plot of it
    // opened now shows.
    QVERIFY(plot);
    QCOMPARE(window.getPlotWindows()->windows(), QList<DataPlot *>{plot.data()});
    QCOMPARE(plot->windowTitle(), title);
    // A second window of the same kind, filled from the new reading alone, serves as the expected
    // result.
    plotInWindow(window, PlotKind(kind), group);
    QCOMPARE(window.getPlotWindows()->windows().size(), 2);
    const DataPlot *fresh = window.getPlotWindows()->windows().last();
    QTRY_VERIFY(!fresh->allSeries().isEmpty());
    // Polled, since the old window may be refilled later than the new one is filled.
    QTRY_COMPARE(contents(plot), contents(fresh));
    // Keeps the test from passing when both windows agree on the old reading.
    QVERIFY(contents(plot) != before);
}

void TestRunPlots::rewrittenFollowedFileRefillsThePlot()
{
    // Written without an end, so the file still counts as growing and the window goes on following
    // it.
    const QString path =
        folder->write(QStringLiteral("growing.xml"),
                      RecordingWriter::growingStart() + RecordingWriter::compactFrames(0, 3));
    OrvelleMainWindow window;
    window.followRecording(path);
    QTRY_COMPARE(window.getSessions().size(), 1);
    QTRY_COMPARE(window.getSessions().first()->model()->getFrames().size(), 3);
    window.selectAgent(QStringLiteral("a0"));
    window.plotEmotions();
    window.plotShares();
    const QList<DataPlot *> opened = window.getPlotWindows()->windows();
    QCOMPARE(opened.size(), 2);
    const QPointer<DataPlot> emotions = opened.at(0);
    const QPointer<DataPlot> shares = opened.at(1);
    // The frames are numbered from 0, hence the times 0, 1, 2. value(0) gives an empty series when
    // there is none, so a missing one fails the comparison without an assert.
    QCOMPARE(emotions->allSeries().value(0).times, QVector<double>({0, 1, 2}));

    // The simulation starts again: the file is cut and written anew, longer.
    QByteArray again = RecordingWriter::growingStart();
    // Times 10 to 15 share nothing with the old 0 to 2, so a point left from the first reading
    // would show.
    for (int i = 0; i < 6; ++i)
        again += RecordingWriter::compactFrame(10 + i, 2);
    // Being longer than before, the new file can't be told from a grown one by its size alone.
    folder->write(QStringLiteral("growing.xml"), again);
    QTRY_COMPARE(window.getSessions().first()->model()->getFrames().size(), 6);
    QVERIFY(emotions);
    QVERIFY(shares);
    QTRY_COMPARE(emotions->allSeries().value(0).times, QVector<double>({10, 11, 12, 13, 14, 15}));
    // The new series must take the old one's place; added beside it, it would make two.
    QCOMPARE(emotions->allSeries().size(), 1);
    QCOMPARE(shares->allSeries().value(0).times, QVector<double>({10, 11, 12, 13, 14, 15}));
    QVERIFY(answerer->boxes.isEmpty());
}

void TestRunPlots::closingOneRunTakesOnlyItsSeries_data()
{
    QTest::addColumn<bool>("closeFirst");
    QTest::newRow("the first run") << true;
    QTest::newRow("the second run") << false;
}

void TestRunPlots::closingOneRunTakesOnlyItsSeries()
{
    QFETCH(bool, closeFirst);
    const QString runA =
        folder->write(QStringLiteral("A.xml"), RecordingWriter::fromFrameLines(TwoRuns::framesA()));
    const QString runB =
        folder->write(QStringLiteral("B.xml"), RecordingWriter::fromFrameLines(TwoRuns::framesB()));
    OrvelleMainWindow window(QStringList{runA, runB});
    QCOMPARE(window.getSessions().size(), 2);
    // a1 is in both runs.
    window.selectAgent(QStringLiteral("a1"));
    window.plotEmotions();
    window.plotAllEmotions();
    window.plotGroupAverage(AgentGroup::fromIds(QStringLiteral("g"), {QStringLiteral("a1")}));
    const QList<DataPlot *> opened = window.getPlotWindows()->windows();
    QCOMPARE(opened.size(), 3);
    QList<QPointer<DataPlot>> plots;
    for (DataPlot *plot : opened) {
        // Both runs have to be in each window before one is closed, or the missing name later
        // would prove nothing.
        QTRY_VERIFY(anyNamed(plot, QStringLiteral("A.xml: ")));
        QVERIFY(anyNamed(plot, QStringLiteral("B.xml: ")));
        plots.append(plot);
    }

    RecordingSession *closing = window.getSessions().at(closeFirst ? 0 : 1);
    const QString staying = closeFirst ? runB : runA;
    // closeRun() takes no argument and closes the focused run, so the session's own signal first
    // moves the focus to the run meant to go.
    emit closing->focusRequested(closing);
    window.closeRun();
    QCOMPARE(window.getSessions().size(), 1);
    QCOMPARE(window.getSessions().first()->fileName(), staying);

    // Every window stays with the other run's series, which a plot of that
    // run alone shows.
    QCOMPARE(window.getPlotWindows()->windows().size(), 3);
    QList<QStringList> kept;
    for (const QPointer<DataPlot> &plot : std::as_const(plots)) {
        QVERIFY(plot);
        QTRY_VERIFY(!plot->allSeries().isEmpty());
        // Looks for the bare file name, without the colon used above, so any mention of the closed
        // run in a series name counts.
        QVERIFY(!anyNamed(plot, closeFirst ? QStringLiteral("A.xml") : QStringLiteral("B.xml")));
        kept << contents(plot);
    }
    // Opened in the same order as the first three, so old window i pairs with new window 3 + i:
    // the averages kept at 1 are compared with those at 4.
    window.plotEmotions();
    window.plotAllEmotions();
    window.plotGroupAverage(AgentGroup::fromIds(QStringLiteral("g"), {QStringLiteral("a1")}));
    const QList<DataPlot *> now = window.getPlotWindows()->windows();
    QCOMPARE(now.size(), 6);
    for (int i = 0; i < 3; ++i) {
        QTRY_VERIFY(!now.at(3 + i)->allSeries().isEmpty());
        QCOMPARE(kept.at(i), contents(now.at(3 + i)));
    }
}

void TestRunPlots::windowLeftWithoutSeriesCloses()
{
    const QString runA =
        folder->write(QStringLiteral("A.xml"), RecordingWriter::fromFrameLines(TwoRuns::framesA()));
    const QString runB =
        folder->write(QStringLiteral("B.xml"), RecordingWriter::fromFrameLines(TwoRuns::framesB()));
    OrvelleMainWindow window(QStringList{runA, runB});
    RecordingSession *second = window.getSessions().at(1);
    // Puts the focus on B before plotting, because the shares plotted and the run closed below are
    // those of the focused run.
    emit second->focusRequested(second);
    // a3 is B's alone; B's shares have a window of their own.
    window.selectAgent(QStringLiteral("a3"));
    window.plotEmotions();
    window.plotShares();
    window.plotAllEmotions();
    const QList<DataPlot *> opened = window.getPlotWindows()->windows();
    QCOMPARE(opened.size(), 3);
    const QPointer<DataPlot> agent = opened.at(0);
    const QPointer<DataPlot> shares = opened.at(1);
    const QPointer<DataPlot> averages = opened.at(2);

    window.closeRun();
    QCOMPARE(window.getSessions().size(), 1);
    // QPointers stay set until a deferred delete is delivered. This delivers the pending ones for
    // all objects at once, without waiting for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!agent);
    QVERIFY(!shares);
    QVERIFY(averages);
    // The averages window drew from both runs, so it still has A's series and is the one that
    // stays.
    QCOMPARE(window.getPlotWindows()->windows(), QList<DataPlot *>{averages.data()});
    QTRY_VERIFY(!averages->allSeries().isEmpty());
    QVERIFY(!anyNamed(averages, QStringLiteral("B.xml")));

    // The last run closed, the last window goes too.
    window.closeRun();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!averages);
    QVERIFY(window.getPlotWindows()->windows().isEmpty());
}

void TestRunPlots::replacementWaitsToCloseThePlots_data()
{
    QTest::addColumn<bool>("fails");
    // The error comes after two good frames, when the replacement may already be on screen and has
    // to be taken back.
    QTest::newRow("a replacement that fails after its first frames") << true;
    QTest::newRow("a replacement read to its end") << false;
}

void TestRunPlots::replacementWaitsToCloseThePlots()
{
    QFETCH(bool, fails);
    const QString path =
        folder->write(QStringLiteral("run.xml"), RecordingWriter::fromFrameLines(firstReading));
    OrvelleMainWindow window(path);
    window.selectAgent(QStringLiteral("a1"));
    window.plotEmotions();
    // value(0) gives null when no window was opened, which the next check reports.
    const QPointer<DataPlot> plot = window.getPlotWindows()->windows().value(0);
    QVERIFY(plot);
    const QStringList before = contents(plot);

    // Shown from its first frames while it loads, another recording takes
    // the window's place.
    const QString other =
        folder->write(QStringLiteral("other.xml"),
                      RecordingWriter::growingStart() + RecordingWriter::compactFrames(0, 2) +
                          (fails ? QByteArray("< oops") : RecordingWriter::compactEnd().toUtf8()));
    // Set after the first recording is open, so only the replacement is shown before it is fully
    // read.
    OrvelleMainWindow::setProgressiveThreshold(1);
    window.openRecording(other);
    QTRY_VERIFY(!window.isLoading());
    if (fails) {
        // The run shown before comes back, and its plot with it.
        QTRY_COMPARE(answerer->boxes.size(), 1);
        QCOMPARE(window.getSessions().size(), 1);
        QCOMPARE(window.getSessions().first()->fileName(), path);
        QVERIFY(plot);
        // Pointer and contents are both checked: the window must neither have been closed nor have
        // come back with other series.
        QCOMPARE(contents(plot), before);
    } else {
        QCOMPARE(window.getSessions().first()->fileName(), other);
        // Read to its end, the replacement leaves the old run no way back, so the window that
        // plotted it is deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!plot);
    }
}

ORVELLE_TEST_CLASS(TestRunPlots)
#include "test_runplots.moc"
