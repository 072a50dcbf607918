/*
 * Checks the main window with several recordings open at once: they share one clock, one agent
 * selection, one colour per emotion and one legend filter. Tests build a window from small
 * recordings in a fresh temporary folder, drive it through public calls, buttons or signals
 * emitted by hand, then compare maps, labels and plots. Sessions keep the order they were opened
 * in, so index 0 is the first run, and that run has the focus until another takes it. Loading,
 * averaging and dialogs finish in the event loop, so their results are awaited with the QTRY
 * macros.
 */
#include "dataplot.h"
#include "liveheap.h"
#include "maplegend.h"
#include "mappingrawdata.h"
#include "modalanswerer.h"
#include "orvelleactions.h"
#include "orvellemainwindow.h"
#include "playback.h"
#include "plottesthelpers.h"
#include "plotwindows.h"
#include "recordingsession.h"
#include "recordingtext.h"
#include "recordingwriter.h"
#include "spacialandtemporalmapwidget.h"
#include "testclasses.h"
#include "tworuns.h"

#include <QAction>
#include <QGraphicsView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

// Several runs side by side in the window, on one clock.
class TestRuns : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function, and around each row of a
    // data-driven one, so no test sees files left by another.
    void init();
    void cleanup();
    void oneClockDrivesEveryRun();
    // Qt Test finds the table of a test by its name with _data added, so the two have to be
    // renamed together.
    void captionsAndTitle_data();
    void captionsAndTitle();
    void selectionFollowsIdAcrossRuns();
    void emotionsKeepOneColour();
    void legendFilterAppliesToEveryRun();
    void oneLegendBesideSeveralRuns();
    void agentPlotsHoldEveryRun();
    void agentTheFocusedRunLacksIsPlotted();
    void plotButtonsNeedAnAgent();
    void averagesOfEveryRun();
    void plotsNameTheirRuns();
    void plotWindowsOpenOnTheScreen();
    void exportMapShowsEveryRun();
    void closingARunFreesIt();
    void fifthRunIsRefused();
    void failedRunLeavesTheOthers();
    void runsApartInTime();
    void linkedViewsZoomTogether();
    void closingTheLastRunAsksForAFile();

private:
    // A frame is one text line such as "0: a1 happy=0.5 | a2 fear=1": the time, then the agents
    // with their states, parted by bars.
    QString write(const QString &name, const QStringList &frames,
                  const QStringList &colors = {}) const;
    static QStringList shownTimes(const OrvelleMainWindow &window);
    static QString frameInfo(const OrvelleMainWindow &window);

    // Held by pointer so that init() can make a new folder for each test and cleanup() can delete
    // it while the test object lives on.
    std::unique_ptr<QTemporaryDir> dir;
    // Full paths into dir, good only between init() and cleanup().
    QString runA;
    QString runB;
};

// The file closes as it goes out of scope at the return, so the caller gets a path whose contents
// are complete. A file of the same name is replaced.
QString TestRuns::write(const QString &name, const QStringList &frames,
                        const QStringList &colors) const
{
    const QString path = dir->filePath(name);
    QFile file(path);
    // The Qt Test macros return without a value on failure, which a function returning a QString
    // cannot do, so a failed open ends the program instead.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(RecordingWriter::fromFrameLines(frames, colors));
    return path;
}

// Gives the time of the frame each map shows, which can differ from the clock's time. The list is
// in session order, and QString::number turns 0.5 into "0.5" and 1.0 into "1", the form the
// expected lists use.
QStringList TestRuns::shownTimes(const OrvelleMainWindow &window)
{
    QStringList times;
    for (const RecordingSession *session : window.getSessions())
        times << QString::number(session->map()->getShownTime());
    return times;
}

// The label is looked up by object name, so the name here must match the one the window gives it;
// findChild returns null otherwise.
QString TestRuns::frameInfo(const OrvelleMainWindow &window)
{
    return window.findChild<QLabel *>(QStringLiteral("frameInfoLabel"))->text();
}

void TestRuns::init()
{
    dir = std::make_unique<QTemporaryDir>();
    // On failure this leaves init() at once, before write() would use the folder.
    QVERIFY(dir->isValid());
    runA = write(QStringLiteral("A.xml"), TwoRuns::framesA());
    runB = write(QStringLiteral("B.xml"), TwoRuns::framesB());
}

void TestRuns::cleanup()
{
    // Destroying the QTemporaryDir also removes the folder with the recordings in it.
    dir.reset();
}

// A has frames at 0, 1 and 2 and B at 0.5 and 1.5. The clock steps through the two sets merged in
// order, and a run without a frame at the clock's time keeps showing its latest earlier one.
void TestRuns::oneClockDrivesEveryRun()
{
    OrvelleMainWindow window(QStringList{runA, runB});
    QVERIFY(!window.startOutcome().failed);
    QCOMPARE(window.getSessions().size(), 2);
    Playback *clock = window.getPlayback();
    QCOMPARE(clock->times(), QVector<double>({0, 0.5, 1, 1.5, 2}));
    // Before B's first frame B shows that first frame.
    QCOMPARE(shownTimes(window), QStringList({"0", "0.5"}));
    QCOMPARE(frameInfo(window), QStringLiteral("Step 1 / 5, total 2 sec"));

    // The shown times after each step, A then B. The step to 0.5 changes nothing: A has no frame
    // there and B already shows its first. The step to 1 moves A alone, 1.5 moves B alone, and 2
    // moves A again.
    const QList<QStringList> expected = {{"0", "0.5"}, {"1", "0.5"}, {"1", "1.5"}, {"2", "1.5"}};
    for (qsizetype step = 0; step < expected.size(); ++step) {
        clock->stepForward();
        QCOMPARE(shownTimes(window), expected.at(step));
    }
    QCOMPARE(frameInfo(window), QStringLiteral("Step 5 / 5, total 2 sec"));
    QCOMPARE(
        window.findChild<QTextBrowser *>(QStringLiteral("currentTimeTextBrowser"))->toPlainText(),
        QStringLiteral("2 sec"));

    // Playing runs both maps off the one timer and stops at the end.
    QSignalSpy finished(clock, &Playback::finished);
    clock->first();
    clock->play();
    // Four steps lead from the first of the five times to the last. Calling playStep() directly
    // spares the test from waiting on the timer.
    for (int i = 0; i < 4; ++i)
        clock->playStep();
    QCOMPARE(finished.size(), 1);
    QVERIFY(!clock->isPlaying());
    QCOMPARE(shownTimes(window), QStringList({"2", "1.5"}));
    const QSize iconSize(16, 16);
    // QIcon has no comparison of its own, so both icons are drawn at the same size and compared as
    // images. At the end the button must offer play again, not pause.
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("playPauseButton"))
                 ->icon()
                 .pixmap(iconSize)
                 .toImage(),
             window.style()->standardIcon(QStyle::SP_MediaPlay).pixmap(iconSize).toImage());
}

// Rows hold bare file names because this runs before init(), when there is no folder yet; the test
// itself turns them into paths.
void TestRuns::captionsAndTitle_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("title");
    // The place of each run in the grid, x being the column and y the row.
    QTest::addColumn<QList<QPoint>>("cells");

    QTest::newRow("one") << QStringList{"A.xml"} << QStringList{"A.xml"}
                         << QStringLiteral("A.xml - Orvelle") << QList<QPoint>{{0, 0}};
    QTest::newRow("two in a row") << QStringList{"A.xml", "B.xml"} << QStringList{"A.xml", "B.xml"}
                                  << QStringLiteral("A.xml | B.xml - Orvelle")
                                  << QList<QPoint>{{0, 0}, {1, 0}};
    // A repeated file name gets a number in its caption, so that titles and plots can tell the two
    // runs apart.
    QTest::newRow("same file twice")
        << QStringList{"A.xml", "A.xml"} << QStringList{"A.xml", "A.xml (2)"}
        << QStringLiteral("A.xml | A.xml (2) - Orvelle") << QList<QPoint>{{0, 0}, {1, 0}};
    // The third run starts a second row, so its cell is column 0, row 1. The number counts runs of
    // the same name, not places: the second A.xml is (2) although it is the third run.
    QTest::newRow("three two by two")
        << QStringList{"A.xml", "B.xml", "A.xml"} << QStringList{"A.xml", "B.xml", "A.xml (2)"}
        << QStringLiteral("A.xml | B.xml | A.xml (2) - Orvelle")
        << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}};
}

void TestRuns::captionsAndTitle()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, captions);
    QFETCH(QString, title);
    QFETCH(QList<QPoint>, cells);

    QStringList paths;
    for (const QString &file : files)
        paths << dir->filePath(file);
    OrvelleMainWindow window(paths);
    // A child widget counts as visible only once its window is shown, and the layout gives the
    // cells their places then, so both checks below need the window on screen.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), title);
    const QList<RecordingSession *> sessions = window.getSessions();
    QCOMPARE(sessions.size(), captions.size());
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        QCOMPARE(sessions.at(i)->caption(), captions.at(i));
        auto *label = sessions.at(i)->view()->findChild<QLabel *>(QStringLiteral("runCaption"));
        // A run on its own is named by the window title already, so its caption stays hidden.
        QCOMPARE(label->isVisible(), sessions.size() > 1);
    }
    // The grid: left of and above one another as the cells say.
    for (qsizetype i = 1; i < sessions.size(); ++i) {
        // A view's own position is relative to its parent, so both corners are converted to window
        // coordinates before they are compared. For the third of three runs x equals that of the
        // first and y is greater.
        const QPoint here = sessions.at(i)->view()->mapTo(&window, QPoint());
        const QPoint first = sessions.first()->view()->mapTo(&window, QPoint());
        QCOMPARE(here.x() > first.x(), cells.at(i).x() > 0);
        QCOMPARE(here.y() > first.y(), cells.at(i).y() > 0);
    }
}

// Selection is carried between runs by agent id. A run that lacks the id keeps what it had, while
// the panel still names the id that was asked for.
void TestRuns::selectionFollowsIdAcrossRuns()
{
    OrvelleMainWindow window(QStringList{runA, runB});
    const QList<RecordingSession *> sessions = window.getSessions();
    auto *agentLabel = window.findChild<QLabel *>(QStringLiteral("nAgentLabel"));

    window.selectAgent(QStringLiteral("a1"));
    for (const RecordingSession *session : sessions) {
        const SpacialAndTemporalMapWidget *map = session->map();
        // The selected agent is looked up in the map's own list, so the ids are compared rather
        // than the positions, which need not agree between runs. With nothing selected value()
        // gives an empty string and the comparison fails cleanly.
        QCOMPARE(map->getAgentIds().value(map->getSelectedAgent()), QStringLiteral("a1"));
    }
    QCOMPARE(agentLabel->text(), QStringLiteral("a1"));

    // An id only one run has: the other keeps its selection.
    window.selectAgent(QStringLiteral("a3"));
    const SpacialAndTemporalMapWidget *mapA = sessions.at(0)->map();
    const SpacialAndTemporalMapWidget *mapB = sessions.at(1)->map();
    QCOMPARE(mapA->getAgentIds().value(mapA->getSelectedAgent()), QStringLiteral("a1"));
    QCOMPARE(mapB->getAgentIds().value(mapB->getSelectedAgent()), QStringLiteral("a3"));
    // The panel shows the focused run (A), which lacks a3.
    QCOMPARE(agentLabel->text(), QStringLiteral("a3 (absent now)"));

    // A click on B's map focuses B: the panel shows B's agent and names B.
    emit sessions.at(1)->focusRequested(sessions.at(1));
    // Focus changes the panel but not the selection: a3 was "absent now" while A had the focus and
    // is an ordinary agent once B has it.
    QCOMPARE(window.getFocusedSession(), sessions.at(1));
    QCOMPARE(agentLabel->text(), QStringLiteral("a3"));
    QVERIFY(window.findChild<QGroupBox *>(QStringLiteral("agentInfoGroupBox"))
                ->title()
                .endsWith(QStringLiteral("B.xml")));
}

// Emotions are coloured in the order the runs join. The first run keeps the colours it would have
// alone, and a later run adds colours just for emotions that are new.
void TestRuns::emotionsKeepOneColour()
{
    OrvelleMainWindow window(QStringList{runA, runB});
    const SpacialAndTemporalMapWidget *mapA = window.getSessions().at(0)->map();
    const SpacialAndTemporalMapWidget *mapB = window.getSessions().at(1)->map();
    // A recording with the emotions happy and fear alone, loaded outside the window, tells which
    // colours they get when no second run is involved.
    const auto ownColours =
        loadRecording(RecordingWriter::fromFrameLines({"0: a1 happy=0.5 | a2 fear=1"}));
    // The loaded recording is dereferenced below, so a failed load has to stop the test here.
    QVERIFY(ownColours);
    // The first run's colours stand, in both maps.
    for (const QString &emotion : {QStringLiteral("happy"), QStringLiteral("fear")}) {
        QCOMPARE(mapA->getEmotionColor(emotion), ownColours->getEmotionPalette().color(emotion));
        QCOMPARE(mapB->getEmotionColor(emotion), mapA->getEmotionColor(emotion));
    }
    // B's own emotion takes a colour of its own, the same in A's legend.
    const QColor anger = mapB->getEmotionColor(QStringLiteral("anger"));
    QCOMPARE(mapA->getEmotionColor(QStringLiteral("anger")), anger);
    QVERIFY(anger != mapA->getEmotionColor(QStringLiteral("happy")));
    QVERIFY(anger != mapA->getEmotionColor(QStringLiteral("fear")));
}

void TestRuns::legendFilterAppliesToEveryRun()
{
    OrvelleMainWindow window(QStringList{runA, runB});
    SpacialAndTemporalMapWidget *mapA = window.getSessions().at(0)->map();
    SpacialAndTemporalMapWidget *mapB = window.getSessions().at(1)->map();
    // Hidden through B's map and shown again through A's, so the filter is checked in both
    // directions.
    mapB->toggleEmotion(QStringLiteral("happy"));
    QVERIFY(mapA->isEmotionHidden(QStringLiteral("happy")));
    QVERIFY(mapB->isEmotionHidden(QStringLiteral("happy")));
    mapA->toggleEmotion(QStringLiteral("happy"));
    QVERIFY(!mapB->isEmotionHidden(QStringLiteral("happy")));
}

namespace {

// The legend a map holds in its own row, beside its view.
MapLegend *ownLegend(SpacialAndTemporalMapWidget *map)
{
    // The search covers the map's descendants alone, so it does not find the legend the window
    // shares between runs.
    return map->findChild<MapLegend *>();
}

// The width left to the drawing itself, without the legend when that takes room in the same row.
int viewWidth(SpacialAndTemporalMapWidget *map)
{
    return map->findChild<QGraphicsView *>()->width();
}

} // namespace

// Follows the legend from one run to two and back: a single map shows its own legend, several maps
// hide theirs in favour of a shared one beside the grid.
void TestRuns::oneLegendBesideSeveralRuns()
{
    OrvelleMainWindow window(QStringList{runA});
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SpacialAndTemporalMapWidget *mapA = window.getSessions().at(0)->map();
    QVERIFY(ownLegend(mapA)->isVisible());
    const auto *shared = window.findChild<MapLegend *>(QStringLiteral("sharedLegend"));
    // The shared legend may not exist yet with one run, so a null pointer is as good as a hidden
    // one. It is looked up again once a second run is open.
    QVERIFY(!shared || !shared->isVisible());
    // One run: its legend takes room in the map's own row.
    QCoreApplication::processEvents();
    // Kept from the single-run layout, because the maps' own legends are hidden later and the
    // check on the view widths needs a legend's width to compare with.
    const int oneRunLegend = ownLegend(mapA)->width();
    QVERIFY(oneRunLegend > 0);
    QVERIFY(viewWidth(mapA) <= mapA->width() - oneRunLegend);

    window.openBeside(runB);
    // openBeside() returns before the file is read, so the session count is checked only when
    // loading is over.
    QTRY_VERIFY(!window.isLoading());
    QCOMPARE(window.getSessions().size(), 2);
    SpacialAndTemporalMapWidget *mapB = window.getSessions().at(1)->map();
    shared = window.findChild<MapLegend *>(QStringLiteral("sharedLegend"));
    QVERIFY(shared);
    QTRY_VERIFY(shared->isVisible());
    QVERIFY(!ownLegend(mapA)->isVisible());
    QVERIFY(!ownLegend(mapB)->isVisible());
    // It holds the emotions of both runs, A's and the one only B has.
    const auto *entries = shared->findChild<QListWidget *>();
    QStringList names;
    // Each emotion must match exactly one entry: none would mean that a run was left out, two that
    // the runs were listed separately. filter() matches part of a text, so entries may say more
    // than the name.
    for (int i = 0; i < entries->count(); ++i)
        names << entries->item(i)->text();
    for (const QString &emotion :
         {QStringLiteral("happy"), QStringLiteral("fear"), QStringLiteral("anger")})
        QVERIFY2(names.filter(emotion).size() == 1, qPrintable(names.join(QLatin1Char(','))));
    // Beside the grid, right of every map, and the maps' views fill their
    // cells: no room goes to a legend of each.
    QCoreApplication::processEvents();
    for (SpacialAndTemporalMapWidget *map : {mapA, mapB}) {
        const QRect onWindow(map->mapTo(&window, QPoint(0, 0)), map->size());
        QVERIFY(shared->mapTo(&window, QPoint(0, 0)).x() >= onWindow.right());
        // Half the legend's width is the slack for frames and margins. With a legend of 120
        // pixels, a view still leaving room for one would be 120 narrower than its map and fail,
        // while one at most 59 narrower passes.
        QVERIFY2(
            viewWidth(map) > map->width() - oneRunLegend / 2,
            qPrintable(QStringLiteral("view %1 of map %2").arg(viewWidth(map)).arg(map->width())));
    }
    // Its entries act on every map, as a map's own legend does.
    emit const_cast<MapLegend *>(shared)->emotionClicked(QStringLiteral("happy"));
    QVERIFY(mapA->isEmotionHidden(QStringLiteral("happy")));
    QVERIFY(mapB->isEmotionHidden(QStringLiteral("happy")));

    // Back to one run: its own legend again.
    emit window.getSessions().at(1)->focusRequested(window.getSessions().at(1));
    window.closeRun();
    QCOMPARE(window.getSessions().size(), 1);
    QTRY_VERIFY(ownLegend(mapA)->isVisible());
    QVERIFY(!shared->isVisible());
}

// One agent plot covers all open runs that have the agent. The series go run by run in session
// order, each named after its file.
void TestRuns::agentPlotsHoldEveryRun()
{
    OrvelleMainWindow window(QStringList{runA, runB});
    window.selectAgent(QStringLiteral("a1"));
    window.plotEmotions();
    const QList<DataPlot *> plots = window.getPlotWindows()->windows();
    QCOMPARE(plots.size(), 1);
    QStringList names;
    for (const PlotSeries &series : plots.first()->allSeries())
        names << series.name;
    QCOMPARE(names.size(), 3);
    // Just the start of each name is compared, as more text can follow the emotion after a comma.
    QVERIFY2(names.at(0).startsWith(QStringLiteral("A.xml: happy")), qPrintable(names.join('|')));
    QVERIFY(names.at(1).startsWith(QStringLiteral("B.xml: happy")));
    QVERIFY(names.at(2).startsWith(QStringLiteral("B.xml: fear")));

    // The plot follows the clock and a click in it seeks the clock.
    emit plots.first()->seekRequested(1.6);
    // 1.6 is not among the clock's times 0, 0.5, 1, 1.5 and 2, so the seek lands on 1.5.
    QCOMPARE(window.getPlayback()->currentTime(), 1.5);
}

// What is plotted follows the agent last asked for, not the selection of the focused run, since
// that run may lack the agent and still hold an older one.
void TestRuns::agentTheFocusedRunLacksIsPlotted()
{
    OrvelleMainWindow window(QStringList{runA, runB});
    auto *plotButton = window.findChild<QPushButton *>(QStringLiteral("emotionsPlotPushButton"));
    // Returns the series names cut at the first comma and closes the plot windows, so that the
    // next call sees just what was plotted since.
    const auto plottedNames = [&window] {
        QStringList names;
        for (const DataPlot *plot : window.getPlotWindows()->windows()) {
            for (const PlotSeries &series : plot->allSeries())
                names << series.name.section(QLatin1Char(','), 0, 0);
        }
        window.getPlotWindows()->closeAll();
        return names;
    };
    // Only B has a3; the focused run is A.
    window.selectAgent(QStringLiteral("a3"));
    QCOMPARE(window.getFocusedSession(), window.getSessions().at(0));
    QVERIFY(plotButton->isEnabled());
    plotButton->click();
    QCOMPARE(plottedNames(), QStringList({"B.xml: anger"}));

    // A keeps a1 selected when a3 is chosen, but a3 is what is plotted.
    window.selectAgent(QStringLiteral("a1"));
    window.selectAgent(QStringLiteral("a3"));
    window.plotEmotions();
    QCOMPARE(plottedNames(), QStringList({"B.xml: anger"}));

    // B closed: the agent A has selected is the one.
    emit window.getSessions().at(1)->focusRequested(window.getSessions().at(1));
    window.closeRun();
    window.plotEmotions();
    // With one run left the file name is dropped from the series name, and a1, which A had kept
    // selected, is plotted instead of a3.
    QCOMPARE(plottedNames(), QStringList({"happy"}));
}

// Plots of one agent need a selection, plots of a whole run need just an open run; the two groups
// of buttons are checked apart as runs and selections come and go.
void TestRuns::plotButtonsNeedAnAgent()
{
    OrvelleMainWindow window(QStringList{runA, runB});
    const auto enabled = [&window](const char *name) {
        return window.findChild<QPushButton *>(QLatin1String(name))->isEnabled();
    };
    const QList<const char *> agentButtons = {"emotionsPlotPushButton", "goalsPlotPushButton",
                                              "beliefsPlotPushButton"};
    const QList<const char *> runButtons = {"emotionsPlotAllPushButton",
                                            "emotionsPlotSharesPushButton"};
    // The button's name is passed as the failure message, which tells which one of the loop was
    // wrong.
    for (const char *name : agentButtons)
        QVERIFY2(!enabled(name), name);
    for (const char *name : runButtons)
        QVERIFY2(enabled(name), name);

    // A click on an agent of B's map turns them on.
    emit window.getSessions().at(1)->map()->agentClicked(QStringLiteral("a3"));
    for (const char *name : agentButtons)
        QVERIFY2(enabled(name), name);

    // A run opened in place of both has no agent selected.
    window.openRecording(runA);
    QTRY_VERIFY(!window.isLoading());
    QCOMPARE(window.getSessions().size(), 1);
    for (const char *name : agentButtons)
        QVERIFY2(!enabled(name), name);
    window.selectAgent(QStringLiteral("a2"));
    QVERIFY(enabled("goalsPlotPushButton"));
    // An id no run has changes nothing.
    window.selectAgent(QStringLiteral("nobody"));
    QVERIFY(enabled("goalsPlotPushButton"));

    // Nothing open: every plot button is off.
    ModalAnswerer answerer;
    window.closeRun();
    for (const char *name : agentButtons + runButtons)
        QVERIFY2(!enabled(name), name);
}

void TestRuns::averagesOfEveryRun()
{
    OrvelleMainWindow window(QStringList{runA, runB});
    window.plotAllEmotions();
    const QList<DataPlot *> plots = window.getPlotWindows()->windows();
    QCOMPARE(plots.size(), 1);
    // The window opens before the averages are worked out, so the series are awaited. Five are
    // due: happy and fear of A, and happy, fear and anger of B.
    QTRY_COMPARE(plots.first()->allSeries().size(), 5);
    QHash<QString, PlotSeries> byName;
    for (const PlotSeries &series : plots.first()->allSeries())
        byName.insert(series.name, series);
    QVERIFY(byName.contains(QStringLiteral("A.xml: happy")));
    QVERIFY(byName.contains(QStringLiteral("B.xml: anger")));
    const PlotSeries happyA = byName.value(QStringLiteral("A.xml: happy"));
    const PlotSeries happyB = byName.value(QStringLiteral("B.xml: happy"));
    // Colour tells the emotion and line style tells the run, so the same emotion in two runs
    // shares the first and differs in the second.
    QCOMPARE(happyA.color, happyB.color);
    QVERIFY(happyA.lineStyle != happyB.lineStyle);
    // A series keeps the times of its own run; B is not filled up to the merged times of the
    // clock.
    QCOMPARE(happyB.times, QVector<double>({0.5, 1.5}));
}

// In the frame lines + marks a goal and ~ a belief. With several runs open each level or title
// carries the file name, without which "cold" of both runs would look like one level.
void TestRuns::plotsNameTheirRuns()
{
    const QString goalsA =
        write(QStringLiteral("GA.xml"), {QStringLiteral("0: a1 happy=0.5 +eat ~cold"),
                                         QStringLiteral("1: a1 happy=0.7 +rest ~cold")});
    const QString goalsB =
        write(QStringLiteral("GB.xml"), {QStringLiteral("0.5: a1 fear=0.1 +find_food ~cold")});
    // Reads the texts on the vertical axis from the lowest level up, as the ticks are ordered by
    // position. An axis with another kind of ticker gives an empty list, which fails the
    // comparison instead of crashing.
    const auto levelLabels = [](const DataPlot *plot) {
        const auto ticker = customPlot(plot)->yAxis->ticker().dynamicCast<QCPAxisTickerText>();
        return ticker ? ticker->ticks().values() : QStringList();
    };
    OrvelleMainWindow window(QStringList{goalsA, goalsB});
    window.selectAgent(QStringLiteral("a1"));
    window.plotGoals();
    window.plotBeliefs();
    window.plotShares();
    const QList<RecordingSession *> sessions = window.getSessions();
    // Shares are plotted for the focused run alone, so the focus moves to the second run between
    // the two calls and gives windows 2 and 3 different titles.
    emit sessions.at(1)->focusRequested(sessions.at(1));
    window.plotShares();
    const QList<DataPlot *> plots = window.getPlotWindows()->windows();
    QCOMPARE(plots.size(), 4);
    // GA has eat in one frame and rest in the next, so each gets a level. Underscores are shown as
    // spaces, which turns find_food into "find food".
    QCOMPARE(levelLabels(plots.at(0)),
             QStringList({"GA.xml: eat", "GA.xml: rest", "GB.xml: find food"}));
    // The same description in two runs is told apart.
    QCOMPARE(levelLabels(plots.at(1)), QStringList({"GA.xml: cold", "GB.xml: cold"}));
    QCOMPARE(plots.at(2)->windowTitle(),
             QStringLiteral("Shares of the Strongest Emotions (GA.xml)"));
    QCOMPARE(plots.at(3)->windowTitle(),
             QStringLiteral("Shares of the Strongest Emotions (GB.xml)"));

    // One run alone needs no names.
    OrvelleMainWindow single(QStringList{goalsB});
    single.selectAgent(QStringLiteral("a1"));
    single.plotGoals();
    single.plotShares();
    QCOMPARE(levelLabels(single.getPlotWindows()->windows().at(0)), QStringList({"find food"}));
    QCOMPARE(single.getPlotWindows()->windows().at(1)->windowTitle(),
             QStringLiteral("Shares of the Strongest Emotions"));
}

void TestRuns::plotWindowsOpenOnTheScreen()
{
    OrvelleMainWindow window(QStringList{runA, runB});
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect area = window.screen()->availableGeometry();
    // Near the screen's bottom right corner, where a plot would spill over.
    window.move(area.bottomRight() - QPoint(300, 200));
    window.selectAgent(QStringLiteral("a1"));
    window.plotEmotions();
    window.plotAllEmotions();
    window.plotShares();
    const QList<DataPlot *> plots = window.getPlotWindows()->windows();
    QCOMPARE(plots.size(), 3);
    for (const DataPlot *plot : plots) {
        QTRY_VERIFY(plot->isVisible());
        // The frame is compared, not just the contents, so the title bar has to be on the screen
        // too. The message gives place and size, as screens differ between machines.
        QVERIFY2(area.contains(plot->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                .arg(plot->x())
                                .arg(plot->y())
                                .arg(plot->width())
                                .arg(plot->height())
                                .arg(area.width())
                                .arg(area.height())));
    }

    // In the middle of the screen they open over the window, one beside the
    // other rather than on top of it.
    window.getPlotWindows()->closeAll();
    window.move(area.topLeft() + QPoint(20, 20));
    window.plotEmotions();
    window.plotShares();
    const QList<DataPlot *> more = window.getPlotWindows()->windows();
    QCOMPARE(more.size(), 2);
    QVERIFY(window.frameGeometry().intersects(more.at(0)->frameGeometry()));
    QVERIFY(area.contains(more.at(1)->frameGeometry()));
    QVERIFY(more.at(0)->frameGeometry().topLeft() != more.at(1)->frameGeometry().topLeft());
}

void TestRuns::exportMapShowsEveryRun()
{
    OrvelleMainWindow window(QStringList{runA, runB, runA});
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // All cells of the picture have the same size: the greatest width and the greatest height
    // among the maps, each rounded down to an even number, so 501 becomes 500.
    QSize cell;
    for (const RecordingSession *session : window.getSessions())
        cell = cell.expandedTo(session->map()->size());
    cell = QSize(cell.width() & ~1, cell.height() & ~1);
    const QString picture = dir->filePath(QStringLiteral("runs.png"));
    // Has to exist before the action is triggered, since the export asks for a file name and this
    // supplies it.
    ModalAnswerer answerer(picture);
    window.getActions()->getExportMapAction()->trigger();
    QTRY_VERIFY(QFile::exists(picture));

    // Two rows of two cells, each map under a 24-pixel strip with its
    // caption, as orvelle-render draws several files; the fourth stays white.
    const QImage shot(picture);
    QCOMPARE(shot.size(), QSize(2 * cell.width(), 2 * (cell.height() + 24)));
    for (int run = 0; run < 4; ++run) {
        // Runs fill the rows from the left: run 2 is at column 0, row 1, so its corner lies one
        // cell height plus one strip down.
        const QPoint corner((run % 2) * cell.width(), (run / 2) * (cell.height() + 24));
        int dark = 0;
        int coloured = 0;
        for (int y = corner.y(); y < corner.y() + cell.height() + 24; ++y) {
            for (int x = corner.x(); x < corner.x() + cell.width(); ++x) {
                // White has full lightness and no saturation, so it adds to neither count. Dark
                // pixels in the strip stand for the caption's letters, strongly coloured ones
                // below it for the map.
                const QColor pixel = shot.pixelColor(x, y);
                if (y < corner.y() + 24)
                    dark += pixel.lightness() < 100;
                else
                    coloured += pixel.saturation() > 100;
            }
        }
        // One comparison asks for both outcomes: enough marked pixels in cells 0 to 2, and few or
        // none in cell 3.
        QVERIFY2((dark > 10) == (run < 3), qPrintable(QString::number(run)));
        QVERIFY2((coloured > 20) == (run < 3), qPrintable(QString::number(run)));
    }
}

// A closed run must take its map, its plots and its times with it. Live heap bytes are compared
// before and after, with a recording large enough to stand out from the window's small changes.
void TestRuns::closingARunFreesIt()
{
    QStringList frames;
    for (int t = 0; t < 200; ++t) {
        QString frame = QString::number(t) + QStringLiteral(":");
        for (int a = 0; a < 20; ++a)
            frame += QStringLiteral(" b%1 happy=0.5 +go_home ~door_open |").arg(a);
        frames << frame;
    }
    const QString big = write(QStringLiteral("big.xml"), frames);
    OrvelleMainWindow window(QStringList{runA});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Selected before the first count, so that whatever the selection itself allocates is not
    // charged to the second run.
    window.selectAgent(QStringLiteral("a1"));
    const std::ptrdiff_t before = LiveHeap::bytes();

    window.openBeside(big);
    QTRY_VERIFY(!window.isLoading());
    QCOMPARE(window.getSessions().size(), 2);
    RecordingSession *added = window.getSessions().at(1);
    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<SpacialAndTemporalMapWidget> map = added->map();
    emit added->focusRequested(added);
    window.selectAgent(QStringLiteral("b3"));
    window.plotEmotions();
    window.plotAllEmotions();
    QPointer<DataPlot> plot = window.getPlotWindows()->windows().value(0);
    QVERIFY(plot);
    // 200 frames of 20 agents at 100 bytes each make 400,000 bytes. Without this much growth the
    // final check could pass although nothing was ever held.
    QVERIFY(LiveHeap::bytes() - before > 200 * 20 * 100);

    window.getActions()->getCloseRunAction()->trigger();
    QCOMPARE(window.getSessions().size(), 1);
    // No event loop runs between the trigger and these checks, so the map and the agent's plot
    // have to be gone when the action returns.
    QVERIFY(!map);
    QVERIFY(!plot);
    QCOMPARE(window.getPlayback()->times(), QVector<double>({0, 1, 2}));
    QCOMPARE(window.windowTitle(), QStringLiteral("A.xml - Orvelle"));
    // The averages of both runs stay, with A's alone; that window goes too
    // before the memory is counted.
    QCOMPARE(window.getPlotWindows()->windows().size(), 1);
    DataPlot *averages = window.getPlotWindows()->windows().first();
    QTRY_VERIFY(!averages->allSeries().isEmpty());
    for (const PlotSeries &series : averages->allSeries())
        QVERIFY2(!series.name.contains(QStringLiteral("big.xml")), qPrintable(series.name));
    averages->close();
    // A deferred delete waits for the event loop, and none runs before the count, so it is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The 65,536 bytes allowed are about a sixth of the growth required above, so a run that
    // stayed in memory would not fit.
    QVERIFY2(LiveHeap::bytes() - before < 64 * 1024,
             qPrintable(QString::number(LiveHeap::bytes() - before)));
}

// Four runs are the limit. One more is turned down with a message naming the file, and the open
// runs stay as they are with nothing left loading.
void TestRuns::fifthRunIsRefused()
{
    OrvelleMainWindow window(QStringList{runA, runB, runA, runB});
    QCOMPARE(window.getSessions().size(), 4);
    QVERIFY(!window.getActions()->getOpenBesideAction()->isEnabled() ||
            window.getSessions().size() == 4);
    ModalAnswerer answerer;
    window.openBeside(runA);
    QTRY_COMPARE(answerer.boxes.size(), 1);
    QVERIFY(answerer.boxes.first().text.contains(QStringLiteral("A.xml")));
    QVERIFY(!window.isLoading());
    QCOMPARE(window.getSessions().size(), 4);
}

void TestRuns::failedRunLeavesTheOthers()
{
    const QString broken = write(QStringLiteral("broken.xml"), {});
    // Forced to 40 bytes, the file no longer holds a recording that can be read.
    QFile::resize(broken, 40);
    // Made before the window, because the message about the broken file can come up as soon as the
    // runs are opened.
    ModalAnswerer answerer;
    OrvelleMainWindow window(QStringList{runA, broken, runB});
    // The start counts as failed only when it leaves nothing to show; here A and B open and close
    // up around the missing run.
    QVERIFY(!window.startOutcome().failed);
    QCOMPARE(window.getSessions().size(), 2);
    QCOMPARE(window.windowTitle(), QStringLiteral("A.xml | B.xml - Orvelle"));
    QTRY_COMPARE(answerer.boxes.size(), 1);
    QVERIFY2(answerer.boxes.first().text.startsWith(QStringLiteral("broken.xml: ")),
             qPrintable(answerer.boxes.first().text));
}

void TestRuns::runsApartInTime()
{
    const QString late = write(QStringLiteral("late.xml"), {QStringLiteral("10: z happy=1"),
                                                            QStringLiteral("11: z happy=0.5")});
    OrvelleMainWindow window(QStringList{runA, late});
    Playback *clock = window.getPlayback();
    // The gap from 2 to 10 is not filled: the clock jumps from one recorded time to the next.
    QCOMPARE(clock->times(), QVector<double>({0, 1, 2, 10, 11}));
    // Before its first frame a run shows that frame; after its last, the last.
    QCOMPARE(shownTimes(window), QStringList({"0", "10"}));
    clock->last();
    QCOMPARE(shownTimes(window), QStringList({"2", "11"}));
}

// While views are linked, slider and maps hold one zoom level whichever of them changes it.
// Unlinked, the slider acts on the focused run alone.
void TestRuns::linkedViewsZoomTogether()
{
    OrvelleMainWindow window(QStringList{runA, runB});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SpacialAndTemporalMapWidget *mapA = window.getSessions().at(0)->map();
    SpacialAndTemporalMapWidget *mapB = window.getSessions().at(1)->map();
    auto *zoom = window.findChild<QSlider *>(QStringLiteral("zoomHorizontalSlider"));
    zoom->setValue(14);
    QCOMPARE(mapA->getZoomLevel(), 14);
    QCOMPARE(mapB->getZoomLevel(), 14);
    // A map zoomed on its own takes the other with it.
    mapB->zoomOut();
    QCOMPARE(mapA->getZoomLevel(), 13);
    QCOMPARE(zoom->value(), 13);

    window.getActions()->getLinkViewsAction()->setChecked(false);
    // A has the focus and goes to 8, while B stays at the 13 it had when the link was cut.
    zoom->setValue(8);
    QCOMPARE(mapA->getZoomLevel(), 8);
    QCOMPARE(mapB->getZoomLevel(), 13);
}

void TestRuns::closingTheLastRunAsksForAFile()
{
    OrvelleMainWindow window(QStringList{runA});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Answers the coming file dialog with B and must be in place before the run is closed.
    ModalAnswerer answerer(runB);
    window.closeRun();
    // The empty state is checked before the first QTRY, because that one runs the event loop and
    // lets the answered file load.
    QVERIFY(window.getSessions().isEmpty());
    QCOMPARE(window.windowTitle(), QStringLiteral("Orvelle"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("nAgentLabel"))->text(), QString());
    QTRY_COMPARE(answerer.dialogs.size(), 1);
    QTRY_COMPARE(window.getSessions().size(), 1);
    QCOMPARE(window.windowTitle(), QStringLiteral("B.xml - Orvelle"));
}

ORVELLE_TEST_CLASS(TestRuns)

#include "test_runs.moc"
