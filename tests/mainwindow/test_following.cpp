/*
 * Runs the main window on a recording file that grows, is rewritten, completed or deleted
 * underneath it, and checks what the title, sessions, playback, plots, panels and exports make of
 * that. Most tests build a Following, wait for the live title with the expected frame count,
 * change the file through the temporary folder and wait for the next state. The window notices
 * changes while the event loop runs, so results are awaited with QTRY macros, and a fixed wait
 * comes before checks that nothing happened. The waits also separate the steps: two writes in a
 * row could be read as one.
 */
#include "agentgroup.h"
#include "dataplot.h"
#include "emotionaverages.h"
#include "grouppanel.h"
#include "heatmappanel.h"
#include "modalanswerer.h"
#include "orvelleactions.h"
#include "orvellemainwindow.h"
#include "playback.h"
#include "plotwindows.h"
#include "populationseries.h"
#include "prompts.h"
#include "recordingfollower.h"
#include "recordingloader.h"
#include "recordingsession.h"
#include "recordingwriter.h"
#include "seriescsv.h"
#include "seriesoperations.h"
#include "spacialandtemporalmapwidget.h"
#include "tableexport.h"
#include "temporaryfolder.h"
#include "testclasses.h"
#include "windowplots.h"

#include "mappingrawdata.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <functional>

namespace {

// Both the name inside the temporary folder and the start of the window title, so liveTitle and
// the literal titles in the tests have to change along with it.
const QString fileName = QStringLiteral("growing.xml");

// The title carries the exact frame count, so waiting for it also waits until those frames have
// been taken in; liveTitle(5) does not match a window that has got as far as 4.
QString liveTitle(int frames)
{
    return QStringLiteral("growing.xml (live, %1 frames) - Orvelle").arg(frames);
}

// Asks isHidden, which concerns the label itself; isVisible would also be false when a parent is
// not on screen. The label has to exist under this object name, since the search result is
// dereferenced directly.
bool liveMarkShown(const OrvelleMainWindow &window)
{
    return !window.findChild<QLabel *>(QStringLiteral("liveMark"))->isHidden();
}

// A window that follows growing.xml, written with its first frames and
// then the given bytes, with the message boxes answered.
struct Following
{
    // The file is on disk before the window is told to follow it, because path's initializer
    // writes it and followRecording runs in the body, once all members exist. The tail goes right
    // after the whole frames, which lets a test start with a frame that breaks off in the middle.
    explicit Following(int frames, const QByteArray &tail = QByteArray())
        : path(folder.write(fileName, RecordingWriter::growingStart() +
                                          RecordingWriter::compactFrames(0, frames) + tail))
    {
        window.followRecording(path);
    }

    // The order of these members matters. The initializer of path writes into folder, so folder
    // must be built first, and answerer stands before window so that it is in place for the
    // window's whole life. Destruction runs the other way: the window goes first, while the folder
    // still exists.
    TemporaryFolder folder;
    const QString path;
    ModalAnswerer answerer;
    OrvelleMainWindow window;
};

// Answers Export Table's questions slowly: while the file question is
// open, the simulation writes on and the follower has time to notice.
class SlowPrompts : public Prompts
{
public:
    // The parameters have the members' names. Inside the initializer list the name in the
    // parentheses means the parameter, so each argument is moved into its own member.
    SlowPrompts(std::function<void()> meanwhile, std::function<void()> answering, QString target)
        : meanwhile(std::move(meanwhile)), answering(std::move(answering)),
          target(std::move(target))
    {
    }
    // Changes the file, gives the follower time to react, and then lets the test look at the
    // window just before the answer is returned. What answering sees is therefore the state of the
    // run while the export still waits for its file name.
    QString saveFileName(QWidget *, const QString &, const QString &, QString *,
                         const QString &) override
    {
        meanwhile();
        // qWait keeps processing events, so timers and file reading go on here as they would
        // behind an open dialog. A plain sleep would block them, and the test would pass without
        // the follower having had a chance to act.
        QTest::qWait(800);
        answering();
        return target;
    }
    // Kept in a list instead of shown, so that the export is not held up and the test can require
    // afterwards that there were none.
    void warn(QWidget *, const QString &, const QString &text) override { warnings << text; }
    int chooseItem(QWidget *, const QString &, const QString &, const QStringList &) override
    {
        // Looks the choice up by its label, so the order of the kinds may change. The text must
        // match the translated label exactly; otherwise indexOf gives -1.
        return int(TableExport::kindLabels().indexOf(
            TableExport::tr("Frames: count and mean of each emotion")));
    }

    std::function<void()> meanwhile;
    std::function<void()> answering;
    QString target;
    QStringList warnings;
};

} // namespace

// A recording that a simulation is still writing, followed by the window.
class TestFollowing : public QObject
{
    Q_OBJECT

private slots:
    void showsFramesAsTheyAreWritten();
    void playingWaitsAtTheLiveEnd();
    void rewrittenFileIsReadAgainAtTheSameTime();
    void deletedFileKeepsItsFrames();
    void contentProblemsAreReportedWhenComplete();
    void followToggleStopsAndStartsFollowing();
    void emotionFirstWrittenLaterGetsItsColour();
    void averagesAndPanelsTakeFramesWrittenLater();
    void plotsTakeFramesWrittenLater_data();
    void plotsTakeFramesWrittenLater();
    void sharesSavedWhileGrowingEqualTheFinishedFile_data();
    void sharesSavedWhileGrowingEqualTheFinishedFile();
    void areaWrittenAfterTheFrames();
    void closingARunWhileAFileIsReadAgain_data();
    void closingARunWhileAFileIsReadAgain();
    void exportHoldsTheRunStill_data();
    void exportHoldsTheRunStill();
};

void TestFollowing::showsFramesAsTheyAreWritten()
{
    // Frame 2 reaches the file in two pieces, cut after 40 bytes. The first piece must not count
    // as a frame, so the window stands at 2 frames, not 3, until the rest arrives.
    const QByteArray third = RecordingWriter::compactFrame(2, 3);
    Following live(2, third.left(40));
    live.window.show();
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(2));
    QVERIFY(liveMarkShown(live.window));
    QVERIFY(live.window.getActions()->getFollowAction()->isChecked());
    QCOMPARE(live.window.getPlayback()->stepCount(), 2);

    // The rest of the partial frame and two more.
    live.folder.append(fileName, third.mid(40) + RecordingWriter::compactFrames(3, 2));
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(5));
    QCOMPARE(live.window.getPlayback()->times(), QVector<double>({0, 1, 2, 3, 4}));
    // Still one session: appended frames go into the run that is open and do not open another
    // beside it.
    QCOMPARE(live.window.getSessions().size(), 1);

    // The closing tags end the recording. Following then stops without the user's doing: the live
    // mark and the check on the action go, while the 5 frames stay.
    live.folder.append(fileName, RecordingWriter::compactEnd().toUtf8());
    QTRY_COMPARE(live.window.windowTitle(), QStringLiteral("growing.xml - Orvelle"));
    QVERIFY(!liveMarkShown(live.window));
    QVERIFY(!live.window.getActions()->getFollowAction()->isChecked());
    QCOMPARE(live.window.getSessions().first()->model()->getFrames().size(), 5);
    QVERIFY(live.answerer.boxes.isEmpty());
}

void TestFollowing::playingWaitsAtTheLiveEnd()
{
    Following live(3);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(3));
    Playback *clock = live.window.getPlayback();
    // A high rate keeps the test short; the waits below still allow 5 seconds for a slow machine.
    clock->setRate(50);
    QSignalSpy finished(clock, &Playback::finished);
    clock->play();
    QVERIFY(finished.wait(5000));
    // Three frames at times 0, 1 and 2, so the live end is at 2.
    QCOMPARE(clock->currentTime(), 2.0);

    live.folder.append(fileName, RecordingWriter::compactFrames(3, 2));
    // It goes on by itself from where it waited, and waits again at the new end.
    QVERIFY(QTest::qWaitFor([&] { return clock->currentTime() == 4.0; }, 5000));
    // Once for the stop at 2 and once for the stop at 4. Nothing calls play a second time, so the
    // clock must have resumed on its own when the frames came.
    QCOMPARE(finished.size(), 2);
    QVERIFY(!clock->isPlaying());
}

void TestFollowing::rewrittenFileIsReadAgainAtTheSameTime()
{
    Following live(4);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(4));
    live.window.getPlayback()->seek(2);
    // A QPointer turns null when its object is deleted, which shows further down that the old
    // session was replaced and not merely filled with new frames.
    const QPointer<RecordingSession> before = live.window.getSessions().first();

    // The simulation starts again: the file is cut and written anew, longer
    // and with other agents, before the follower looks again.
    QByteArray again = RecordingWriter::growingStart();
    for (int i = 0; i < 6; ++i)
        again += RecordingWriter::compactFrame(i, 2);
    // Six frames take the place of four. As the new file is longer than the old, its size alone
    // does not tell that it was rewritten; adding only what lies past the old end would give a
    // wrong run.
    live.folder.write(fileName, again);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(6));
    QCOMPARE(live.window.getSessions().size(), 1);
    QVERIFY(before.isNull());
    // The place in time outlives the replaced session: both the clock and the map of the new
    // session must be at 2, where the old one was left.
    QCOMPARE(live.window.getPlayback()->currentTime(), 2.0);
    QCOMPARE(live.window.getSessions().first()->map()->getShownTime(), 2.0);
    QVERIFY(live.answerer.boxes.isEmpty());
}

void TestFollowing::exportHoldsTheRunStill_data()
{
    QTest::addColumn<bool>("rewrite");
    // The count once the export is over: 2 frames plus 2 appended make 4, while the rewritten file
    // has a single frame.
    QTest::addColumn<int>("framesAfter");
    QTest::newRow("frames appended") << false << 4;
    QTest::newRow("file written anew, shorter") << true << 1;
}

void TestFollowing::exportHoldsTheRunStill()
{
    QFETCH(bool, rewrite);
    QFETCH(int, framesAfter);
    // A window that showed another recording, so the exports are on.
    TemporaryFolder folder;
    OrvelleMainWindow shown(folder.write("first.xml", RecordingWriter::grid(3, 2)));
    QVERIFY(!shown.startOutcome().failed);
    // Gives the window and folder the member names that Following has. Following itself does not
    // fit here, as it starts with an empty window, and this test needs one that has already loaded
    // a recording.
    struct
    {
        TemporaryFolder &folder;
        OrvelleMainWindow &window;
    } live{folder, shown};
    ModalAnswerer answerer;
    folder.write(fileName, RecordingWriter::growingStart() + RecordingWriter::compactFrames(0, 2));
    shown.followRecording(folder.path(fileName));
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(2));
    QVERIFY(live.window.getActions()->getExportTableAction()->isEnabled());
    // Watches the run that is being exported. By the end it must be gone if the file was rewritten
    // and still be there if frames were only appended.
    const QPointer<RecordingSession> exported = live.window.getSessions().first();
    // Stays -1 if the run is gone by the time the question is answered, so that case cannot be
    // mistaken for a run with no frames.
    qsizetype framesWhileAsked = -1;
    bool sameRunWhileAsked = false;
    SlowPrompts prompts(
        [&] {
            if (rewrite)
                live.folder.write(fileName, RecordingWriter::growingStart() +
                                                RecordingWriter::compactFrames(0, 1));
            else
                live.folder.append(fileName, RecordingWriter::compactFrames(2, 2));
        },
        [&] {
            // The null check comes first because, with the session deleted, a comparison of
            // pointers would say nothing about the exported run.
            sameRunWhileAsked =
                !exported.isNull() && live.window.getSessions().first() == exported.data();
            if (exported)
                framesWhileAsked = exported->model()->getFrames().size();
        },
        live.folder.path("frames.csv"));
    // Install receives the address of a local object, so it has to be taken back before the
    // function ends. That happens right after the trigger and ahead of the checks, since a failing
    // QVERIFY returns at once and would skip it.
    Prompts::install(&prompts);
    live.window.getActions()->getExportTableAction()->trigger();
    Prompts::install(nullptr);

    QVERIFY(sameRunWhileAsked);
    QCOMPARE(framesWhileAsked, 2);
    QVERIFY(prompts.warnings.isEmpty());
    // The table holds the frames there were when it was asked for.
    QFile table(live.folder.path("frames.csv"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    // One header line and one line for each of the 2 frames, in both rows: neither the 2 appended
    // frames nor the rewritten file may show in the table.
    QCOMPARE(table.readAll().count('\n'), 1 + 2);
    // Then the run takes what came meanwhile.
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(framesAfter));
    QCOMPARE(exported.isNull(), rewrite);
}

void TestFollowing::deletedFileKeepsItsFrames()
{
    Following live(3);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(3));
    QVERIFY(QFile::remove(live.path));
    // Waiting for the box is enough here; the title and frames checked after it must already be
    // settled when the box is answered.
    QTRY_COMPARE(live.answerer.boxes.size(), 1);
    QVERIFY(live.answerer.boxes.first().text.contains(QLatin1String("deleted")));
    QCOMPARE(live.window.windowTitle(), QStringLiteral("growing.xml - Orvelle"));
    QCOMPARE(live.window.getSessions().first()->model()->getFrames().size(), 3);
}

void TestFollowing::contentProblemsAreReportedWhenComplete()
{
    Following live(2);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(2));
    // The value 7 for i is what the message calls out of bounds. Frame and closing tags come in
    // one write, so the problem and the end of the recording are found together and give a single
    // box.
    live.folder.append(fileName,
                       "<f t=\"2\"><a n=\"a0\" c=\"1 1\"><el><e n=\"happy\" i=\"7\"/></el>"
                       "</a></f>" +
                           RecordingWriter::compactEnd().toUtf8());
    QTRY_COMPARE(live.answerer.boxes.size(), 1);
    QCOMPARE(live.answerer.boxes.first().title, QStringLiteral("Error found"));
    QVERIFY(live.answerer.boxes.first().text.contains(QLatin1String("out of bounds")));
    QCOMPARE(live.window.windowTitle(), QStringLiteral("growing.xml - Orvelle"));
    // The frame with the problem is kept: 2 frames before it and this one make 3.
    QCOMPARE(live.window.getSessions().first()->model()->getFrames().size(), 3);
}

void TestFollowing::followToggleStopsAndStartsFollowing()
{
    Following live(2);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(2));
    QAction *follow = live.window.getActions()->getFollowAction();
    follow->trigger();
    QTRY_COMPARE(live.window.windowTitle(), QStringLiteral("growing.xml - Orvelle"));
    QVERIFY(!follow->isChecked());
    live.folder.append(fileName, RecordingWriter::compactFrames(2, 1));
    // There is no event to wait for when nothing should happen, so the follower gets 400 ms in
    // which it could wrongly take the new frame.
    QTest::qWait(400);
    QCOMPARE(live.window.getPlayback()->stepCount(), 2);

    // Switching back on catches up with what was written in between: the frame that was ignored
    // above now makes 3.
    follow->trigger();
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(3));
    QVERIFY(follow->isChecked());
}

ORVELLE_TEST_CLASS(TestFollowing)

void TestFollowing::emotionFirstWrittenLaterGetsItsColour()
{
    Following live(2);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(2));
    // Fetched before the new frame and used after it, which relies on the session and its map
    // staying the same objects while frames are appended.
    const SpacialAndTemporalMapWidget *map = live.window.getSessions().first()->map();
    QCOMPARE(map->getEmotionPalette().names(), QStringList({"happy"}));

    live.folder.append(fileName, "<f t=\"2\"><a n=\"a0\" c=\"0 1\"><el><e n=\"afraid\" "
                                 "i=\"0.9\"/></el></a></f>");
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(3));
    // The map and its legend know the new emotion, in a colour of its own.
    QCOMPARE(map->getEmotionPalette().names(), QStringList({"happy", "afraid"}));
    const QColor afraid = map->getEmotionPalette().color(QStringLiteral("afraid"));
    QVERIFY(afraid.isValid());
    QVERIFY(afraid != map->getEmotionPalette().color(QStringLiteral("happy")));
}

void TestFollowing::averagesAndPanelsTakeFramesWrittenLater()
{
    Following live(2);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(2));
    live.window.plotAllEmotions();
    EmotionAverages *averages = live.window.getSessions().first()->averages();
    QTRY_VERIFY(averages->isReady());
    QCOMPARE(averages->getSeries().size(), 1);
    QCOMPARE(averages->getSeries().first().times, QVector<double>({0, 1}));
    // Value(0) gives a null pointer when no plot window opened, so the check below fails cleanly
    // instead of the test reading past an empty list.
    const QPointer<DataPlot> plot = live.window.getPlotWindows()->windows().value(0);
    QVERIFY(plot);
    QTRY_COMPARE(plot->allSeries().size(), 1);
    auto *groups = live.window.findChild<GroupPanel *>();
    auto *field = groups->findChild<QLineEdit *>(QStringLiteral("groupField"));
    // Names an emotion that no agent has yet. The group is accepted with a notice about it, and
    // that notice must disappear once the emotion arrives.
    field->setText(QStringLiteral("afraid > 0.5"));
    groups->addExpression();
    QVERIFY(groups->getMessage().contains(QLatin1String("afraid")));
    // Set up after the first averages are ready, so it records growth from the frames appended
    // below and not the initial calculation.
    QSignalSpy grew(averages, &EmotionAverages::grew);

    // In frame 2 both agents have afraid, at 0.9 and 0.5, and only a1 has happy, at 0.1. The means
    // are (0.9 + 0.5) / 2 = 0.7 for afraid and 0.1 for happy; counting a0 as zero would halve the
    // latter to 0.05. Frame 3 brings happy without afraid.
    live.folder.append(fileName, "<f t=\"2\"><a n=\"a0\" c=\"0 1\"><el><e n=\"afraid\" "
                                 "i=\"0.9\"/></el></a><a n=\"a1\" c=\"0 1\"><el><e "
                                 "n=\"afraid\" i=\"0.5\"/><e n=\"happy\" i=\"0.1\"/></el>"
                                 "</a></f>" +
                                     RecordingWriter::compactFrames(3, 1));
    QTRY_COMPARE(averages->frameCount(), 4);
    QVERIFY(!grew.isEmpty());
    // Each frame counted once, in its place: the new emotion's mean where it
    // is, the old one's over the agents that have it.
    const QList<PlotSeries> &series = averages->getSeries();
    QCOMPARE(series.size(), 2);
    QCOMPARE(series.at(0).name, QStringLiteral("happy"));
    QCOMPARE(series.at(0).times, QVector<double>({0, 1, 2, 3}));
    QCOMPARE(series.at(0).values, QVector<double>({0.5, 0.5, 0.1, 0.5}));
    QCOMPARE(series.at(1).name, QStringLiteral("afraid"));
    // The series starts at the frame that first has the emotion and is not padded back to 0, but
    // it does go on through frame 3, where the emotion is missing.
    QCOMPARE(series.at(1).times, QVector<double>({2, 3}));
    QCOMPARE(series.at(1).values.first(), 0.7);
    // The gap is held as NaN. NaN is not equal to itself, so comparing whole vectors would fail
    // here and the values are checked one at a time.
    QVERIFY(std::isnan(series.at(1).values.last()));
    QVERIFY(series.at(1).color.isValid());
    // The open plot shows them too.
    QTRY_COMPARE(plot->allSeries().size(), 2);
    QCOMPARE(plot->allSeries().at(0).times, series.at(0).times);
    QCOMPARE(plot->allSeries().at(1).name, QStringLiteral("afraid"));

    // The panels list the new emotion; the group's notice no longer says
    // that no agent has it.
    const auto *measures = live.window.findChild<HeatMapPanel *>()->findChild<QComboBox *>(
        QStringLiteral("heatMeasureBox"));
    QVERIFY(measures->findData(QStringLiteral("emotion:afraid")) >= 0);
    QVERIFY(measures->findData(QStringLiteral("strongest:afraid")) >= 0);
    QVERIFY(!groups->getMessage().contains(QLatin1String("afraid")));
}

void TestFollowing::plotsTakeFramesWrittenLater_data()
{
    QTest::addColumn<int>("kind");
    // A series the plot held, which the frames extend (at 0, 1, 2, 3)...
    QTest::addColumn<QString>("extended");
    QTest::addColumn<QVector<double>>("extendedValues");
    // ...and one the frames bring (at 2, 3; a share is 0 before its emotion
    // came, as in the finished file).
    QTest::addColumn<QString>("added");
    QTest::addColumn<QVector<double>>("addedTimes");
    QTest::addColumn<QVector<double>>("addedValues");
    const QVector<double> brought{2, 3};
    const QVector<double> all{0, 1, 2, 3};

    // Legend names are built with the same functions the program uses, so the rows do not depend
    // on how agent or group and quantity are put together in a name.
    const auto agent = [](const char *name) {
        return SeriesOperations::legendName(QLatin1String(name), QStringLiteral("a0"));
    };
    const auto group = [](const char *name) {
        return PopulationSeries::seriesName(QLatin1String(name), QStringLiteral("g"));
    };
    // Goals and beliefs are written without a strength, so the expected value is the height given
    // to the first of them, the same at both times.
    const double level = SeriesOperations::level(0);
    QTest::newRow("emotions") << int(PlotKind::Emotions) << agent("happy")
                              << QVector<double>{0.5, 0.5, 0.2, 0.6} << agent("afraid") << brought
                              << QVector<double>{0.9, 0.4};
    // The first frames have no goals or beliefs, so there is nothing to extend; the empty name
    // makes the test skip those checks.
    QTest::newRow("goals") << int(PlotKind::Goals) << QString() << QVector<double>()
                           << agent("flee") << brought << QVector<double>{level, level};
    QTest::newRow("beliefs") << int(PlotKind::Beliefs) << QString() << QVector<double>()
                             << agent("wolf near") << brought << QVector<double>{level, level};
    // a0's strongest is afraid at 2 and happy at 3; a1 is happy throughout.
    QTest::newRow("shares") << int(PlotKind::Shares) << QStringLiteral("happy")
                            << QVector<double>{1, 1, 0.5, 1} << QStringLiteral("afraid") << all
                            << QVector<double>{0, 0, 0.5, 0};
    // The group holds a0 alone, so its mean is simply a0's own value: happy 0.2 and afraid 0.9 at
    // time 2, then 0.6 and 0.4 at time 3.
    QTest::newRow("group average")
        << int(PlotKind::GroupAverage) << group("happy") << QVector<double>{0.5, 0.5, 0.2, 0.6}
        << group("afraid") << brought << QVector<double>{0.9, 0.4};
    // With one member a share can be just 0 or 1. At time 2 afraid (0.9) beats happy (0.2) and
    // takes the whole group; at 3 happy (0.6) beats afraid (0.4) and takes it back. Over all
    // agents the split at 2 is half and half, because a1 stays happy.
    QTest::newRow("group shares") << int(PlotKind::GroupShares) << group("happy")
                                  << QVector<double>{1, 1, 0, 1} << group("afraid") << all
                                  << QVector<double>{0, 0, 1, 0};
}

void TestFollowing::plotsTakeFramesWrittenLater()
{
    QFETCH(int, kind);
    QFETCH(QString, extended);
    QFETCH(QVector<double>, extendedValues);
    QFETCH(QString, added);
    QFETCH(QVector<double>, addedTimes);
    QFETCH(QVector<double>, addedValues);

    Following live(2);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(2));
    const AgentGroup a0 = AgentGroup::fromIds(QStringLiteral("g"), {QStringLiteral("a0")});
    // The agent is selected and the group made from the same a0, so one set-up serves the rows for
    // an agent and those for a group.
    live.window.selectAgent(QStringLiteral("a0"));
    plotInWindow(live.window, PlotKind(kind), a0);
    const QPointer<DataPlot> plot = live.window.getPlotWindows()->windows().value(0);
    QVERIFY(plot);
    // Reads the plot afresh on every call, which is what lets QTRY_COMPARE see it change. A name
    // that is not there gives an empty PlotSeries, so a missing series compares as one without
    // times instead of failing on an invalid iterator.
    const auto series = [&plot](const QString &name) {
        const QList<PlotSeries> all = plot->allSeries();
        const auto found = std::find_if(
            all.begin(), all.end(), [&name](const PlotSeries &one) { return one.name == name; });
        return found == all.end() ? PlotSeries() : *found;
    };
    QVERIFY(series(added).times.isEmpty());
    if (!extended.isEmpty())
        QCOMPARE(series(extended).times, QVector<double>({0, 1}));

    // Frame 2 brings a0 an emotion, a goal and a belief, which it keeps in 3.
    const QByteArray a0Then[] = {"<el><e n=\"afraid\" i=\"0.9\"/><e n=\"happy\" i=\"0.2\"/></el>",
                                 "<el><e n=\"afraid\" i=\"0.4\"/><e n=\"happy\" i=\"0.6\"/></el>"};
    QByteArray frames;
    for (int i = 0; i < 2; ++i) {
        // Gives times 2 and 3, following on from the frames 0 and 1 already in the file.
        frames += "<f t=\"" + QByteArray::number(2 + i) + "\"><a n=\"a0\" c=\"0 1\">" + a0Then[i] +
                  "<gl><g d=\"flee\"/></gl><bl><b d=\"wolf near\"/></bl></a>"
                  "<a n=\"a1\" c=\"1 1\"><el><e n=\"happy\" i=\"0.5\"/></el></a></f>";
    }
    live.folder.append(fileName, frames);
    QTRY_COMPARE(series(added).times, addedTimes);
    QCOMPARE(series(added).values, addedValues);
    QVERIFY(series(added).color.isValid());
    if (!extended.isEmpty()) {
        QCOMPARE(series(extended).times, QVector<double>({0, 1, 2, 3}));
        QCOMPARE(series(extended).values, extendedValues);
    }
    // The time axis showed the whole run, so it follows its new end.
    const auto *drawing = plot->findChild<QCustomPlot *>(QStringLiteral("plot"));
    QVERIFY(drawing->xAxis->range().upper >= 3);
}

void TestFollowing::sharesSavedWhileGrowingEqualTheFinishedFile_data()
{
    QTest::addColumn<bool>("group");
    QTest::newRow("every agent") << false;
    QTest::newRow("a group") << true;
}

void TestFollowing::sharesSavedWhileGrowingEqualTheFinishedFile()
{
    QFETCH(bool, group);
    // Emotions that first come in later steps, one of them after "none"
    // was there.
    const auto frame = [](int time, const QByteArray &a0, const QByteArray &a1) {
        return "<f t=\"" + QByteArray::number(time) + "\"><a n=\"a0\" c=\"0 1\"><el>" + a0 +
               "</el></a><a n=\"a1\" c=\"1 1\"><el>" + a1 + "</el></a></f>";
    };
    // Three writes with one, two and one frames. Afraid first comes at 2, calm at 3 and bored at
    // 4, and at 2 agent a1 has no emotion at all, so new series have to be fitted in after others
    // already exist.
    const QByteArray steps[] = {
        frame(2, "<e n=\"afraid\" i=\"0.9\"/>", ""),
        frame(3, "<e n=\"calm\" i=\"0.7\"/><e n=\"afraid\" i=\"0.2\"/>",
              "<e n=\"happy\" i=\"0.5\"/>") +
            frame(4, "", "<e n=\"bored\" i=\"0.3\"/>"),
        frame(5, "<e n=\"happy\" i=\"0.1\"/>", "<e n=\"calm\" i=\"0.4\"/>")};
    Following live(2);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(2));
    const AgentGroup both =
        AgentGroup::fromIds(QStringLiteral("g"), {QStringLiteral("a0"), QStringLiteral("a1")});
    if (group)
        live.window.plotGroupShares(both);
    else
        live.window.plotShares();
    const QPointer<DataPlot> plot = live.window.getPlotWindows()->windows().value(0);
    QVERIFY(plot);
    int frames = 2;
    for (const QByteArray &step : steps) {
        live.folder.append(fileName, step);
        // Counts the frames in this step by their opening tags, so the total goes 2, 3, 5, 6.
        frames += int(step.count("<f "));
        // Waits until the plot has this step before the next is written. Without that the steps
        // could be read in one go, and the series would not grow bit by bit as the test intends.
        QTRY_COMPARE(plot->allSeries().value(0).times.size(), qsizetype(frames));
    }
    const QByteArray saved = SeriesCsv::toCsv(plot->allSeries());

    // The same frames read as a finished file.
    QByteArray finished = RecordingWriter::growingStart() + RecordingWriter::compactFrames(0, 2);
    for (const QByteArray &step : steps)
        finished += step;
    finished += RecordingWriter::compactEnd().toUtf8();
    const LoadResult whole =
        RecordingLoader::loadNow(live.folder.write(QStringLiteral("finished.xml"), finished));
    QVERIFY(whole.model);
    // Compared as CSV text, so names, order, times and values must all agree: a series that came
    // late has to end up just where a calculation over the whole file puts it.
    const QByteArray expected =
        SeriesCsv::toCsv(group ? PopulationSeries::groupShares(*whole.model, both, both.getName())
                               : PopulationSeries::shares(*whole.model));
    QCOMPARE(saved, expected);
}

void TestFollowing::areaWrittenAfterTheFrames()
{
    // The area is the root's first geographic_bonduaries wherever it
    // stands, as in any recording; frames written before it wait for it.
    TemporaryFolder folder;
    ModalAnswerer answerer;
    OrvelleMainWindow window;
    const QString path =
        folder.write(fileName, "<orvelle version=\"1.0\"><frame_set time_units=\"seg\">" +
                                   RecordingWriter::compactFrames(0, 2));
    window.followRecording(path);
    window.show();
    // The frames are complete but there is no area yet, so no session may open. Closing the frame
    // set below does not change that.
    QTest::qWait(400);
    QVERIFY(window.getSessions().isEmpty());

    folder.append(fileName, RecordingWriter::compactFrames(2, 1) + "</frame_set>");
    QTest::qWait(400);
    QVERIFY(window.getSessions().isEmpty());
    folder.append(fileName, "<geographic_bonduaries><type>2d_carthesian</type><lower_left><x>0"
                            "</x><y>0</y></lower_left><upper_right><x>100</x><y>100</y>"
                            "</upper_right></geographic_bonduaries>");
    QTRY_COMPARE(window.getSessions().size(), 1);
    const MappingRawData *model = window.getSessions().first()->model();
    // The 2 early frames and the later one all appear once the area is known; none was lost while
    // waiting.
    QCOMPARE(model->getFrames().size(), 3);
    QCOMPARE(model->getUpperRight(), QPointF(100, 100));
    QCOMPARE(window.getPlayback()->times(), QVector<double>({0, 1, 2}));

    folder.append(fileName, "</orvelle>");
    QTRY_COMPARE(window.windowTitle(), QStringLiteral("growing.xml - Orvelle"));
    QCOMPARE(window.getSessions().first()->model()->getFrames().size(), 3);
    QVERIFY(answerer.boxes.isEmpty());
}

void TestFollowing::closingARunWhileAFileIsReadAgain_data()
{
    QTest::addColumn<bool>("closeFollowed");
    QTest::newRow("the run read again") << true;
    QTest::newRow("the other run") << false;
}

void TestFollowing::closingARunWhileAFileIsReadAgain()
{
    QFETCH(bool, closeFollowed);
    Following live(3);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(3));
    const QString other = live.folder.write(QStringLiteral("other.xml"),
                                            RecordingWriter::fromFrameLines({"0: b happy=0.5"}));
    live.window.openBeside(other);
    QTRY_COMPARE(live.window.getSessions().size(), 2);
    RecordingSession *followed = live.window.getSessions().first();
    RecordingSession *beside = live.window.getSessions().last();

    // Written anew, with only part of its first frame: read again, it waits.
    const QByteArray first = RecordingWriter::compactFrame(0, 2);
    live.folder.write(fileName, RecordingWriter::growingStart() + first.left(30));
    // With no whole frame in the new file the title stops saying live, which shows that the
    // rewrite was noticed. The old sessions are still open at this point, so the pointers taken
    // above can be used.
    QTRY_VERIFY(!live.window.windowTitle().contains(QLatin1String("live")));
    RecordingSession *closing = closeFollowed ? followed : beside;
    // CloseRun takes no argument and acts on the run in focus, so the chosen session asks for
    // focus first, as if the user had clicked it.
    emit closing->focusRequested(closing);
    live.window.closeRun();
    QCOMPARE(live.window.getSessions().size(), 1);

    // Completes the frame that was cut at 30 bytes and adds another, which is what the waiting
    // read needs to finish.
    live.folder.append(fileName, first.mid(30) + RecordingWriter::compactFrame(1, 2));
    if (closeFollowed) {
        // Closed, the run is not read again, and the other run stays alone.
        QTest::qWait(700);
        QCOMPARE(live.window.getSessions().size(), 1);
        QCOMPARE(live.window.getSessions().first()->fileName(), other);
        QCOMPARE(live.window.windowTitle(), QStringLiteral("other.xml - Orvelle"));
    } else {
        // Closing the other run must not disturb the waiting read: frames 0 and 1 of the new file
        // appear, in a single session for the followed path.
        QTRY_COMPARE(live.window.windowTitle(), liveTitle(2));
        QCOMPARE(live.window.getSessions().size(), 1);
        QCOMPARE(live.window.getSessions().first()->fileName(), live.path);
    }
    QVERIFY(live.answerer.boxes.isEmpty());
}

#include "test_following.moc"
