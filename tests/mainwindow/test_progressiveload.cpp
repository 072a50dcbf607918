/*
 * Drives the main window through a load that the test feeds piece by piece. init writes a
 * two-frame recording and makes a named pipe beside it; openPipe shows the first, opens the second
 * and leaves the window with three frames read and the load still going. From there the tests part
 * ways with a proper end, a broken tag, a cancel or a bad value, and check what the window shows
 * and which message boxes came up.
 */
#include "modalanswerer.h"
#include "orvellemainwindow.h"
#include "playback.h"
#include "recordingsession.h"
#include "recordingwriter.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include "mappingrawdata.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>

namespace {

// With no recording open this gives an empty string, so a comparison fails instead of taking the
// first of an empty list.
QString shownFile(const OrvelleMainWindow &window)
{
    return window.getSessions().isEmpty() ? QString() : window.getSessions().first()->fileName();
}

qsizetype shownFrames(const OrvelleMainWindow &window)
{
    return window.getSessions().isEmpty()
               ? 0
               : window.getSessions().first()->model()->getFrames().size();
}

} // namespace

// A large recording shown while it loads. The file is a pipe, so the test
// decides when each part of it arrives; every file is large here.
class TestProgressiveLoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstFramesShowBeforeTheEnd();
    void lateStructuralProblemBringsThePreviousBack();
    void cancelKeepsTheFramesRead();
    void contentProblemsShowAtTheEnd();

private:
    // Shows the window and opens the pipe in it after a small recording, and
    // writes the first frames into it.
    // The writer goes before the window, so that a reader waiting on the
    // pipe is never left waiting when a check fails.
    void openPipe(OrvelleMainWindow &window, QFile &writer);

    std::unique_ptr<TemporaryFolder> folder;
    // Its boxes list is how a test tells which messages came up, or that none did.
    std::unique_ptr<ModalAnswerer> answerer;
    QString previous;
    QString pipe;
};

void TestProgressiveLoad::init()
{
    folder = std::make_unique<TemporaryFolder>();
    answerer = std::make_unique<ModalAnswerer>();
    previous =
        folder->write(QStringLiteral("before.xml"), RecordingWriter::growingStart() +
                                                        RecordingWriter::compactFrames(0, 2) +
                                                        RecordingWriter::compactEnd().toUtf8());
    pipe = folder->path(QStringLiteral("big.xml"));
    // mkfifo makes the name without waiting for a reader or writer. It fails when the path exists,
    // which the new folder rules out.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
}

void TestProgressiveLoad::cleanup()
{
    // The threshold is static and outlives the window, so it is put back here, where it also
    // happens after a failed test.
    OrvelleMainWindow::setProgressiveThreshold(OrvelleMainWindow::defaultProgressiveBytes);
    answerer.reset();
    folder.reset();
}

void TestProgressiveLoad::openPipe(OrvelleMainWindow &window, QFile &writer)
{
    // A widget counts as visible only when its parents are shown, so the check on the load bar
    // below needs this.
    window.show();
    QCOMPARE(shownFile(window), previous);
    // A pipe reports no size up front, so the limit goes below 0. It changes after the small
    // recording is in, which is thus loaded under the default.
    OrvelleMainWindow::setProgressiveThreshold(-1);
    window.openRecording(pipe);
    writer.setFileName(pipe);
    // Opening a pipe for writing blocks until it is opened for reading, so openRecording has to
    // come first. Unbuffered, each write reaches the reader at once; a buffered one could sit here
    // until close while the test waits for its frames.
    QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    writer.write(RecordingWriter::growingStart() + RecordingWriter::compactFrames(0, 3));
    QTRY_COMPARE(shownFrames(window), 3);
    QCOMPARE(shownFile(window), pipe);
    QVERIFY(window.isLoading());
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("loadBar"))->isVisible());
}

void TestProgressiveLoad::firstFramesShowBeforeTheEnd()
{
    OrvelleMainWindow window(QStringList{previous});
    // Locals are destroyed in reverse order, so declaring the writer after the window closes the
    // pipe first.
    QFile writer;
    openPipe(window, writer);
    // A failed check in openPipe returns from that helper and not from the test, so the test has
    // to stop itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(window.getSessions().size(), 1);
    // Seeking beyond what was read shows the last frame read.
    window.getPlayback()->seek(100);
    // The frames read so far are at 0, 1 and 2.
    QCOMPARE(window.getPlayback()->currentTime(), 2.0);

    writer.write(RecordingWriter::compactFrames(3, 2) + RecordingWriter::compactEnd().toUtf8());
    writer.close();
    QTRY_VERIFY(!window.isLoading());
    QCOMPARE(shownFrames(window), 5);
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("loadBar"))->isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("big.xml - Orvelle"));
    QVERIFY(answerer->boxes.isEmpty());
}

void TestProgressiveLoad::lateStructuralProblemBringsThePreviousBack()
{
    OrvelleMainWindow window(QStringList{previous});
    QFile writer;
    openPipe(window, writer);
    if (QTest::currentTestFailed())
        return;
    // The a closes while f is still open, so the file stops being well-formed after three good
    // frames. Those frames are dropped and the two-frame recording, with times 0 and 1, returns.
    writer.write("<f t=\"3\"></a>");
    writer.close();
    QTRY_COMPARE(answerer->boxes.size(), 1);
    QVERIFY(answerer->boxes.first().text.contains(QLatin1String("mismatched tag")));
    QTRY_VERIFY(!window.isLoading());
    QCOMPARE(window.getSessions().size(), 1);
    QCOMPARE(shownFile(window), previous);
    QCOMPARE(window.getPlayback()->times(), QVector<double>({0, 1}));
    QCOMPARE(window.windowTitle(), QStringLiteral("before.xml - Orvelle"));
}

void TestProgressiveLoad::cancelKeepsTheFramesRead()
{
    OrvelleMainWindow window(QStringList{previous});
    QFile writer;
    openPipe(window, writer);
    if (QTest::currentTestFailed())
        return;
    window.findChild<QPushButton *>(QStringLiteral("loadBarCancel"))->click();
    // The reader waits on the pipe; its end lets it see the cancel.
    writer.close();
    QTRY_VERIFY(!window.isLoading());
    QCOMPARE(shownFile(window), pipe);
    QCOMPARE(shownFrames(window), 3);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("loadBarCaption"))->text(),
             QStringLiteral("loaded up to t = 2"));
    // The file broke off without its end tags, yet after a cancel that is not reported.
    QVERIFY(answerer->boxes.isEmpty());
}

void TestProgressiveLoad::contentProblemsShowAtTheEnd()
{
    OrvelleMainWindow window(QStringList{previous});
    QFile writer;
    openPipe(window, writer);
    if (QTest::currentTestFailed())
        return;
    // The frame is well-formed but its i of 7 is out of range. It still counts, 3 + 1 = 4, and the
    // recording stays open after the message.
    writer.write("<f t=\"3\"><a n=\"a0\" c=\"1 1\"><el><e n=\"happy\" i=\"7\"/></el></a></f>");
    QTRY_COMPARE(shownFrames(window), 4);
    // Nothing is said while the frames come.
    QVERIFY(answerer->boxes.isEmpty());
    writer.write(RecordingWriter::compactEnd().toUtf8());
    writer.close();
    QTRY_COMPARE(answerer->boxes.size(), 1);
    QCOMPARE(answerer->boxes.first().title, QStringLiteral("Error found"));
    QVERIFY(answerer->boxes.first().text.contains(QLatin1String("out of bounds")));
    QTRY_VERIFY(!window.isLoading());
    QCOMPARE(shownFile(window), pipe);
    QCOMPARE(shownFrames(window), 4);
}

ORVELLE_TEST_CLASS(TestProgressiveLoad)

#include "test_progressiveload.moc"
