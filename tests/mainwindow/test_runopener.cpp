/*
 * Drives a real main window through opening, following, reloading and closing recordings, then
 * checks the sessions, load bar and message boxes it ends up with. Each test writes files or makes
 * named pipes in a temporary folder, builds its own window and polls with the QTRY macros, which
 * keep the event loop running while a load goes on. The pipes let a test decide when a load gets
 * data and when it ends. A shared ModalAnswerer records the boxes and dialogs that come up, so a
 * test can also require that there were none.
 */
#include "modalanswerer.h"
#include "orvelleactions.h"
#include "orvellemainwindow.h"
#include "recordingsession.h"
#include "recordingwriter.h"
#include "spacialandtemporalmapwidget.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include "mappingrawdata.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The tail decides the kind of recording: the default closes it, an empty one leaves it open as if
// still being written, and a broken one puts an error after two good frames.
QByteArray twoFrames(const QByteArray &tail = RecordingWriter::compactEnd().toUtf8())
{
    return RecordingWriter::growingStart() + RecordingWriter::compactFrames(0, 2) + tail;
}

// Looks the label up by object name, so renaming it in the window breaks this at run time, not
// when compiling.
QString caption(const OrvelleMainWindow &window)
{
    return window.findChild<QLabel *>(QStringLiteral("loadBarCaption"))->text();
}

} // namespace

// Opening runs through the one path: what each way of opening leaves on
// screen, and what it must not leave behind.
class TestRunOpener : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lateSyntaxErrorKeepsTheFramesFollowed();
    void everyStartFileOpensWhateverItsSize();
    void followedFileNotThereYetIsWaitedFor();
    void runOpenedBesideTakesTheSelection();
    void closingTheLastRunWhileItLoadsLeavesNothingStale();
    void reloadOfAFinishedPipeDoesNotHoldTheEnd();
    void exportHoldsItsRunAgainstAReplacement();

private:
    std::unique_ptr<TemporaryFolder> folder;
    std::unique_ptr<ModalAnswerer> answerer;
};

// QtTest calls this before each test function, so names such as A.xml can be used again without
// meeting an earlier test's files.
void TestRunOpener::init()
{
    folder = std::make_unique<TemporaryFolder>();
    answerer = std::make_unique<ModalAnswerer>();
}

void TestRunOpener::cleanup()
{
    // The threshold is static and outlives the window; left changed, it would alter how the next
    // test loads.
    OrvelleMainWindow::setProgressiveThreshold(OrvelleMainWindow::defaultProgressiveBytes);
    answerer.reset();
    folder.reset();
}

void TestRunOpener::lateSyntaxErrorKeepsTheFramesFollowed()
{
    const QString path = folder->write(QStringLiteral("broken.xml"), twoFrames("< oops"));
    OrvelleMainWindow window;
    window.followRecording(path);
    QTRY_COMPARE(answerer->boxes.size(), 1);
    QCOMPARE(answerer->boxes.first().title, QStringLiteral("Orvelle"));
    QCOMPARE(window.getSessions().size(), 1);
    QCOMPARE(window.getSessions().first()->model()->getFrames().size(), 2);
    QVERIFY(!window.isLoading());
}

void TestRunOpener::everyStartFileOpensWhateverItsSize()
{
    const QString big =
        folder->write(QStringLiteral("big.xml"), RecordingWriter::growingStart() +
                                                     RecordingWriter::compactFrames(0, 40) +
                                                     RecordingWriter::compactEnd().toUtf8());
    const QString small = folder->write(QStringLiteral("small.xml"), twoFrames());
    // One byte above the small file's size, so the 2-frame file and the 40-frame file fall on
    // either side of the threshold.
    OrvelleMainWindow::setProgressiveThreshold(QFileInfo(small).size() + 1);
    OrvelleMainWindow window(QStringList{big, small});
    QVERIFY(!window.startOutcome().failed);
    // Not polled: both sessions must exist when the constructor returns, in the order of the
    // arguments, even if one is still loading.
    QCOMPARE(window.getSessions().size(), 2);
    QCOMPARE(window.getSessions().at(0)->fileName(), big);
    QCOMPARE(window.getSessions().at(1)->fileName(), small);
    QTRY_VERIFY(!window.isLoading());
    QCOMPARE(window.getSessions().at(0)->model()->getFrames().size(), 40);
    QVERIFY(answerer->boxes.isEmpty());
}

void TestRunOpener::followedFileNotThereYetIsWaitedFor()
{
    // The first round leaves notyet.xml in the folder, so the cancelling round needs another name
    // that still doesn't exist.
    for (bool cancel : {false, true}) {
        const QString path =
            folder->path(cancel ? QStringLiteral("never.xml") : QStringLiteral("notyet.xml"));
        OrvelleMainWindow window;
        window.followRecording(path);
        window.show();
        // A fixed wait, because a polled check could pass at once and wouldn't show that the
        // window keeps waiting.
        QTest::qWait(300);
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("loadBar"))->isVisible());
        QCOMPARE(caption(window), cancel ? QStringLiteral("Waiting for never.xml...")
                                         : QStringLiteral("Waiting for notyet.xml..."));
        QVERIFY(window.getSessions().isEmpty());
        if (cancel) {
            window.findChild<QPushButton *>(QStringLiteral("loadBarCancel"))->click();
            QTRY_VERIFY(!window.isLoading());
            QVERIFY(!window.findChild<QWidget *>(QStringLiteral("loadBar"))->isVisible());
            QVERIFY(window.getSessions().isEmpty());
        } else {
            // Without an end the recording isn't finished, so the session must show both frames
            // and still be live.
            folder->write(QStringLiteral("notyet.xml"), twoFrames(QByteArray()));
            QTRY_COMPARE(window.getSessions().size(), 1);
            QTRY_COMPARE(window.getSessions().first()->model()->getFrames().size(), 2);
            QVERIFY(window.getSessions().first()->isLive());
        }
        QVERIFY(answerer->boxes.isEmpty());
    }
}

void TestRunOpener::runOpenedBesideTakesTheSelection()
{
    // Both files have the same contents, so the agent selected in the first is also found in the
    // second.
    const QString a = folder->write(QStringLiteral("A.xml"), twoFrames());
    const QString b = folder->write(QStringLiteral("B.xml"), twoFrames());
    OrvelleMainWindow window(QStringList{a});
    window.selectAgent(QStringLiteral("a1"));
    window.openBeside(b);
    QTRY_COMPARE(window.getSessions().size(), 2);
    const SpacialAndTemporalMapWidget *beside = window.getSessions().at(1)->map();
    QCOMPARE(beside->getAgentIds().value(beside->getSelectedAgent()), QStringLiteral("a1"));
}

void TestRunOpener::closingTheLastRunWhileItLoadsLeavesNothingStale()
{
    const QString pipe = folder->path(QStringLiteral("big.xml"));
    // A pipe's reader meets the end only when the last writer closes, so the load stays open as
    // long as the test wants.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString before = folder->write(QStringLiteral("before.xml"), twoFrames());
    OrvelleMainWindow window(QStringList{before});
    window.show();
    window.openRecording(pipe);
    QFile writer(pipe);
    // Opening a pipe for writing blocks until a reader has it, so openRecording() has to come
    // first. Unbuffered, the frames reach the pipe at write() and not at close().
    QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    writer.write(twoFrames(QByteArray()));
    QTRY_COMPARE(window.getSessions().size(), 1);
    QVERIFY(window.isLoading());
    window.closeRun();
    // Closed only after closeRun(), so the end of the data arrives when the run is already gone;
    // the wait lets any late result show itself.
    writer.close();
    QTest::qWait(100);
    QVERIFY(window.getSessions().isEmpty());
    QVERIFY(!window.isLoading());
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("frameInfoLabel"))->text(), QString());
    // Nobody asked for a file.
    QVERIFY(answerer->dialogs.isEmpty());
}

void TestRunOpener::reloadOfAFinishedPipeDoesNotHoldTheEnd()
{
    const QString pipe = folder->path(QStringLiteral("live.xml"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    auto window = std::make_unique<OrvelleMainWindow>();
    window->followRecording(pipe);
    QFile writer(pipe);
    QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    writer.write(twoFrames());
    writer.close();
    QTRY_COMPARE(window->getSessions().size(), 1);
    QTRY_VERIFY(!window->getSessions().first()->isLive());
    // F5: the pipe has no writer now, and none comes.
    window->reloadRecording(pipe);
    QVERIFY(window->isLoading());
    QElapsedTimer clock;
    clock.start();
    window->getActions()->getQuitAction()->trigger();
    window.reset();
    // The reload still waits on a pipe nobody writes to. Quitting and destroying the window must
    // not wait for it, or this would hang.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
}

void TestRunOpener::exportHoldsItsRunAgainstAReplacement()
{
    const QString a = folder->write(QStringLiteral("A.xml"), twoFrames());
    const QString b = folder->write(QStringLiteral("B.xml"), twoFrames());
    OrvelleMainWindow window(QStringList{a});
    RecordingSession *held = window.getFocusedSession();
    // QPointer turns null when the widget is destroyed, which shows both that the map outlives the
    // replacement and that it goes after release().
    QPointer<SpacialAndTemporalMapWidget> map = held->map();
    // As an export does while its questions are open.
    held->hold();
    window.openRecording(b);
    QVERIFY(window.isLoading());
    QVERIFY(!window.getActions()->getExportVideoAction()->isEnabled());
    QVERIFY(!window.getActions()->getExportMapAction()->isEnabled());
    QTRY_VERIFY(!window.isLoading());
    QCOMPARE(window.getSessions().size(), 1);
    QCOMPARE(window.getSessions().first()->fileName(), b);
    // The replaced run waits for its export, off screen.
    QVERIFY(map);
    QCOMPARE(map->getFrameCount(), 2);
    held->release();
    // Polled, so the map may be deleted later from the event loop instead of inside release().
    QTRY_VERIFY(map.isNull());
}

ORVELLE_TEST_CLASS(TestRunOpener)

#include "test_runopener.moc"
