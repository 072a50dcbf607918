/*
 * Drives the main window through opening recordings: at start-up, by replacing, reloading and
 * dropping, and through cancelled, refused and failed loads. The tests write recordings into a
 * temporary folder, build a window on them and read its widgets by object name. A load goes on
 * after openRecording returns, so a test asks for a file, waits for the load to end and only then
 * looks at the map, the title and the boxes that ModalAnswerer collected. Where a ModalAnswerer is
 * used it is created before the window, since start-up itself may ask or complain. The recent
 * files, the memory estimate and the progressive threshold outlive a test and must be put back.
 */
#include "agentclicks.h"
#include "dataplot.h"
#include "liveheap.h"
#include "memorybudget.h"
#include "modalanswerer.h"
#include "orvelleactions.h"
#include "orvellemainwindow.h"
#include "plottesthelpers.h"
#include "recentfiles.h"
#include "recordingwriter.h"
#include "spacialandtemporalmapwidget.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include <QAction>
#include <QDropEvent>
#include <QGraphicsEllipseItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextBrowser>

#include <memory>

namespace {

// Null while the window shows no recording, which several tests use as their check. Look the map
// up again after a successful load, because the old one is destroyed.
SpacialAndTemporalMapWidget *mapOf(const OrvelleMainWindow &window)
{
    return window.findChild<SpacialAndTemporalMapWidget *>();
}

// Runs the event loop until the load has ended, for at most a minute. It returns true at once if
// nothing is loading, so it may follow an action that starts no load; false means the time ran
// out, so wrap the call in QVERIFY.
bool waitForLoad(const OrvelleMainWindow &window)
{
    return QTest::qWaitFor([&] { return !window.isLoading(); }, 60000);
}

// Selects an agent on the map, so that the panel shows it.
void selectAnAgent(SpacialAndTemporalMapWidget *map)
{
    // With no agent drawn nothing is clicked and nothing fails here, so the caller has to check
    // that an agent was really picked.
    const QList<QPointF> centres = agentCentres(*map);
    if (!centres.isEmpty())
        clickScenePoint(map, centres.last());
}

// Plays a whole drag and drop at the window's centre. The drop is sent even when the drag was
// expected to be refused, so that the window is also shown to ignore such a drop. A wrong answer
// to the drag fails the test and returns from this helper before the drop is sent.
void drop(QWidget *window, const QList<QUrl> &urls, bool expectAccepted)
{
    // The events hold only a pointer to this data; sendEvent delivers at once, so it outlives both
    // of them.
    QMimeData data;
    data.setUrls(urls);
    const QPointF at(window->width() / 2, window->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QCOMPARE(enter.isAccepted(), expectAccepted);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &dropped);
}

const QString noFramesText =
    QStringLiteral("The element frame_set holds no frame: there is nothing to show.");

} // namespace

// Qt Test calls the private slots in their order here, and a slot ending in _data fills the table
// for the test of the same name, which then runs once for each row.
class TestOpening : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void menuBarKeepsTheForm();
    void replacementStartsAfresh();
    void replacementGivesMemoryBack();
    void failedLoadKeepsTheShownRecording_data();
    void failedLoadKeepsTheShownRecording();
    void recordingTooLargeForTheMemoryIsRefused_data();
    void recordingTooLargeForTheMemoryIsRefused();
    void reloadReadsTheFileAgain();
    void reloadKeepsTimeAndAgent_data();
    void reloadKeepsTimeAndAgent();
    void titleNamesTheFile_data();
    void titleNamesTheFile();
    void progressAppearsAfterHalfASecondAndCancels();
    void cancelAtStartUpIsACancelledStart();
    void closeDuringLoad_data();
    void closeDuringLoad();
    void commandLineFileFailure();
    void recentFiles();
    void drops();
};

// Runs before each test and each row of its table. Without it files opened earlier would stay
// listed: menuBarKeepsTheForm needs an empty list to find the menu disabled, and titleNamesTheFile
// counts exactly two entries.
void TestOpening::init()
{
    RecentFiles().clear();
}

void TestOpening::menuBarKeepsTheForm()
{
    TemporaryFolder folder;
    OrvelleMainWindow window;
    auto *bar = window.findChild<QMenuBar *>("orvelleMenuBar");
    QVERIFY(bar);
    // Beside the form's tree, not in it.
    QCOMPARE(window.layout()->menuBar(), bar);
    // A menu bar set on a layout is no item of it, so the form's own layout must still be the
    // window's top one.
    QCOMPARE(window.layout(), window.findChild<QLayout *>("horizontalLayout"));

    OrvelleActions *actions = window.getActions();
    const QList<QPair<QAction *, QKeySequence>> shortcuts{
        {actions->getOpenAction(), QKeySequence(Qt::CTRL | Qt::Key_O)},
        {actions->getReloadAction(), QKeySequence(Qt::Key_F5)},
        {actions->getExportMapAction(), QKeySequence(Qt::CTRL | Qt::Key_E)},
        {actions->getQuitAction(), QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const auto &[action, keys] : shortcuts)
        QCOMPARE(action->shortcut(), keys);
    // Nothing to reload or export before a recording is shown.
    QVERIFY(actions->getOpenAction()->isEnabled());
    QVERIFY(!actions->getReloadAction()->isEnabled());
    QVERIFY(!actions->getExportMapAction()->isEnabled());
    // Disabled because init has emptied the list and no recording was opened since.
    QVERIFY(!actions->getRecentMenu()->isEnabled());
}

// Moves everything a user can change away from its starting value, replaces the recording, and
// then checks each of these for its starting value again. A new piece of state tied to the
// recording belongs in both halves.
void TestOpening::replacementStartsAfresh()
{
    TemporaryFolder folder;
    folder.write("emotional_map.xml", RecordingWriter::grid(20, 3));
    const QString second = folder.write("second.xml", RecordingWriter::grid(8, 2));
    ModalAnswerer user;
    OrvelleMainWindow window;
    window.show();
    // The guarded pointer turns null when the map is destroyed, which is how the test sees below
    // that the old map is gone.
    QPointer<SpacialAndTemporalMapWidget> oldMap = mapOf(window);
    QVERIFY(oldMap);
    QCOMPARE(window.windowTitle(), QStringLiteral("emotional_map.xml - Orvelle"));

    // Playing, an agent picked, a plot open, the view zoomed.
    window.findChild<QPushButton *>("playPauseButton")->click();
    QVERIFY(oldMap->isPlaying());
    for (int step = 0; step < 5; ++step)
        oldMap->update();
    selectAnAgent(oldMap);
    QVERIFY(!window.findChild<QLabel *>("nAgentLabel")->text().isEmpty());
    window.findChild<QPushButton *>("emotionsPlotAllPushButton")->click();
    const QList<DataPlot *> plots = openPlots();
    QVERIFY(!plots.isEmpty());
    QPointer<DataPlot> plot = plots.last();
    // Any value but 10 would do: the check after the load expects 10, so the slider must have been
    // moved for it to prove a reset.
    window.findChild<QSlider *>("zoomHorizontalSlider")->setValue(15);

    window.openRecording(second);
    // Shows that openRecording has returned with the load still running.
    QVERIFY(window.isLoading());
    QVERIFY(waitForLoad(window));
    // Polled rather than checked once, since a widget's deletion may wait for the event loop.
    QTRY_VERIFY(!oldMap);
    QTRY_VERIFY(!plot);

    SpacialAndTemporalMapWidget *map = mapOf(window);
    QVERIFY(map);
    // The new map has taken the old one's place in the layout instead of being added beside it.
    QCOMPARE(window.findChild<QLayout *>("mapLayout")->count(), 1);
    QVERIFY(!map->isPlaying());
    QCOMPARE(window.windowTitle(), QStringLiteral("second.xml - Orvelle"));
    QCOMPARE(window.findChild<QLabel *>("nAgentLabel")->text(), QString());
    QCOMPARE(window.findChild<QTextBrowser *>("coordsTextBrowser")->toPlainText(), QString());
    // The agent panel's lists; the map's legend has entries of its own.
    for (QListWidget *list :
         window.findChild<QWidget *>("agentInfoGroupBox")->findChildren<QListWidget *>())
        QCOMPARE(list->count(), 0);
    // The new recording's first frame is on screen at once, with its time.
    QCOMPARE(map->getShownFrameIndex(), 0);
    // Six significant digits without trailing zeros: the first frame at time 0 reads "0 sec".
    QCOMPARE(window.findChild<QTextBrowser *>("currentTimeTextBrowser")->toPlainText(),
             QString::number(map->getShownTime(), 'g', 6) + QStringLiteral(" sec"));
    auto *slider = window.findChild<QSlider *>("mapSlider");
    QCOMPARE(slider->value(), 0);
    // The slider counts frames from 0, so the 8 frames of second.xml end at 7.
    QCOMPARE(slider->maximum(), 7);
    QCOMPARE(window.findChild<QSlider *>("zoomHorizontalSlider")->value(), 10);
    QVERIFY(user.boxes.isEmpty());

    // The controls act once on the new map: connected again, not twice.
    auto *playPause = window.findChild<QPushButton *>("playPauseButton");
    // A button connected twice would start and stop playing with one click, and the map would be
    // found paused.
    playPause->click();
    QVERIFY(map->isPlaying());
    // Icons cannot be compared with each other, so both are drawn at the same size and their
    // pixels compared.
    QCOMPARE(playPause->icon().pixmap(16).toImage(),
             window.style()->standardIcon(QStyle::SP_MediaPause).pixmap(16).toImage());
    playPause->click();
    QVERIFY(!map->isPlaying());
    QCOMPARE(window.getActions()->getRecentFiles()->files().first(), second);
}

namespace {

// The live heap once the map has drawn its frame: the map keeps its picture
// of the frame from its first paint on, so drawing it before counting leaves
// only what the recordings themselves keep.
std::ptrdiff_t heapWithMapDrawn(OrvelleMainWindow &window)
{
    // Widgets handed to deleteLater still occupy the heap until their deletion events are
    // delivered. Delivering them here keeps a replaced map out of the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A repaint draws before it returns, where update would only ask for a paint later. A hidden
    // widget is not painted, so the window must be shown before this is called.
    mapOf(window)->repaint();
    return LiveHeap::bytes();
}

} // namespace

// Measures the heap with the small recording, with the large one and with the small one again.
// Going back must bring the heap close to where it was, otherwise something of the large recording
// is still held.
void TestOpening::replacementGivesMemoryBack()
{
    TemporaryFolder folder;
    const QString small = folder.write("emotional_map.xml", RecordingWriter::grid(10, 2));
    const QString large = folder.write("large.xml", RecordingWriter::grid(600, 50));
    ModalAnswerer user;
    OrvelleMainWindow window;
    window.show();
    QVERIFY(mapOf(window));
    // The first round fills the caches that stay (settings, styles, menus).
    for (const QString &file : {large, small}) {
        window.openRecording(file);
        QVERIFY(waitForLoad(window));
    }
    // The first round ended with the small file, so this count and the last one are taken with the
    // same recording on screen.
    const std::ptrdiff_t before = heapWithMapDrawn(window);

    window.openRecording(large);
    QVERIFY(waitForLoad(window));
    const std::ptrdiff_t withLarge = heapWithMapDrawn(window);
    window.openRecording(small);
    QVERIFY(waitForLoad(window));
    const std::ptrdiff_t after = heapWithMapDrawn(window);

    qInfo("live heap: %td kB with the small recording, %td kB with the large one, %td kB after "
          "going back",
          before / 1024, withLarge / 1024, after / 1024);
    // Makes sure that the count sees a recording at all; without this the next check could pass
    // while measuring nothing. The large file has 600 frames of 50 agents, 30000 entries, so 2 MB
    // asks for about 70 bytes for each.
    QVERIFY(withLarge - before > 2 * 1024 * 1024);
    // The 128 kB leave room for small changes unrelated to the recording. The bound holds in both
    // directions, since a much smaller heap would mean that the two states were not alike.
    QVERIFY2(qAbs(after - before) < 128 * 1024, qPrintable(QString::number(after - before)));
    QVERIFY(user.boxes.isEmpty());
}

// Each row is a different way to fail, with the title of the box and the beginning of its text.
// The text is compared as a prefix, so a row may stop where the rest does not matter.
void TestOpening::failedLoadKeepsTheShownRecording_data()
{
    QTest::addColumn<QString>("name");
    // Null for a path where nothing is written.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("boxText");

    QByteArray outOfBounds = RecordingWriter::grid(200, 20);
    outOfBounds.replace("i=\"0.75\"/></el></a></f>\n</frame_set>",
                        "i=\"1.5\"/></el></a></f>\n</frame_set>");
    // Searching from the end puts the bad intensity at the end of the file, so nearly all of it
    // has been read when the error turns up. Frames and agents count from 0: t=199 is the last of
    // 200 frames and n=19 the last of 20 agents.
    const int at = outOfBounds.lastIndexOf("i=\"0.75\"");
    outOfBounds.replace(at, 8, "i=\"1.5\"");
    QTest::newRow("content errors") << "errors.xml" << outOfBounds << "Error found"
                                    << "Error in frame t=199 agent n=19 (id 'agent19'): intensity "
                                       "out of bounds. Must be [0,1].\n";
    // Well-formed XML with a foreign root element, so it is refused for its content and not as a
    // parse error.
    QTest::newRow("structural problem")
        << "foreign.xml" << QByteArray("<recording version=\"1.0\"/>") << "Orvelle"
        << "The file is not a Orvelle file.";
    QByteArray noFrames = RecordingWriter::grid(1, 1);
    // Cuts the recording just before its first frame and closes the open elements again, which
    // leaves a valid header and an empty frame_set.
    noFrames = noFrames.left(noFrames.indexOf("<f ")) + "</frame_set></orvelle>";
    QTest::newRow("no frames") << "empty.xml" << noFrames << "Orvelle" << noFramesText;
    QTest::newRow("missing file") << "missing.xml" << QByteArray() << "Orvelle"
                                  << "Parse error at line 0, column 0:\nNo such file or directory";
    // The dot makes the path the temporary folder itself, which exists but cannot be read as a
    // file.
    QTest::newRow("directory") << "." << QByteArray() << "Orvelle"
                               << "Parse error at line 0";
}

// Lets a load fail while another recording is shown and playing, and checks that the user is told
// once and that the shown recording goes on untouched.
void TestOpening::failedLoadKeepsTheShownRecording()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, boxTitle);
    QFETCH(QString, boxText);

    TemporaryFolder folder;
    folder.write("emotional_map.xml", RecordingWriter::grid(20, 3));
    // Null and empty content differ here: null means that no file is written and only the path is
    // formed.
    const QString path = content.isNull() ? folder.path(name) : folder.write(name, content);
    ModalAnswerer user;
    OrvelleMainWindow window;
    window.show();
    SpacialAndTemporalMapWidget *map = mapOf(window);
    // The map plays during the failing load, so that a load which paused it or replaced it too
    // early would be noticed.
    window.findChild<QPushButton *>("playPauseButton")->click();
    QVERIFY(map->isPlaying());
    // An unexposed window may not paint yet. The map's picture from its first paint would then
    // appear between the two counts and look like a leak.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const std::ptrdiff_t before = heapWithMapDrawn(window);

    window.openRecording(path);
    QVERIFY(waitForLoad(window));
    // One failure gives one box, however many errors the file has.
    QCOMPARE(user.boxes.size(), 1);
    QCOMPARE(user.boxes.first().title, boxTitle);
    QVERIFY2(user.boxes.first().text.startsWith(boxText), qPrintable(user.boxes.first().text));
    QCOMPARE(user.boxes.first().parent, &window);

    // Still the same recording, still playing, and nothing of the failed one
    // stays behind.
    QCOMPARE(mapOf(window), map);
    QVERIFY(map->isPlaying());
    QCOMPARE(window.windowTitle(), QStringLiteral("emotional_map.xml - Orvelle"));
    // startOutcome tells how the window started; a load that fails later must not turn a good
    // start into a failed one.
    QVERIFY(!window.startOutcome().failed);
    const std::ptrdiff_t after = heapWithMapDrawn(window);
    // Only growth counts here: a smaller heap leaves nothing of the failed recording behind.
    QVERIFY2(after - before < 128 * 1024, qPrintable(QString::number(after - before)));
}

// The same refusal is expected on both ways of loading, the whole file first or shown while it
// loads.
void TestOpening::recordingTooLargeForTheMemoryIsRefused_data()
{
    QTest::addColumn<bool>("progressive");
    QTest::newRow("whole") << false;
    QTest::newRow("shown while it loads") << true;
}

// Replaces the memory estimate for the length of one load, so that a small file is refused as if
// it were huge.
void TestOpening::recordingTooLargeForTheMemoryIsRefused()
{
    QFETCH(bool, progressive);
    // Every file is estimated to need a petabyte while this lives.
    struct Starved
    {
        Starved(bool progressive)
        {
            // 2 to the power of 50 bytes, divided by 2 to the power of 20 for a MB, gives 2 to the
            // power of 30: the 1073741824 MB in the message expected below.
            MemoryBudget::setEstimate([](qint64) { return qint64(1) << 50; });
            // With a threshold of one byte even this small file is large enough to be shown while
            // it loads.
            if (progressive)
                OrvelleMainWindow::setProgressiveThreshold(1);
        }
        // A failing QVERIFY returns from the test at once. Restoring in the destructor still
        // happens then, so the following tests load with the usual estimate and threshold.
        ~Starved()
        {
            MemoryBudget::setEstimate({});
            OrvelleMainWindow::setProgressiveThreshold(OrvelleMainWindow::defaultProgressiveBytes);
        }
    };
    TemporaryFolder folder;
    folder.write("emotional_map.xml", RecordingWriter::grid(20, 3));
    const QString big = folder.write("big.xml", RecordingWriter::grid(50, 5));
    ModalAnswerer user;
    OrvelleMainWindow window;
    window.show();
    SpacialAndTemporalMapWidget *map = mapOf(window);
    {
        // The window and its first recording are made before this block, because the false
        // estimate would refuse that recording as well. The load must end inside the block, while
        // the estimate still holds.
        const Starved starved(progressive);
        window.openRecording(big);
        QVERIFY(waitForLoad(window));
    }
    QCOMPARE(user.boxes.size(), 1);
    QCOMPARE(user.boxes.first().title, QStringLiteral("Orvelle"));
    // The available memory differs between machines, so the message is compared up to that number
    // and again after it.
    const QString wanted = QStringLiteral("Not enough memory to open %1: it needs about 1073741824 "
                                          "MB, and ")
                               .arg(big);
    QVERIFY2(user.boxes.first().text.startsWith(wanted), qPrintable(user.boxes.first().text));
    QVERIFY(user.boxes.first().text.endsWith(QStringLiteral(" MB are available.")));
    QCOMPARE(mapOf(window), map);
    QCOMPARE(window.windowTitle(), QStringLiteral("emotional_map.xml - Orvelle"));
}

// Rewrites the shown file twice, first with a longer run and then with a broken one, and triggers
// the reload action after each.
void TestOpening::reloadReadsTheFileAgain()
{
    TemporaryFolder folder;
    const QString path = folder.write("run.xml", RecordingWriter::grid(5, 2));
    ModalAnswerer user;
    OrvelleMainWindow window(path);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("run.xml - Orvelle"));
    // Five frames, counted from 0, end at 4; the 12 frames after the rewrite end at 11.
    QCOMPARE(window.findChild<QSlider *>("mapSlider")->maximum(), 4);
    QAction *reload = window.getActions()->getReloadAction();
    QVERIFY(reload->isEnabled());

    // The simulation wrote a longer run.
    folder.write("run.xml", RecordingWriter::grid(12, 2));
    reload->trigger();
    // The action is off while the load runs, which keeps a second reload from starting in the
    // middle of the first.
    QVERIFY(!reload->isEnabled());
    QVERIFY(waitForLoad(window));
    QVERIFY(reload->isEnabled());
    QCOMPARE(window.findChild<QSlider *>("mapSlider")->maximum(), 11);

    // A rewrite that broke it keeps the last good one.
    SpacialAndTemporalMapWidget *map = mapOf(window);
    folder.write("run.xml", "<orvelle version=\"1.0\"><geographic");
    reload->trigger();
    QVERIFY(waitForLoad(window));
    QCOMPARE(user.boxes.size(), 1);
    QCOMPARE(mapOf(window), map);
    QCOMPARE(window.findChild<QSlider *>("mapSlider")->maximum(), 11);
}

// Before the reload each row has the same file of 6 frames and 3 agents: times 0 to 5, agent0 to
// agent2. The columns give what is set on it, what the file is rewritten to, and what must be
// shown afterwards.
void TestOpening::reloadKeepsTimeAndAgent_data()
{
    // The file as the simulation rewrote it; null leaves it as it was.
    QTest::addColumn<QByteArray>("rewritten");
    QTest::addColumn<qreal>("timeBefore");
    QTest::addColumn<QString>("agentBefore");
    QTest::addColumn<qreal>("timeAfter");
    // Empty when no agent is selected after the reload.
    QTest::addColumn<QString>("agentAfter");
    // The shown recording stays: the reload is refused with a box.
    QTest::addColumn<bool>("broken");

    QTest::newRow("same file") << QByteArray() << 3.0 << "agent1" << 3.0 << "agent1" << false;
    QTest::newRow("run went on") << RecordingWriter::grid(12, 3) << 4.0 << "agent2" << 4.0
                                 << "agent2" << false;
    // The last frame at or before the time.
    QTest::newRow("run now shorter")
        << RecordingWriter::grid(3, 3) << 4.0 << "agent0" << 2.0 << "agent0" << false;
    // Two agents are agent0 and agent1, so agent2 cannot be found again: the selection is dropped
    // while time 1 is kept.
    QTest::newRow("agent gone") << RecordingWriter::grid(6, 2) << 1.0 << "agent2" << 1.0 << ""
                                << false;
    QTest::newRow("first frame, nobody selected")
        << RecordingWriter::grid(6, 3) << 0.0 << "" << 0.0 << "" << false;
    QTest::newRow("file broken") << QByteArray("<orvelle version=\"1.0\"><geographic") << 4.0
                                 << "agent1" << 4.0 << "agent1" << true;
}

// F5 reads the file again and shows the same moment and agent.
void TestOpening::reloadKeepsTimeAndAgent()
{
    QFETCH(QByteArray, rewritten);
    QFETCH(qreal, timeBefore);
    QFETCH(QString, agentBefore);
    QFETCH(qreal, timeAfter);
    QFETCH(QString, agentAfter);
    QFETCH(bool, broken);

    TemporaryFolder folder;
    const QString path = folder.write("run.xml", RecordingWriter::grid(6, 3));
    ModalAnswerer user;
    OrvelleMainWindow window(path);
    window.show();
    window.activateWindow();
    // A window's shortcuts answer only while it is active, so F5 would be lost without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    SpacialAndTemporalMapWidget *map = mapOf(window);
    const QPointer<SpacialAndTemporalMapWidget> shownBefore = map;
    map->seekTime(timeBefore);
    if (!agentBefore.isEmpty())
        QVERIFY(map->selectAgentById(agentBefore));
    // The file is rewritten only after time and agent are set, so the map on screen still shows
    // the old content when F5 is pressed.
    if (!rewritten.isNull())
        folder.write("run.xml", rewritten);

    QTest::keyClick(&window, Qt::Key_F5);
    QVERIFY(window.isLoading());
    QVERIFY(waitForLoad(window));

    // A box is expected only in the broken case; a lost agent or a shorter run is accepted without
    // a message.
    QCOMPARE(user.boxes.size(), broken ? 1 : 0);
    // A new map view may take the old one's address.
    QCOMPARE(!shownBefore.isNull(), broken);
    map = mapOf(window);
    QCOMPARE(map->getShownTime(), timeAfter);
    // The slider holds a frame index. It can be compared with the time because frame n of these
    // recordings is at time n.
    QCOMPARE(window.findChild<QSlider *>("mapSlider")->value(), int(timeAfter));
    QCOMPARE(window.findChild<QTextBrowser *>("currentTimeTextBrowser")->toPlainText(),
             QString::number(timeAfter) + " sec");
    // With nobody selected the index is -1, and value() gives an empty string for an index outside
    // the list, which matches the empty agentAfter.
    QCOMPARE(map->getAgentIds().value(map->getSelectedAgent()), agentAfter);
    QCOMPARE(window.findChild<QLabel *>("nAgentLabel")->text(), agentAfter);
    QCOMPARE(window.windowTitle(), QStringLiteral("run.xml - Orvelle"));

    // A plain open of another file starts at its beginning.
    window.openRecording(folder.write("other.xml", RecordingWriter::grid(6, 3)));
    QVERIFY(waitForLoad(window));
    // Shows that the remembered time and agent belong to the reload and do not leak into the next
    // recording opened.
    QCOMPARE(mapOf(window)->getShownTime(), 0.0);
    QCOMPARE(mapOf(window)->getSelectedAgent(), -1);
}

// The way picks the branch that the test takes; the title is what the window must show once that
// way has run its course.
void TestOpening::titleNamesTheFile_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("title");
    QTest::newRow("default file at start-up") << "default"
                                              << "emotional_map.xml - Orvelle";
    QTest::newRow("named at start-up") << "named"
                                       << "named.xml - Orvelle";
    QTest::newRow("chosen in the start-up dialog") << "dialog"
                                                   << "chosen.xml - Orvelle";
    QTest::newRow("nothing chosen") << "cancelled"
                                    << "Orvelle";
    QTest::newRow("opened") << "open"
                            << "other.xml - Orvelle";
    QTest::newRow("dropped") << "drop"
                             << "other.xml - Orvelle";
    QTest::newRow("from the recent files") << "recent"
                                           << "other.xml - Orvelle";
    QTest::newRow("reloaded") << "reload"
                              << "emotional_map.xml - Orvelle";
    QTest::newRow("failed open") << "failed"
                                 << "emotional_map.xml - Orvelle";
    QTest::newRow("language changed") << "language"
                                      << "emotional_map.xml - Orvelle";
}

void TestOpening::titleNamesTheFile()
{
    QFETCH(QString, way);
    QFETCH(QString, title);

    TemporaryFolder folder;
    // These three ways go without the default file: two of them need a start with nothing to open,
    // and the third must show the file it names.
    if (way != "dialog" && way != "cancelled" && way != "named")
        folder.write("emotional_map.xml", RecordingWriter::grid(4, 2));
    const QString named = folder.write("named.xml", RecordingWriter::grid(4, 2));
    const QString chosen = folder.write("chosen.xml", RecordingWriter::grid(4, 2));
    const QString other = folder.write("other.xml", RecordingWriter::grid(4, 2));
    const QString broken = folder.write("broken.xml", "<orvelle version=\"1.0\"><geographic");
    // Answers the start-up dialog with the chosen file for the dialog way only.
    ModalAnswerer user(way == "dialog" ? chosen : QString());
    if (way == "recent") {
        RecentFiles().add(other);
    }
    OrvelleMainWindow window(way == "named" ? named : QString());
    window.show();

    if (way == "open") {
        window.openRecording(other);
    } else if (way == "drop") {
        drop(&window, {QUrl::fromLocalFile(other)}, true);
    } else if (way == "recent") {
        QMenu *menu = window.getActions()->getRecentMenu();
        // The menu is filled when it is about to show. Sending the signal by hand does this
        // without a popup, which would wait for the user.
        emit menu->aboutToShow();
        // The file opened at start-up comes first and the one added above second, so the last
        // entry is the one to trigger.
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().last()->text(), QDir::toNativeSeparators(other));
        menu->actions().last()->trigger();
    } else if (way == "reload") {
        window.getActions()->getReloadAction()->trigger();
    } else if (way == "failed") {
        window.openRecording(broken);
    } else if (way == "language") {
        // A form that translates its texts again on this event may also set its plain title, so
        // the file name has to be put back.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&window, &change);
    }
    QVERIFY(waitForLoad(window));
    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(user.boxes.size(), way == "failed" ? 1 : 0);
}

// Measures two times on one long load: the dialog must not show before 500 ms, and a cancel must
// end the load within 200 ms.
void TestOpening::progressAppearsAfterHalfASecondAndCancels()
{
    TemporaryFolder folder;
    folder.write("emotional_map.xml", RecordingWriter::grid(10, 2));
    // 1500 frames of 100 agents are 150000 entries, meant to keep the load running well past the
    // half second. If it ended sooner, no dialog would appear and the wait below would fail.
    const QString large = folder.write("large.xml", RecordingWriter::grid(1500, 100));
    ModalAnswerer user;
    OrvelleMainWindow window;
    window.show();
    SpacialAndTemporalMapWidget *map = mapOf(window);

    QElapsedTimer clock;
    clock.start();
    window.openRecording(large);
    // A second request while loading is refused.
    QVERIFY(!window.getActions()->getOpenAction()->isEnabled());
    // Had this request been taken, the progress title checked below would not name large.xml.
    window.openRecording(folder.path("emotional_map.xml"));
    QProgressDialog *progress = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            progress = window.findChild<QProgressDialog *>("loadProgressDialog");
            return progress && progress->isVisible();
        },
        10000));
    QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(progress->windowTitle(), QStringLiteral("Loading large.xml"));
    QVERIFY(window.isLoading());
    QTRY_VERIFY(progress->value() > 0);

    progress->activateWindow();
    // The key is sent to the dialog, whose Escape shortcut works only while it is active.
    QVERIFY(QTest::qWaitForWindowActive(progress));
    clock.restart();
    QTest::keyClick(progress, Qt::Key_Escape);
    // The wait allows more than the 200 ms of the next check, so a slow cancel fails there with
    // its measured time.
    QVERIFY(QTest::qWaitFor([&] { return !window.isLoading(); }, 1000));
    QVERIFY2(clock.elapsed() <= 200, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY(!window.findChild<QProgressDialog *>("loadProgressDialog"));
    QCOMPARE(mapOf(window), map);
    QCOMPARE(window.windowTitle(), QStringLiteral("emotional_map.xml - Orvelle"));
    QVERIFY(user.boxes.isEmpty());
    QVERIFY(!window.startOutcome().failed);
    QVERIFY(window.getActions()->getOpenAction()->isEnabled());
}

// The constructor loads the named file and returns only when that load is over, so no code after
// it could cancel. A timer does it instead, running in the event loop that turns during the load.
void TestOpening::cancelAtStartUpIsACancelledStart()
{
    TemporaryFolder folder;
    const QString large = folder.write("large.xml", RecordingWriter::grid(1500, 100));
    QTimer canceller;
    canceller.setInterval(20);
    connect(&canceller, &QTimer::timeout, [] {
        // The window is still being constructed, so the dialog is looked for among all top-level
        // widgets.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(widget);
            if (progress && progress->isVisible())
                progress->findChild<QPushButton *>()->click();
        }
    });
    canceller.start();
    OrvelleMainWindow window(large);
    QVERIFY(window.startOutcome().failed);
    QVERIFY(window.startOutcome().cancelled);
    QVERIFY(!mapOf(window));
}

// The rows close the window during a long load, directly after cancelling one, and during a load
// that would have ended with an error box.
void TestOpening::closeDuringLoad_data()
{
    QTest::addColumn<QByteArray>("content");
    // Close once the progress shows (a long load), else right after asking.
    QTest::addColumn<bool>("waitForProgress");
    QTest::addColumn<bool>("cancelFirst");
    const QByteArray large = RecordingWriter::grid(1500, 100);
    QTest::newRow("long load") << large << true << false;
    QTest::newRow("cancelled load") << large << true << true;
    // Whatever it would have said, nobody is there to read it.
    QTest::newRow("broken file") << QByteArray("<orvelle version=\"1.0\"><geographic") << false
                                 << false;
}

// The progress must not keep the window from closing; the load ends at once
// and nothing it brings is shown.
void TestOpening::closeDuringLoad()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, waitForProgress);
    QFETCH(bool, cancelFirst);

    TemporaryFolder folder;
    folder.write("emotional_map.xml", RecordingWriter::grid(10, 2));
    const QString other = folder.write("other.xml", content);
    ModalAnswerer user;
    OrvelleMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SpacialAndTemporalMapWidget *map = mapOf(window);
    const QString title = window.windowTitle();

    window.openRecording(other);
    QVERIFY(window.isLoading());
    if (waitForProgress) {
        QProgressDialog *progress = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                progress = window.findChild<QProgressDialog *>("loadProgressDialog");
                return progress && progress->isVisible();
            },
            10000));
        // A modal progress dialog would block the window's own close button.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        if (cancelFirst)
            progress->cancel();
    }
    QElapsedTimer clock;
    clock.start();
    // close returns false if the window refuses, as it might while a load is running.
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    QVERIFY(QTest::qWaitFor([&] { return !window.isLoading(); }, 1000));
    QVERIFY2(clock.elapsed() <= 1000, qPrintable(QString::number(clock.elapsed())));
    // Gives late events time to arrive, so that a result or a box delivered after the close would
    // be caught by the checks below.
    QTest::qWait(50);

    QCOMPARE(mapOf(window), map);
    QCOMPARE(window.windowTitle(), title);
    QVERIFY(user.boxes.isEmpty());
    QVERIFY(!window.isVisible());
    QTRY_VERIFY(!window.findChild<QProgressDialog *>("loadProgressDialog"));
}

// A file named at start-up that cannot be read must fail the start, without falling back on the
// default file or on asking the user.
void TestOpening::commandLineFileFailure()
{
    TemporaryFolder folder;
    // The default file is not taken instead of the named one.
    folder.write("emotional_map.xml", RecordingWriter::grid(3, 1));
    ModalAnswerer user;
    OrvelleMainWindow window(folder.path("missing.xml"));
    window.show();
    QVERIFY(window.startOutcome().failed);
    QVERIFY(!window.startOutcome().cancelled);
    // The outcome holds the problem on one line, with a space where the box for a missing file has
    // a line break.
    QCOMPARE(window.startOutcome().problem,
             QStringLiteral("Parse error at line 0, column 0: No such file or directory"));
    QCOMPARE(user.dialogs.size(), 0);
    QCOMPARE(user.boxes.size(), 1);
    QVERIFY(!mapOf(window));
}

// Follows the list through its limit of eight, through opening an entry again and through a file
// that has vanished.
void TestOpening::recentFiles()
{
    TemporaryFolder folder;
    ModalAnswerer user;
    OrvelleMainWindow window;
    QStringList opened;
    for (int i = 0; i < 10; ++i) {
        // Prepending keeps the newest first, as in the list: run9 down to run0 at the end.
        opened.prepend(
            folder.write(QStringLiteral("run%1.xml").arg(i), RecordingWriter::grid(2, 1)));
        window.openRecording(opened.first());
        QVERIFY(waitForLoad(window));
    }
    QMenu *menu = window.getActions()->getRecentMenu();
    QVERIFY(menu->isEnabled());
    // Of the ten files the newest eight stay, run9 to run2; run1 and run0 have fallen out.
    QCOMPARE(window.getActions()->getRecentFiles()->files(), opened.mid(0, 8));

    // Opening one again puts it first, once.
    window.openRecording(opened.at(3));
    QVERIFY(waitForLoad(window));
    // Index 3 is run6, so the order becomes run6, run9, run8, run7, run5, run4, run3, run2.
    QStringList expected = opened.mid(0, 8);
    expected.move(3, 0);
    // A new RecentFiles object reads the same list, so the window's changes have been stored and
    // not just kept in its own copy.
    QCOMPARE(RecentFiles().files(), expected);

    // A gone file is dropped; the menu offers the rest and opens them.
    QFile::remove(expected.at(1));
    expected.removeAt(1);
    emit menu->aboutToShow();
    QStringList entries;
    for (QAction *action : menu->actions())
        entries << action->text();
    QCOMPARE(entries, expected);
    menu->actions().last()->trigger();
    QVERIFY(waitForLoad(window));
    QCOMPARE(window.windowTitle(), QFileInfo(expected.last()).fileName() + " - Orvelle");
    QVERIFY(user.boxes.isEmpty());
}

// No default file exists here, so the window starts empty and whatever it shows later came from a
// drop.
void TestOpening::drops()
{
    TemporaryFolder folder;
    const QString first = folder.write("first.xml", RecordingWriter::grid(4, 1));
    const QString second = folder.write("second.xml", RecordingWriter::grid(6, 1));
    ModalAnswerer user;
    OrvelleMainWindow window;
    window.show();

    drop(&window, {QUrl("https://example.org/map.xml")}, false);
    QVERIFY(!window.isLoading());
    QVERIFY(!mapOf(window));

    // Of several files only the first is opened: its 4 frames end at index 3, where second.xml
    // would give 5.
    drop(&window, {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}, true);
    QVERIFY(waitForLoad(window));
    QCOMPARE(window.windowTitle(), QStringLiteral("first.xml - Orvelle"));
    QCOMPARE(window.findChild<QSlider *>("mapSlider")->maximum(), 3);

    // The drag is accepted because the address is a local one; that the file is missing shows only
    // in the load, which fails like any other and keeps first.xml on screen.
    drop(&window, {QUrl::fromLocalFile(folder.path("gone.xml"))}, true);
    QVERIFY(waitForLoad(window));
    QCOMPARE(user.boxes.size(), 1);
    QVERIFY(user.boxes.first().text.endsWith("No such file or directory"));
    QCOMPARE(window.windowTitle(), QStringLiteral("first.xml - Orvelle"));
}

ORVELLE_TEST_CLASS(TestOpening)

#include "test_opening.moc"
