/*
 * Runs the main window over small recordings and checks the plots it opens: points, names,
 * colours, titles, which window receives added series, and how plots and map follow each other's
 * time. Each test writes its recording into the working directory, which initTestCase must have
 * switched first, and then builds a window that loads it. Agent plots need a selection made by
 * clicking the map, while averages arrive later and are waited for. A plot shows only what the map
 * has reached, so tests that want whole series call showAllInds first.
 */
#include "test_plotseries.h"

#include "../mainwindow/modalanswerer.h"
#include "agentclicks.h"
#include "agentgroup.h"
#include "groupexpression.h"
#include "orvellemainwindow.h"
#include "playback.h"
#include "plottesthelpers.h"
#include "recordingtext.h"
#include "recordingwriter.h"
#include "spacialandtemporalmapwidget.h"
#include "testclasses.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <memory>

namespace {

// A window over the recording, loaded from the working directory as the
// program does at start-up.
std::unique_ptr<OrvelleMainWindow> windowOver(const QByteArray &xml)
{
    // The path is relative, so it lands in the directory set by initTestCase. Truncating replaces
    // the recording of the test before.
    QFile file(QStringLiteral("emotional_map.xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(xml) != xml.size())
        return nullptr;
    // Closing flushes the buffered bytes to disk before the window reads the file.
    file.close();
    auto window = std::make_unique<OrvelleMainWindow>();
    if (window->startOutcome().failed)
        return nullptr;
    return window;
}

SpacialAndTemporalMapWidget *mapOf(OrvelleMainWindow &window)
{
    return window.findChild<SpacialAndTemporalMapWidget *>();
}

// Clicks the map's circles until the agent with that id is selected.
bool selectAgent(OrvelleMainWindow &window, const QString &id)
{
    // The circles do not say which agent they stand for, so each is clicked in turn and the label
    // is read back. The result is false when no circle brings up the id.
    SpacialAndTemporalMapWidget *map = mapOf(window);
    auto *label = window.findChild<QLabel *>(QStringLiteral("nAgentLabel"));
    for (const QPointF &centre : agentCentres(*map)) {
        clickScenePoint(map, centre);
        if (label->text() == id)
            return true;
    }
    return false;
}

// Points in time order; points at one time in the order of their text.
QStringList byTime(QStringList points)
{
    // Times are compared as numbers because as text "10=0.5" would sort before "2=0.5".
    std::stable_sort(points.begin(), points.end(), [](const QString &a, const QString &b) {
        const double ta = a.section('=', 0, 0).toDouble();
        const double tb = b.section('=', 0, 0).toDouble();
        return ta != tb ? ta < tb : a < b;
    });
    return points;
}

// The caller takes the earlier list before the action it tests; what is open now and absent there
// was opened by that action.
QList<DataPlot *> newPlots(const QList<DataPlot *> &before)
{
    QList<DataPlot *> result;
    for (DataPlot *plot : openPlots())
        if (!before.contains(plot))
            result.append(plot);
    return result;
}

void closeAndWait(DataPlot *plot)
{
    // The pointer clears itself when the plot is destroyed. The check keeps processing events
    // until then, so a deletion put off to the event loop counts too, and the plot is really gone
    // from openPlots afterwards.
    QPointer<DataPlot> guard = plot;
    plot->close();
    QTRY_VERIFY(guard.isNull());
}

QString plotTitle(const DataPlot *plot)
{
    return customPlot(plot)->findChild<QCPTextElement *>()->text();
}

// Each line is a time and the agents present, parted by bars, with emotions as name=value, goals
// after a plus and beliefs after a tilde. Agent 9 is missing at time 2 and its emotions and goals
// change between frames, which gives the gaps that the tests expect as "-".
const QStringList kTwoAgents{
    "0: 7 happy=0.2 | 9 happy=0.6 fear=1 +eat +sleep ~sky_is_blue",
    "1: 9 fear=0.4 +sleep | 7 happy=0.8",
    "2: 7 happy=0.5",
    "3: 7 | 9 happy=0.3 +eat ~sky_is_blue",
};

} // namespace

void TestPlotSeries::initTestCase()
{
    QVERIFY(dir.isValid());
    // Kept so that cleanupTestCase can go back. The working directory belongs to the whole
    // process, which runs other test classes as well.
    previousDir = QDir::currentPath();
    // The window loads "emotional_map.xml" from the working directory.
    QVERIFY(QDir::setCurrent(dir.path()));
}

void TestPlotSeries::cleanupTestCase()
{
    QDir::setCurrent(previousDir);
}

void TestPlotSeries::cleanup()
{
    // Leaves no plot behind, so that the next test can count the open windows from zero.
    qDeleteAll(openPlots());
}

void TestPlotSeries::contents_data()
{
    addPlotContentRows();
}

void TestPlotSeries::contents()
{
    QFETCH(QStringList, frames);
    QFETCH(QString, plot);
    QFETCH(QStringList, series);

    auto window = windowOver(RecordingWriter::fromFrameLines(frames));
    QVERIFY(window);
    // The average needs no selected agent but arrives later, hence the wait. The other kinds act
    // on agent "a", so a recording for them must contain it; a kind that is neither "emotions" nor
    // "goals" is taken as beliefs.
    if (plot == "average") {
        window->plotAllEmotions();
        QVERIFY(waitForAverages(window.get()));
    } else {
        QVERIFY(selectAgent(*window, "a"));
        const char *slot = plot == "emotions" ? "plotEmotions"
                           : plot == "goals"  ? "plotGoals"
                                              : "plotBeliefs";
        QVERIFY(QMetaObject::invokeMethod(window.get(), slot));
    }
    const QList<DataPlot *> plots = openPlots();
    QCOMPARE(plots.size(), 1);
    // Without this only the points up to the map's first frame would be shown.
    plots[0]->showAllInds();

    QStringList names;
    // An expected series reads as a name, a colon and space, then points: "happy: 0=0.2 1=-" gives
    // the name "happy" and two points. The names are collected in the same pass, so the legend is
    // also checked for order and for entries too many.
    for (const QString &expected : series) {
        const QString name = expected.section(": ", 0, 0);
        names.append(name);
        const QCPGraph *graph = graphNamed(plots[0], name);
        QVERIFY2(graph, qPrintable(name));
        QCOMPARE(shownPoints(graph),
                 byTime(expected.section(": ", 1).split(' ', Qt::SkipEmptyParts)));
    }
    QCOMPARE(legendTexts(plots[0]), names);
}

void TestPlotSeries::colorsEqualTheMaps()
{
    // Only happy and curious get a colour in the recording; bored and fear have none there, so
    // both kinds of colour are compared with the map's.
    auto window = windowOver(RecordingWriter::fromFrameLines(
        {"0: a happy=0.5 curious=0.2 bored=0.1 fear=0.3", "1: a happy=0.6 | b curious=0.9"},
        {"happy=10,200,30", "curious=255,140,0"}));
    QVERIFY(window);
    QVERIFY(selectAgent(*window, "a"));
    window->plotAllEmotions();
    QVERIFY(waitForAverages(window.get()));
    window->plotEmotions();
    SpacialAndTemporalMapWidget *map = mapOf(*window);
    const QList<DataPlot *> plots = openPlots();
    QCOMPARE(plots.size(), 2);
    for (DataPlot *plot : plots) {
        for (const QString emotion : {"happy", "curious", "bored", "fear"}) {
            // The average plot calls the series "happy", the agent's plot "happy, n='a'". Trying
            // both names spares the test from relying on the order of the open windows.
            QCPGraph *graph = graphNamed(plot, emotion);
            if (!graph)
                graph = graphNamed(plot, emotion + QStringLiteral(", n='a'"));
            QVERIFY(graph);
            QCOMPARE(graph->pen().color(), map->getEmotionColor(emotion));
        }
    }
}

void TestPlotSeries::averagesWorkedOutOncePerRecording()
{
    auto window = windowOver(
        RecordingWriter::fromFrameLines({"0: a happy=0.2 | b happy=0.4 fear=1", "1: a fear=0.5"}));
    QVERIFY(window);
    window->plotAllEmotions();
    // The window is there at once; its series follow.
    QCOMPARE(openPlots().size(), 1);
    DataPlot *first = openPlots().first();
    QVERIFY(first->isVisible());
    QVERIFY(waitForAverages(window.get()));
    QCOMPARE(legendTexts(first), (QStringList{"happy", "fear"}));
    first->showAllInds();
    // At time 0 the average of happy is (0.2 + 0.4) / 2 = 0.3. At time 1 nobody has happy, which
    // gives a break and not a zero.
    QCOMPARE(shownPoints(graphNamed(first, "happy")), (QStringList{"0=0.3", "1=-"}));

    // Another "All" takes what was worked out, at once.
    const QList<DataPlot *> before = openPlots();
    window->plotAllEmotions();
    // There is no wait here on purpose: the legend must be filled as soon as the call returns.
    const QList<DataPlot *> created = newPlots(before);
    QCOMPARE(created.size(), 1);
    QCOMPARE(legendTexts(created.first()), (QStringList{"happy", "fear"}));
    // A second worker object would mean that the averages had been computed again.
    QCOMPARE(window->findChildren<EmotionAverages *>().size(), 1);
}

void TestPlotSeries::noSelectionNoWindow()
{
    auto window = windowOver(RecordingWriter::fromFrameLines(kTwoAgents));
    QVERIFY(window);
    // -1 means that no agent is selected. The three calls that follow must then return without
    // opening an empty window.
    QCOMPARE(mapOf(*window)->getSelectedAgent(), -1);
    window->plotEmotions();
    window->plotGoals();
    window->plotBeliefs();
    QVERIFY(openPlots().isEmpty());
}

void TestPlotSeries::titles_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("legend");

    QTest::newRow("emotions") << "plotEmotions"
                              << "Emotions of the agent '9'"
                              << QStringList{"happy, n='9'", "fear, n='9'"};
    QTest::newRow("goals") << "plotGoals"
                           << "Goals of the agent '9'" << QStringList{"eat, n='9'", "sleep, n='9'"};
    // The underscores of the recorded belief "sky_is_blue" are shown as spaces.
    QTest::newRow("beliefs") << "plotBeliefs"
                             << "Beliefs of the agent '9'" << QStringList{"sky is blue, n='9'"};
    QTest::newRow("average") << "plotAllEmotions"
                             << "Average Emotional Intensity" << QStringList{"happy", "fear"};
}

void TestPlotSeries::titles()
{
    QFETCH(QString, slot);
    QFETCH(QString, title);
    QFETCH(QStringList, legend);

    auto window = windowOver(RecordingWriter::fromFrameLines(kTwoAgents));
    QVERIFY(window);
    // The selection is made for the average row as well, whose title and legend must not mention
    // the agent.
    QVERIFY(selectAgent(*window, "9"));
    QVERIFY(QMetaObject::invokeMethod(window.get(), slot.toLatin1().constData()));
    QVERIFY(waitForAverages(window.get()));
    const QList<DataPlot *> plots = openPlots();
    QCOMPARE(plots.size(), 1);
    QCOMPARE(plots[0]->windowTitle(), title);
    QCOMPARE(plotTitle(plots[0]), title);
    QVERIFY(plots[0]->isVisible());
    QCOMPARE(legendTexts(plots[0]), legend);
}

void TestPlotSeries::addIntoNewestOpenWindow()
{
    auto window = windowOver(RecordingWriter::fromFrameLines(kTwoAgents));
    QVERIFY(window);
    window->show();
    QVERIFY(selectAgent(*window, "9"));
    // Goals, then the average, then beliefs; the beliefs window is closed.
    QList<DataPlot *> opened;
    // The list of open plots is taken anew before each step, so opened holds the windows in the
    // order they were made, whatever order openPlots uses.
    for (const char *slot : {"plotGoals", "plotAllEmotions", "plotBeliefs"}) {
        const QList<DataPlot *> before = openPlots();
        QVERIFY(QMetaObject::invokeMethod(window.get(), slot));
        QVERIFY(waitForAverages(window.get()));
        const QList<DataPlot *> created = newPlots(before);
        QCOMPARE(created.size(), 1);
        opened.append(created.first());
    }
    DataPlot *goals = opened[0];
    DataPlot *average = opened[1];
    // Closing the newest leaves the average as the newest open window, which is therefore the one
    // to receive the next series.
    closeAndWait(opened[2]);

    // The newest window still open receives the series, whichever operation
    // made it, comes to the front and is titled "Multiple plot".
    window->activateWindow();
    auto *emotionsAdd = window->findChild<QCheckBox *>("emotionsPlotCheckBox");
    emotionsAdd->setChecked(true);
    window->plotEmotions();
    QCOMPARE(openPlots().size(), 2);
    QVERIFY(emotionsAdd->isChecked());
    QCOMPARE(legendTexts(average), (QStringList{"happy", "fear", "happy, n='9'", "fear, n='9'"}));
    QCOMPARE(average->windowTitle(), QString("Multiple plot"));
    QCOMPARE(plotTitle(average), QString("Multiple plot"));
    // The window system activates windows in its own time, so this is polled and not checked once.
    QTRY_VERIFY(average->isActiveWindow());
    QCOMPARE(goals->windowTitle(), QString("Goals of the agent '9'"));

    // With the average gone too, the goals window is the only one left. The box is still ticked,
    // so the emotions go there without a new window.
    closeAndWait(average);
    window->plotEmotions();
    QCOMPARE(openPlots(), QList<DataPlot *>{goals});
    QCOMPARE(goals->windowTitle(), QString("Multiple plot"));
    QCOMPARE(legendTexts(goals),
             (QStringList{"eat, n='9'", "sleep, n='9'", "happy, n='9'", "fear, n='9'"}));

    // Goals added again take the window's next levels.
    window->findChild<QCheckBox *>("goalPlotCheckBox")->setChecked(true);
    window->plotGoals();
    QCOMPARE(openPlots().size(), 1);
    goals->showAllInds();
    // In the order added: two goals, two emotions, then the two goals again at 4 and 5.
    const QList<QCPGraph *> all = graphs(goals);
    QCOMPARE(all.size(), 6);
    // Agent 9 has eat at times 0 and 3, so its line breaks at 1, the first frame without it, and
    // no second break is noted at 2. Sleep is held at 0 and 1 and breaks at 2. The repeated goals
    // lie 0.05 apart, at 0.2 and 0.25.
    QCOMPARE(shownPoints(all[4]), (QStringList{"0=0.2", "1=-", "3=0.2"}));
    QCOMPARE(shownPoints(all[5]), (QStringList{"0=0.25", "1=0.25", "2=-"}));
}

void TestPlotSeries::addWithNothingOpenUnticks()
{
    auto window = windowOver(RecordingWriter::fromFrameLines(kTwoAgents));
    QVERIFY(window);
    QVERIFY(selectAgent(*window, "9"));
    window->plotBeliefs();
    // Once this window is closed nothing is open, so the ticked box below has no window to add to.
    closeAndWait(openPlots().value(0));

    auto *add = window->findChild<QCheckBox *>("beliefsPlotCheckBox");
    add->setChecked(true);
    window->plotBeliefs();
    const QList<DataPlot *> plots = openPlots();
    QCOMPARE(plots.size(), 1);
    // The plot opens as an ordinary one with its own title, and the box is cleared because nothing
    // was added to.
    QVERIFY(!add->isChecked());
    QVERIFY(plots.first()->isVisible());
    QCOMPARE(plots.first()->windowTitle(), QString("Beliefs of the agent '9'"));
}

void TestPlotSeries::revealFollowsTheMap()
{
    auto window = windowOver(RecordingWriter::fromFrameLines(
        {"0: a happy=0.1", "0.5: a happy=0.9", "1: a happy=0.2", "1.5: a happy=0.8", "2: a"}));
    QVERIFY(window);
    QVERIFY(selectAgent(*window, "a"));
    window->plotEmotions();
    window->plotAllEmotions();
    QVERIFY(waitForAverages(window.get()));
    const QList<DataPlot *> plots = openPlots();
    QCOMPARE(plots.size(), 2);
    // The agent's plot may be either of the two, so the second is tried when the first lacks the
    // series.
    const QCPGraph *agent = graphNamed(plots[0], "happy, n='a'");
    if (!agent)
        agent = graphNamed(plots[1], "happy, n='a'");
    QVERIFY(agent);
    // Before playback the map is on its first frame.
    QCOMPARE(shownPoints(agent), QStringList{"0=0.1"});

    SpacialAndTemporalMapWidget *map = mapOf(*window);
    map->tooglePlay();
    // With a single agent the average equals the agent's own values, so one list serves both
    // plots.
    const QStringList all{"0=0.1", "0.5=0.9", "1=0.2", "1.5=0.8", "2=-"};
    for (int step = 1; step <= 5; ++step) {
        // Playing starts on the first frame; each playback step reaches the next.
        if (step > 1)
            map->getPlayback()->playStep();
        // Exactly the frames the map has reached, not the one after.
        for (DataPlot *plot : plots) {
            const QCPGraph *graph = graphNamed(plot, "happy, n='a'");
            if (!graph)
                graph = graphNamed(plot, "happy");
            // At step 3, for example, the first three points are shown, up to time 1, and the
            // vertical line stands at 0.5 * 2 = 1, as the frames are half a second apart.
            QCOMPARE(shownPoints(graph), all.mid(0, step));
            auto *line = customPlot(plot)->findChild<QCPItemStraightLine *>();
            QCOMPARE(line->point1->coords().x(), 0.5 * (step - 1));
        }
    }
}

void TestPlotSeries::revealAfterPlaybackEnded()
{
    auto window = windowOver(RecordingWriter::fromFrameLines(kTwoAgents));
    QVERIFY(window);
    QVERIFY(selectAgent(*window, "9"));
    // Playing to the end leaves the last frame on screen and the time slider
    // at its end.
    SpacialAndTemporalMapWidget *map = mapOf(*window);
    auto *slider = window->findChild<QSlider *>("mapSlider");
    // Starting shows the first of the four frames, so three steps reach the last one, where
    // playback stops by itself.
    map->tooglePlay();
    for (int frame = 1; frame < 4; ++frame)
        map->getPlayback()->playStep();
    QVERIFY(!map->isPlaying());
    QCOMPARE(slider->value(), slider->maximum());

    window->plotEmotions();
    window->plotAllEmotions();
    QVERIFY(waitForAverages(window.get()));
    const QList<DataPlot *> plots = openPlots();
    QCOMPARE(plots.size(), 2);
    for (DataPlot *plot : plots) {
        // Happy comes first in both plots and has a value in the last frame, so a reveal that
        // stopped one frame short would not end at 3.
        const QCPGraph *happy = graphs(plot).first();
        QCOMPARE(shownPoints(happy).last().section('=', 0, 0), QString("3"));
    }
}

void TestPlotSeries::clickInPlotSeeksTheMap()
{
    auto window = windowOver(RecordingWriter::fromFrameLines(
        {"0: a happy=0.1", "0.5: a happy=0.9", "1: a happy=0.2", "1.5: a happy=0.8", "2: a"}));
    QVERIFY(window);
    window->plotAllEmotions();
    QVERIFY(waitForAverages(window.get()));
    // The second average plot is there to show that a seek from one plot moves the other too.
    window->plotAllEmotions();
    QVERIFY(waitForAverages(window.get()));
    const QList<DataPlot *> plots = openPlots();
    QCOMPARE(plots.size(), 2);
    SpacialAndTemporalMapWidget *map = mapOf(*window);

    // The click needs real pixels: the window must have a size, be exposed and be laid out before
    // pixelOf can turn time 1.2 and value 0.5 into a position.
    plots[0]->resize(800, 500);
    plots[0]->show();
    QVERIFY(QTest::qWaitForWindowExposed(plots[0]));
    layOut(plots[0]);
    QTest::mouseClick(customPlot(plots[0]), Qt::LeftButton, {}, pixelOf(plots[0], 1.2, 0.5));
    // The map shows the frame at or before the time clicked, and every open
    // plot follows it, back as well as forward.
    QCOMPARE(map->getShownTime(), 1.0);
    // The frames near 1.2 are 1 and 1.5, so the map goes to 1 and three points are shown.
    for (DataPlot *plot : plots)
        QCOMPARE(shownPoints(graphNamed(plot, "happy")),
                 (QStringList{"0=0.1", "0.5=0.9", "1=0.2"}));
    // Here the signal is emitted directly, from the other plot and back in time: 0.2 lies before
    // the frame at 0.5, so only the first point remains.
    emit plots[1]->seekRequested(0.2);
    QCOMPARE(map->getShownTime(), 0.0);
    for (DataPlot *plot : plots)
        QCOMPARE(shownPoints(graphNamed(plot, "happy")), QStringList{"0=0.1"});
}

void TestPlotSeries::longRecordingOpensAtOnce()
{
    // 45 frames over 5,000,000 s are 45 points, not five million seconds.
    QStringList frames;
    // The frames are about 113,636 s apart and the last, 44 * 5000000 / 44, falls exactly on
    // 5,000,000.
    for (int i = 0; i < 45; ++i)
        frames.append(QString::number(i * 5000000.0 / 44, 'f', 3) + ": a happy=0.5 +eat");
    auto window = windowOver(RecordingWriter::fromFrameLines(frames));
    QVERIFY(window);
    QVERIFY(selectAgent(*window, "a"));
    // Set up before the plots are asked for, so that a message box would be noted; the list must
    // stay empty, as so few points call for no question.
    ModalAnswerer answerer;
    window->plotEmotions();
    window->plotGoals();
    window->plotAllEmotions();
    QVERIFY(waitForAverages(window.get()));
    QVERIFY(answerer.boxes.isEmpty());
    const QList<DataPlot *> plots = openPlots();
    QCOMPARE(plots.size(), 3);
    for (DataPlot *plot : plots) {
        plot->showAllInds();
        QCOMPARE(graphs(plot).first()->data()->size(), 45);
    }
}

void TestPlotSeries::sharesAndGroupPlotsFollowTheMap()
{
    auto window = windowOver(RecordingWriter::fromFrameLines(
        {"0: a happy=0.5 | b fear=0.9 | c", "1: a fear=0.2 | b fear=0.8", "2: c"}));
    QVERIFY(window);
    SpacialAndTemporalMapWidget *map = mapOf(*window);
    window->findChild<QPushButton *>(QStringLiteral("emotionsPlotSharesPushButton"))->click();
    QCOMPARE(openPlots().size(), 1);
    DataPlot *shares = openPlots().first();
    QCOMPARE(legendTexts(shares), (QStringList{"happy", "fear", "none"}));
    // The data keep each share; the drawing stacks them from the bottom.
    const QList<PlotSeries> data = shares->allSeries();
    // At time 0 one agent each has happy, fear and nothing, so every share is 1/3. At time 1 both
    // agents have fear, which gives 1, and at time 2 only c is left, without an emotion.
    QCOMPARE(data.at(1).values, (QVector<double>{1.0 / 3, 1, 0}));
    QCOMPARE(data.at(2).values, (QVector<double>{1.0 / 3, 0, 1}));
    QCPGraph *fear = graphNamed(shares, "fear");
    // Fear is filled down to the line of happy beneath it, so its line is drawn at the sum: 1/3 +
    // 1/3 = 0.666667. Only time 0 is shown, as the map has not moved yet.
    QCOMPARE(fear->channelFillGraph(), graphNamed(shares, "happy"));
    QCOMPARE(fear->brush().color(), map->getEmotionColor("fear"));
    QCOMPARE(shownPoints(fear), QStringList{"0=0.666667"});

    // Taken again before each group plot, since newPlots can only tell the latest window from the
    // earlier ones by this list.
    QList<DataPlot *> before = openPlots();
    window->plotGroupAverage(
        AgentGroup::fromExpression("scared", GroupExpression::parse("fear > 0.5")));
    QCOMPARE(newPlots(before).size(), 1);
    DataPlot *average = newPlots(before).first();
    QVERIFY(average->windowTitle().contains("'scared'"));
    // Happy is listed even though nobody in the group ever has it: the names come from the
    // recording, not from the group's members.
    QCOMPARE(legendTexts(average), (QStringList{"happy, group 'scared'", "fear, group 'scared'"}));
    before = openPlots();
    window->plotGroupShares(
        AgentGroup::fromExpression("scared", GroupExpression::parse("fear > 0.5")));
    QCOMPARE(newPlots(before).size(), 1);
    DataPlot *groupShares = newPlots(before).first();
    QCOMPARE(legendTexts(groupShares), (QStringList{"happy, group 'scared'", "fear, group 'scared'",
                                                    "none, group 'scared'"}));

    // All three follow the map, and the group breaks where it is empty.
    map->seekTime(2);
    // The condition holds for b alone at times 0 and 1, as a has only 0.2 at time 1, and for
    // nobody at time 2. The average is thus b's own fear and its share is 1, and both lines break
    // at 2 instead of falling to zero.
    QCOMPARE(shownPoints(graphNamed(average, "fear, group 'scared'")),
             (QStringList{"0=0.9", "1=0.8", "2=-"}));
    QCOMPARE(shownPoints(graphNamed(groupShares, "fear, group 'scared'")),
             (QStringList{"0=1", "1=1", "2=-"}));
    // The plot of everyone has an agent in each frame, so its top line has a point for all three
    // times.
    QCOMPARE(shownPoints(graphNamed(shares, "none")).size(), 3);
}

ORVELLE_TEST_CLASS(TestPlotSeries)
