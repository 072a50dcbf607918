/*
 * Checks that groups of agents, their plots and the heat map treat several runs in one window as a
 * whole. Each test opens two recordings side by side, acts through the shared panels or a map's
 * signal, and then reads every session's map, the count text or the plot windows. Sessions keep
 * the order in which the files were given, and the tests address them by that index. One playback
 * moves all runs, so a seek changes which agents an expression holds in each of them. A run is
 * closed by giving it the focus first, because closeRun takes no argument.
 */
#include "agentgroups.h"
#include "dataplot.h"
#include "grouppanel.h"
#include "heatmappanel.h"
#include "mappingrawdata.h"
#include "orvelleactions.h"
#include "orvellemainwindow.h"
#include "playback.h"
#include "plotwindows.h"
#include "recordingsession.h"
#include "recordingwriter.h"
#include "spacialandtemporalmapwidget.h"
#include "temporaryfolder.h"
#include "testclasses.h"
#include "tworuns.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <cmath>
#include <memory>

// Groups and the heat map over several runs side by side.
class TestRunGroups : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void expressionGroupInEveryRun();
    void drawnGroupHoldsItsIdsInEveryRun();
    void groupPlotsHoldEveryRun();
    void groupPlotsTakeTheMapsColours();
    void drawnGroupOfThousandsIsPlotted();
    void laterRunsFollowGroupsAndHeatMap();
    void heatMapsShareOneScale();

private:
    static void enterGroup(OrvelleMainWindow &window, const QString &text);
    static QString groupCount(OrvelleMainWindow &window);
    // The most saturated pixel of the emotion's hue on the map as drawn:
    // high where an agent with that emotion stands out, low where all fade.
    static double vividness(SpacialAndTemporalMapWidget *map, const QString &emotion);
    static QStringList seriesNames(const DataPlot *plot);

    std::unique_ptr<TemporaryFolder> folder;
    QString runA;
    QString runB;
};

// Each test gets a folder of its own with both runs freshly written, so files added by one test
// cannot reach another.
void TestRunGroups::init()
{
    folder = std::make_unique<TemporaryFolder>();
    runA =
        folder->write(QStringLiteral("A.xml"), RecordingWriter::fromFrameLines(TwoRuns::framesA()));
    runB =
        folder->write(QStringLiteral("B.xml"), RecordingWriter::fromFrameLines(TwoRuns::framesB()));
}

// Runs after a failed test as well. The test's window is a local variable and already gone, so no
// open recording loses its file here.
void TestRunGroups::cleanup()
{
    folder.reset();
}

// Typing alone sets no group; the Return key is what hands the expression over.
void TestRunGroups::enterGroup(OrvelleMainWindow &window, const QString &text)
{
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("groupField"));
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

// One line for each run, in the order of the sessions, such as "A.xml: 1 of 2 agents".
QString TestRunGroups::groupCount(OrvelleMainWindow &window)
{
    return window.findChild<GroupPanel *>()->getCount();
}

double TestRunGroups::vividness(SpacialAndTemporalMapWidget *map, const QString &emotion)
{
    QImage image(300, 300, QImage::Format_ARGB32);
    QPainter painter(&image);
    map->paintFrame(&painter, image.rect(), false);
    painter.end();
    const float hue = map->getEmotionColor(emotion).hsvHueF();
    double most = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Hues run from 0 to 1, so 0.02 is about 7 degrees of the colour circle. Grey pixels
            // have the hue -1 and never match a real one.
            if (std::abs(pixel.hsvHueF() - hue) < 0.02f)
                most = std::max(most, double(pixel.hsvSaturationF()));
        }
    }
    return most;
}

QStringList TestRunGroups::seriesNames(const DataPlot *plot)
{
    QStringList names;
    for (const PlotSeries &series : plot->allSeries())
        names << series.name;
    return names;
}

// The same expression picks different agents in each run and at each time, and the maps must fade
// all others at once.
void TestRunGroups::expressionGroupInEveryRun()
{
    OrvelleMainWindow window(QStringList{runA, runB});
    SpacialAndTemporalMapWidget *mapA = window.getSessions().at(0)->map();
    SpacialAndTemporalMapWidget *mapB = window.getSessions().at(1)->map();
    // Before any group every agent is drawn in full.
    QVERIFY(vividness(mapA, QStringLiteral("happy")) > 0.3);
    QVERIFY(vividness(mapB, QStringLiteral("anger")) > 0.3);

    enterGroup(window, QStringLiteral("fear > 0.5"));
    // Evaluated in each run, each at the frame it shows.
    QCOMPARE(groupCount(window), QStringLiteral("A.xml: 1 of 2 agents\nB.xml: 0 of 2 agents"));
    QVERIFY(vividness(mapA, QStringLiteral("fear")) > 0.5);
    QVERIFY(vividness(mapA, QStringLiteral("happy")) < 0.2);
    QVERIFY(vividness(mapB, QStringLiteral("anger")) < 0.2);

    // One seek moves both runs. At 1.5 nobody in A passes 0.5 any more, while an agent in B now
    // does, so the counts change places without the group being entered again.
    window.getPlayback()->seek(1.5);
    QCOMPARE(groupCount(window), QStringLiteral("A.xml: 0 of 2 agents\nB.xml: 1 of 2 agents"));
    QVERIFY(vividness(mapA, QStringLiteral("fear")) < 0.2);
    QVERIFY(vividness(mapB, QStringLiteral("fear")) > 0.3);
    QVERIFY(vividness(mapB, QStringLiteral("anger")) < 0.2);
}

// A drawn group is a list of ids, unlike an expression, so it needs no evaluation and applies to
// each run that has an agent of that id.
void TestRunGroups::drawnGroupHoldsItsIdsInEveryRun()
{
    OrvelleMainWindow window(QStringList{runA, runB});
    SpacialAndTemporalMapWidget *mapA = window.getSessions().at(0)->map();
    SpacialAndTemporalMapWidget *mapB = window.getSessions().at(1)->map();
    // Drawn on B, the group holds a1 in A as well.
    emit mapB->agentsEnclosed({QStringLiteral("a1")});
    QCOMPARE(groupCount(window), QStringLiteral("A.xml: 1 of 2 agents\nB.xml: 1 of 2 agents"));
    // In A the agent a1 is the happy one, so its colour stays while the fearful agent fades. In B
    // the anger belongs to the other agent and fades too.
    QVERIFY(vividness(mapA, QStringLiteral("happy")) > 0.3);
    QVERIFY(vividness(mapA, QStringLiteral("fear")) < 0.2);
    QVERIFY(vividness(mapB, QStringLiteral("anger")) < 0.2);

    // Hidden, it fades nobody in any run.
    window.findChild<QListWidget *>(QStringLiteral("groupList"))
        ->item(0)
        ->setCheckState(Qt::Unchecked);
    QVERIFY(vividness(mapA, QStringLiteral("fear")) > 0.5);
    QVERIFY(vividness(mapB, QStringLiteral("anger")) > 0.3);
}

// Averages of all runs share one window, while shares get one window for each run; closing a run
// must take only its own.
void TestRunGroups::groupPlotsHoldEveryRun()
{
    OrvelleMainWindow window(QStringList{runA, runB});
    enterGroup(window, QStringLiteral("fear > 0.5"));
    window.findChild<QPushButton *>(QStringLiteral("groupAverageButton"))->click();
    QList<DataPlot *> plots = window.getPlotWindows()->windows();
    QCOMPARE(plots.size(), 1);
    // The series go run by run, each with the emotions of its own file. Index 0 and 1 are A's
    // happy and fear; 2, 3 and 4 are B's anger, happy and fear. The checks below rely on these
    // positions.
    QCOMPARE(seriesNames(plots.first()),
             (QStringList{"A.xml: happy, group 'fear > 0.5'", "A.xml: fear, group 'fear > 0.5'",
                          "B.xml: anger, group 'fear > 0.5'", "B.xml: happy, group 'fear > 0.5'",
                          "B.xml: fear, group 'fear > 0.5'"}));
    const QList<PlotSeries> average = plots.first()->allSeries();
    // A's fear: only a2 at 0 is in the group; B's: only a1 at 1.5.
    QCOMPARE(average.at(1).values.first(), 1.0);
    // The group is evaluated anew in every frame. Where it is empty the average is not a number,
    // which leaves a gap; a 0 would claim that the members felt nothing.
    QVERIFY(std::isnan(average.at(1).values.at(1)));
    QVERIFY(std::isnan(average.at(4).values.first()));
    QCOMPARE(average.at(4).values.at(1), 0.6);
    // Colour already stands for the emotion, so the line style has to tell the runs apart.
    QVERIFY(average.at(1).lineStyle != average.at(4).lineStyle);
    // An emotion has the maps' one colour in every run's series.
    const SpacialAndTemporalMapWidget *mapB = window.getSessions().at(1)->map();
    QCOMPARE(average.at(3).color, average.at(0).color);
    QCOMPARE(average.at(4).color, average.at(1).color);
    QCOMPARE(average.at(2).color, mapB->getEmotionColor(QStringLiteral("anger")));

    window.findChild<QPushButton *>(QStringLiteral("groupSharesButton"))->click();
    plots = window.getPlotWindows()->windows();
    // The average window stays open: 1 plus one shares window for each of the 2 runs makes 3, with
    // A's before B's.
    QCOMPARE(plots.size(), 3);
    // Closing a run destroys its window, and a guarded pointer shows this by turning null.
    QPointer<DataPlot> sharesA = plots.at(1);
    QPointer<DataPlot> sharesB = plots.at(2);
    QVERIFY2(sharesA->windowTitle().endsWith(QStringLiteral("(A.xml)")),
             qPrintable(sharesA->windowTitle()));
    QVERIFY(sharesB->windowTitle().endsWith(QStringLiteral("(B.xml)")));
    QCOMPARE(seriesNames(sharesB).last(), QStringLiteral("B.xml: none, group 'fear > 0.5'"));
    // After anger and happy, fear is the third of B's series; the one named none comes last.
    const PlotSeries fearB = sharesB->allSeries().at(2);
    QCOMPARE(fearB.name, QStringLiteral("B.xml: fear, group 'fear > 0.5'"));
    QCOMPARE(fearB.color, mapB->getEmotionColor(QStringLiteral("fear")));
    QVERIFY(std::isnan(fearB.values.first()));
    // At 1.5 the group in B has a single member and it counts as fear, so the share is 1 of 1.
    QCOMPARE(fearB.values.at(1), 1.0);

    // Closing B takes its own window and leaves A's.
    RecordingSession *sessionB = window.getSessions().at(1);
    // closeRun closes the run that has the focus, so B must ask for it first.
    emit sessionB->focusRequested(sessionB);
    window.closeRun();
    QVERIFY(!sharesB);
    QVERIFY(sharesA);
}

// Plots must use the colours shared by the maps and not those a run would give by itself. X names
// awe first and Y names zeal first, so the two differ for zeal in Y.
void TestRunGroups::groupPlotsTakeTheMapsColours()
{
    // Emotions without a colour in the file take colours in the order they
    // appear, which differs between these two runs.
    const QString first = folder->write(
        QStringLiteral("X.xml"),
        RecordingWriter::fromFrameLines({QStringLiteral("0: p awe=0.5 | q zeal=0.9")}));
    const QString second = folder->write(
        QStringLiteral("Y.xml"),
        RecordingWriter::fromFrameLines({QStringLiteral("0: r zeal=0.8 | s awe=0.4")}));
    OrvelleMainWindow window(QStringList{first, second});
    const RecordingSession *runY = window.getSessions().at(1);
    const QColor zeal = runY->map()->getEmotionColor(QStringLiteral("zeal"));
    // Guards the test itself: if Y's own palette gave the same colour, the plots would pass
    // whichever of the two they used.
    QVERIFY(runY->model()->getEmotionPalette().color(QStringLiteral("zeal")) != zeal);

    // Each of the four agents has either awe or zeal above 0, so nobody is left out of the group.
    enterGroup(window, QStringLiteral("awe > 0 or zeal > 0"));
    window.findChild<QPushButton *>(QStringLiteral("groupAverageButton"))->click();
    window.findChild<QPushButton *>(QStringLiteral("groupSharesButton"))->click();
    const QList<DataPlot *> plots = window.getPlotWindows()->windows();
    QCOMPARE(plots.size(), 3);
    // Window 0 holds the averages of both runs and window 2 the shares of Y. Window 1 has only the
    // shares of X and so no series to check.
    for (DataPlot *plot : {plots.at(0), plots.at(2)}) {
        bool found = false;
        for (const PlotSeries &series : plot->allSeries()) {
            if (series.name.startsWith(QStringLiteral("Y.xml: zeal"))) {
                QCOMPARE(series.color, zeal);
                found = true;
            }
        }
        // Without this check a plot that lacks the series would pass, since no colour was ever
        // compared.
        QVERIFY2(found, qPrintable(plot->windowTitle()));
    }
}

// Enlarges the drawn group to 5000 ids, entered by the signal a map sends, to show that counting
// and plotting do not depend on a short list.
void TestRunGroups::drawnGroupOfThousandsIsPlotted()
{
    const QString big = folder->write(QStringLiteral("big.xml"), RecordingWriter::grid(2, 6000));
    // The same file is opened twice on purpose; the second run is told apart by the "(2)" after
    // its name.
    OrvelleMainWindow window(QStringList{big, big});
    QStringList ids;
    for (int a = 0; a < 5000; ++a)
        ids << QStringLiteral("agent%1").arg(a);
    emit window.getSessions().at(0)->map()->agentsEnclosed(ids);
    QCOMPARE(groupCount(window),
             QStringLiteral("big.xml: 5000 of 6000 agents\nbig.xml (2): 5000 of 6000 agents"));
    window.findChild<QPushButton *>(QStringLiteral("groupAverageButton"))->click();
    const QList<DataPlot *> plots = window.getPlotWindows()->windows();
    QCOMPARE(plots.size(), 1);
    const QList<PlotSeries> series = plots.first()->allSeries();
    // Three emotions in each of two runs make six series, so index 0 is the first of the first run
    // and index 5 the last of the second.
    QCOMPARE(series.size(), 6);
    QCOMPARE(series.at(0).name, QStringLiteral("big.xml: happy, group 'Group 1'"));
    // One value for each of the two frames. Every agent id is found in both frames, so neither
    // value is a gap.
    QCOMPARE(series.at(0).values, (QVector<double>{0.5, 0.5}));
    QCOMPARE(series.at(5).name, QStringLiteral("big.xml (2): hope, group 'Group 1'"));
    QCOMPARE(series.at(5).values, (QVector<double>{0.75, 0.75}));
}

// Sets up a group and the heat map with two runs open, then adds a third, which must take over all
// these settings by itself.
void TestRunGroups::laterRunsFollowGroupsAndHeatMap()
{
    OrvelleMainWindow window(QStringList{runA, runB});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.getActions()->getHeatMapAction()->setChecked(true);
    auto *panel = window.findChild<HeatMapPanel *>();
    auto *measures = panel->findChild<QComboBox *>(QStringLiteral("heatMeasureBox"));
    // B's emotion can be measured although A lacks it.
    measures->setCurrentIndex(measures->findData(QStringLiteral("strongest:anger")));
    // findData gives -1 for an unknown entry, so a positive index proves that the measure was
    // found and differs from the first entry.
    QVERIFY(measures->currentIndex() > 0);
    panel->findChild<QSpinBox *>(QStringLiteral("heatCellsBox"))->setValue(7);
    // This box hides the agents when it is checked, so the maps are expected to report them as not
    // visible.
    panel->findChild<QCheckBox *>(QStringLiteral("heatAgentsBox"))->setChecked(true);
    for (const RecordingSession *session : window.getSessions()) {
        const HeatMapLayer &layer = session->map()->getHeatMapLayer();
        QCOMPARE(layer.getGrid().getColumns(), 7);
        QCOMPARE(layer.getSettings().measure.emotion, QStringLiteral("anger"));
        QVERIFY(!session->map()->areAgentsVisible());
    }
    // Each run's map has its own values: only B has an angry agent.
    const HeatGrid &gridA = window.getSessions().at(0)->map()->getHeatMapLayer().getGrid();
    const HeatGrid &gridB = window.getSessions().at(1)->map()->getHeatMapLayer().getGrid();
    double angerA = 0;
    double angerB = 0;
    // Cells without a value are not numbers, and a single one would spoil the whole sum, so they
    // count as 0.
    for (double value : gridA.getValues())
        angerA += std::isnan(value) ? 0 : value;
    for (double value : gridB.getValues())
        angerB += std::isnan(value) ? 0 : value;
    QCOMPARE(angerA, 0.0);
    QVERIFY(angerB > 0);
    enterGroup(window, QStringLiteral("fear > 0.5"));

    const QString runC = folder->write(
        QStringLiteral("C.xml"),
        RecordingWriter::fromFrameLines({QStringLiteral("0: c1 fear=0.9 | c2 anger=0.3")}));
    window.openBeside(runC);
    // openBeside loads in the background, and the third session is there only once the load has
    // ended.
    QTRY_VERIFY(!window.isLoading());
    QCOMPARE(window.getSessions().size(), 3);
    SpacialAndTemporalMapWidget *mapC = window.getSessions().at(2)->map();
    QVERIFY(mapC->isHeatMapVisible());
    QCOMPARE(mapC->getHeatMapLayer().getGrid().getColumns(), 7);
    QCOMPARE(mapC->getHeatMapLayer().getSettings().measure.emotion, QStringLiteral("anger"));
    QVERIFY(!mapC->areAgentsVisible());
    // The group was entered before C existed. In C only c1 with fear 0.9 passes 0.5, since c2 has
    // anger alone.
    QCOMPARE(groupCount(window).split('\n').last(), QStringLiteral("C.xml: 1 of 2 agents"));

    // A setting changed now reaches all three.
    panel->findChild<QSpinBox *>(QStringLiteral("heatCellsBox"))->setValue(9);
    for (const RecordingSession *session : window.getSessions())
        QCOMPARE(session->map()->getHeatMapLayer().getGrid().getColumns(), 9);

    // A closed run leaves the counts.
    RecordingSession *sessionB = window.getSessions().at(1);
    // The focus decides which run closeRun takes, so B is chosen first; A and C must keep their
    // counts.
    emit sessionB->focusRequested(sessionB);
    window.closeRun();
    QCOMPARE(groupCount(window), QStringLiteral("A.xml: 1 of 2 agents\nC.xml: 1 of 2 agents"));
}

// Compares the upper end of the colours that each map uses with the upper end its own values would
// give.
void TestRunGroups::heatMapsShareOneScale()
{
    // A crowded run beside a sparse one: their densities differ.
    const QString crowded = folder->write(
        QStringLiteral("C.xml"), RecordingWriter::fromFrameLines(
                                     {QStringLiteral("0: c1 fear=0.9 | c2 fear=0.3 | c3 fear=1 | "
                                                     "c4 fear=0.2 | c5 fear=0.5 | c6 fear=0.4"),
                                      QStringLiteral("1: c1 fear=0.9")}));
    OrvelleMainWindow window(QStringList{runA, crowded});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.getActions()->getHeatMapAction()->setChecked(true);
    // Two columns put many agents into one cell, which brings out the difference between 2 agents
    // and 6.
    window.findChild<HeatMapPanel *>()
        ->findChild<QSpinBox *>(QStringLiteral("heatCellsBox"))
        ->setValue(2);
    // Held by reference, so the checks after the seek and after the action read the maps' current
    // scales.
    const HeatMapLayer &sparse = window.getSessions().at(0)->map()->getHeatMapLayer();
    const HeatMapLayer &dense = window.getSessions().at(1)->map()->getHeatMapLayer();
    QVERIFY(sparse.getGrid().isValid() && dense.getGrid().isValid());
    // If both runs had the same scale of their own, a common scale could not be told from separate
    // ones.
    QVERIFY(sparse.getOwnScale() != dense.getOwnScale());
    // By default one colour stands for one value in both maps.
    const double high = std::max(sparse.getOwnScale().second, dense.getOwnScale().second);
    QCOMPARE(sparse.getHigh(), high);
    QCOMPARE(dense.getHigh(), high);
    // The clock moves on: the common scale follows what the maps show.
    window.getPlayback()->seek(1);
    // At 1 the crowded run has one agent left, so the highest value has to be worked out afresh
    // and not kept from time 0.
    QCOMPARE(sparse.getHigh(), std::max(sparse.getOwnScale().second, dense.getOwnScale().second));
    QCOMPARE(dense.getHigh(), sparse.getHigh());
    // Back to the frame where the two scales are known to differ, which the last check needs.
    window.getPlayback()->seek(0);
    // Each run on its own scale when asked.
    QAction *own = window.findChild<QAction *>(QStringLiteral("ownHeatScalesAction"));
    QVERIFY(own);
    own->setChecked(true);
    QCOMPARE(sparse.getHigh(), sparse.getOwnScale().second);
    QCOMPARE(dense.getHigh(), dense.getOwnScale().second);
    QVERIFY(sparse.getHigh() != dense.getHigh());
}

ORVELLE_TEST_CLASS(TestRunGroups)

#include "test_rungroups.moc"
