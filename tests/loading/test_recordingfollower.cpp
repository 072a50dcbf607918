/*
 * Checks a reader that shows the frames of a recording while the file is still being written. A
 * test writes a file or a pipe, starts the follower and waits on framesRead, which counts the
 * frames published so far. It takes the model once, and adopt then moves published frames into it
 * and returns how many were new. Following ends with a state: complete, cancelled, failed,
 * rewritten or deleted, and the frames read before stay. The model has to outlive the follower,
 * and waits run the event loop, since the follower reads in the background.
 */
#include "recordingfollower.h"
#include "recordingwriter.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include "agent.h"
#include "frame.h"
#include "mappingrawdata.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// Shared, so that tests append to and replace the same file that Followed has created.
const QString fileName = QStringLiteral("growing.xml");

// Waits until the follower has published that many frames.
bool waitForFrames(const RecordingFollower &follower, qsizetype count)
{
    // The wait stops at the count or above, and the second comparison then fails if more frames
    // came than were written. A count of 0 is met at once.
    return QTest::qWaitFor([&] { return follower.framesRead() >= count; }, 5000) &&
           follower.framesRead() == count;
}

// Watches the flag and not the signal, so ended may still be on its way when this returns.
bool waitForEnd(const RecordingFollower &follower)
{
    return QTest::qWaitFor([&] { return !follower.isReading(); }, 5000);
}

// growing.xml written with its first frames and then the given bytes, and a
// follower of it that is not started yet. The model outlives the follower,
// which places frames in its memory.
struct Followed
{
    explicit Followed(int frames, const QByteArray &tail = QByteArray())
        : path(folder.write(fileName, RecordingWriter::growingStart() +
                                          RecordingWriter::compactFrames(0, frames) + tail))
    {
    }

    // The order of the members matters. The path comes from writing into the folder, and the
    // follower is built from the path. Destruction runs backwards: the follower goes first, then
    // the model, and the folder with the file last.
    TemporaryFolder folder;
    const QString path;
    std::unique_ptr<MappingRawData> model;
    RecordingFollower follower{path, RecordingFollower::Mode::Follow};
};

} // namespace

class TestRecordingFollower : public QObject
{
    Q_OBJECT

private slots:
    void followsCompleteFramesAsTheyAreWritten();
    void partOfAFrameWaits_data();
    void partOfAFrameWaits();
    void frameEndingALongTokenShowsAtOnce();
    void endsWhenTheFileIsRewrittenOrDeleted_data();
    void endsWhenTheFileIsRewrittenOrDeleted();
    void structuralProblemWhileFollowingEndsIt();
    void takesABurstOfTenThousandFrames();
    void loadEndsAtTheEndOfTheFile();
    void cancelKeepsTheFramesRead();
    void cancelStopsAWaitOnAPipe_data();
    void cancelStopsAWaitOnAPipe();
    void pipeEndsWithItsWriter();
    void pipeWithItsFramesBeforeTheAreaFails();
};

// Frames carry their index as their time, so after frames 2 to 4 are appended the last time is 4.
// Each adopt counts just the frames since the one before: 2, then 3, then 0 once the closing tags
// bring the file to its end.
void TestRecordingFollower::followsCompleteFramesAsTheyAreWritten()
{
    Followed live(2);
    QSignalSpy ready(&live.follower, &RecordingFollower::modelReady);
    QSignalSpy ended(&live.follower, &RecordingFollower::ended);
    live.follower.start();
    QVERIFY(ready.wait(5000));
    live.model = live.follower.takeModel();
    QVERIFY(live.model);
    // The model is handed over once; a second call has nothing to give.
    QVERIFY(!live.follower.takeModel());
    QVERIFY(waitForFrames(live.follower, 2));
    QCOMPARE(live.follower.adopt(), 2);
    QCOMPARE(live.model->getFrames().size(), 2);
    QCOMPARE(live.model->getFrames().at(1)->getAgents().size(), 3);

    live.folder.append(fileName, RecordingWriter::compactFrames(2, 3));
    QVERIFY(waitForFrames(live.follower, 5));
    QCOMPARE(live.follower.adopt(), 3);
    QCOMPARE(live.model->getLastFrame()->getTime(), 4.0);
    // Reaching the end of what is written so far is not the end of the recording.
    QVERIFY(live.follower.isReading());

    live.folder.append(fileName, RecordingWriter::compactEnd().toUtf8() + "\n");
    QVERIFY(waitForEnd(live.follower));
    QCOMPARE(live.follower.state(), RecordingFollower::State::Complete);
    QVERIFY(!live.follower.problem());
    QVERIFY(live.follower.contentProblems().isEmpty());
    // The state changes before the signal has reached this thread, so its arrival is waited for.
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(live.follower.adopt(), 0);
    QCOMPARE(live.model->getFrames().size(), 5);
}

// Each part is cut from the front of the frame that the test completes later. The first ends one
// character into a position, the second after the first of three agents, the last two before and
// within the closing tag.
void TestRecordingFollower::partOfAFrameWaits_data()
{
    QTest::addColumn<QByteArray>("part");
    const QByteArray frame = RecordingWriter::compactFrame(2, 3);
    QTest::newRow("inside an attribute") << frame.left(frame.indexOf("c=\"") + 4);
    QTest::newRow("between agents") << frame.left(frame.indexOf("</a>") + 4);
    QTest::newRow("before the frame's end tag") << frame.left(frame.size() - 4);
    QTest::newRow("inside the frame's end tag") << frame.left(frame.size() - 2);
}

// Text that stops in the middle of a frame must be neither shown nor reported, since the writer
// may not be done. The part must be a prefix of this same frame, so that the rest, taken from its
// length on, fits exactly.
void TestRecordingFollower::partOfAFrameWaits()
{
    QFETCH(QByteArray, part);
    Followed live(2, part);
    live.follower.start();
    QVERIFY(waitForFrames(live.follower, 2));
    // Another poll, and the part still waits without a problem.
    QTest::qWait(400);
    QCOMPARE(live.follower.framesRead(), 2);
    QVERIFY(live.follower.isReading());

    const QByteArray frame = RecordingWriter::compactFrame(2, 3);
    live.folder.append(fileName, frame.mid(part.size()));
    QVERIFY(waitForFrames(live.follower, 3));
    live.model = live.follower.takeModel();
    live.follower.adopt();
    QCOMPARE(live.model->getLastFrame()->getTime(), 2.0);
    QCOMPARE(live.model->getLastFrame()->getAgents().size(), 3);
}

void TestRecordingFollower::frameEndingALongTokenShowsAtOnce()
{
    // The reader holds a long token back until about as many bytes again
    // come; a file that stops growing right after it shows its frame anyway.
    const QByteArray id(8192, 'x');
    // Waiting for the two whole frames first lets the follower meet the open token on its own.
    // What is then appended is 15 bytes against more than 8192 held back, far too few to release
    // the token by amount.
    Followed live(2, "<f t=\"2\"><a n=\"" + id);
    live.follower.start();
    QVERIFY(waitForFrames(live.follower, 2));
    live.folder.append(fileName, "\" c=\"1 2\"/></f>");
    QVERIFY(waitForFrames(live.follower, 3));
    live.model = live.follower.takeModel();
    live.follower.adopt();
    QCOMPARE(live.model->getLastFrame()->getAgents().first()->getId(), QString::fromLatin1(id));
}

void TestRecordingFollower::endsWhenTheFileIsRewrittenOrDeleted_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<RecordingFollower::State>("state");
    QTest::newRow("truncated") << "truncate" << RecordingFollower::State::Rewritten;
    QTest::newRow("written anew, longer") << "rewrite" << RecordingFollower::State::Rewritten;
    QTest::newRow("replaced") << "replace" << RecordingFollower::State::Rewritten;
    QTest::newRow("deleted") << "delete" << RecordingFollower::State::Deleted;
}

// The changes come after four frames were read and adopted, so a result that dropped or replaced
// them would show in the model.
void TestRecordingFollower::endsWhenTheFileIsRewrittenOrDeleted()
{
    QFETCH(QString, change);
    QFETCH(RecordingFollower::State, state);
    Followed live(4);
    live.follower.start();
    QVERIFY(waitForFrames(live.follower, 4));
    live.model = live.follower.takeModel();
    live.follower.adopt();

    if (change == QLatin1String("truncate")) {
        // The file is now shorter than what was already read.
        live.folder.write(fileName, RecordingWriter::growingStart());
    } else if (change == QLatin1String("rewrite")) {
        // Nine frames make the file longer than before, so its size looks like ordinary growth.
        // Their times go up in tens, so the bytes differ from those already read from the second
        // frame on.
        QByteArray again = RecordingWriter::growingStart();
        for (int i = 0; i < 9; ++i)
            again += RecordingWriter::compactFrame(i * 10, 2);
        live.folder.write(fileName, again);
    } else if (change == QLatin1String("replace")) {
        // The new file begins with the same bytes as the old one and goes on with more frames, so
        // neither size nor content gives it away, just that it is another file. QFile::rename does
        // not overwrite, so the old one has to be removed first.
        const QString other =
            live.folder.write(QStringLiteral("next.xml"), RecordingWriter::growingStart() +
                                                              RecordingWriter::compactFrames(0, 9));
        QVERIFY(QFile::remove(live.path));
        QVERIFY(QFile::rename(other, live.path));
    } else {
        QVERIFY(QFile::remove(live.path));
    }
    QVERIFY(waitForEnd(live.follower));
    QCOMPARE(live.follower.state(), state);
    // The frames read stay.
    QCOMPARE(live.model->getFrames().size(), 4);
}

// An agent left open when its frame closes can't be mended by more bytes, unlike a frame that just
// stops. The broken frame is not counted.
void TestRecordingFollower::structuralProblemWhileFollowingEndsIt()
{
    Followed live(2);
    live.follower.start();
    QVERIFY(waitForFrames(live.follower, 2));
    live.folder.append(fileName, "<f t=\"2\"><a n=\"x\"></f>");
    QVERIFY(waitForEnd(live.follower));
    QCOMPARE(live.follower.state(), RecordingFollower::State::Failed);
    QVERIFY(live.follower.problem());
    QVERIFY(live.follower.problem()->text.contains(QLatin1String("mismatched tag")));
    QCOMPARE(live.follower.framesRead(), 2);
}

// The model is ready before any frame exists. All the frames then come in one append, and a single
// adopt has to take the lot.
void TestRecordingFollower::takesABurstOfTenThousandFrames()
{
    Followed live(0);
    QSignalSpy ready(&live.follower, &RecordingFollower::modelReady);
    live.follower.start();
    QVERIFY(ready.wait(5000));
    live.model = live.follower.takeModel();
    live.folder.append(fileName, RecordingWriter::compactFrames(0, 10000));
    QVERIFY(QTest::qWaitFor([&] { return live.follower.framesRead() == 10000; }, 20000));
    QCOMPARE(live.follower.adopt(), 10000);
    // A sample in steps of 997, from 0 to 9970, is enough to show that the order was kept.
    for (int i = 0; i < 10000; i += 997)
        QCOMPARE(live.model->getFrames().at(i)->getTime(), double(i));
}

// Load reads a file that is not expected to grow, so the end of the file is final here, where
// Follow would wait for more.
void TestRecordingFollower::loadEndsAtTheEndOfTheFile()
{
    TemporaryFolder folder;
    const QString whole =
        folder.write(QStringLiteral("whole.xml"), RecordingWriter::growingStart() +
                                                      RecordingWriter::compactFrames(0, 3) +
                                                      RecordingWriter::compactEnd().toUtf8());
    RecordingFollower complete(whole, RecordingFollower::Mode::Load);
    complete.start();
    QVERIFY(waitForEnd(complete));
    QCOMPARE(complete.state(), RecordingFollower::State::Complete);
    QCOMPARE(complete.framesRead(), 3);

    // Without its closing tags a file that is not followed is broken, as
    // when it is loaded whole; the frames read until then were published.
    const QString cut =
        folder.write(QStringLiteral("cut.xml"),
                     RecordingWriter::growingStart() + RecordingWriter::compactFrames(0, 3));
    RecordingFollower broken(cut, RecordingFollower::Mode::Load);
    broken.start();
    QVERIFY(waitForEnd(broken));
    QCOMPARE(broken.state(), RecordingFollower::State::Failed);
    QVERIFY(broken.problem()->text.contains(QLatin1String("no element found")));
    QCOMPARE(broken.framesRead(), 3);
}

// The model is taken after the cancel, so what was published must still be there to adopt.
void TestRecordingFollower::cancelKeepsTheFramesRead()
{
    Followed live(6);
    live.follower.start();
    QVERIFY(waitForFrames(live.follower, 6));
    live.follower.cancel();
    QVERIFY(waitForEnd(live.follower));
    QCOMPARE(live.follower.state(), RecordingFollower::State::Cancelled);
    live.model = live.follower.takeModel();
    QCOMPARE(live.follower.adopt(), 6);
    QCOMPARE(live.model->getFrames().size(), 6);
    // Counted by the reader, so that the thread that shows them need not.
    const std::optional<FrameAggregates> counts = live.follower.takeAggregates();
    QVERIFY(counts);
    QCOMPARE(counts->frameCount(), 6);
    // The last of the six frames, at index 5, has three agents.
    QCOMPARE(counts->agents(5), 3);
}

// The cases are waits in different places: for a writer to open the pipe, for its first byte, and
// for more after a frame.
void TestRecordingFollower::cancelStopsAWaitOnAPipe_data()
{
    QTest::addColumn<bool>("writer");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("frames");
    QTest::newRow("no writer") << false << QByteArray() << 0;
    QTest::newRow("a writer that writes nothing") << true << QByteArray() << 0;
    QTest::newRow("a writer gone quiet after a frame")
        << true << RecordingWriter::growingStart() + RecordingWriter::compactFrame(0, 2) << 1;
}

void TestRecordingFollower::cancelStopsAWaitOnAPipe()
{
    QFETCH(bool, writer);
    QFETCH(QByteArray, written);
    QFETCH(int, frames);
    TemporaryFolder folder;
    const QString path = folder.path(QStringLiteral("pipe.xml"));
    // A pipe gives no size to poll and cannot be read twice, so the follower has to wait on it in
    // another way than on a file.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    RecordingFollower follower(path, RecordingFollower::Mode::Follow);
    follower.start();
    int handle = -1;
    if (writer) {
        // Blocks until the follower has opened its end.
        handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(handle >= 0);
        QCOMPARE(::write(handle, written.constData(), size_t(written.size())),
                 ssize_t(written.size()));
    }
    QVERIFY(waitForFrames(follower, frames));
    // Gives the follower time to settle into its wait, so that the cancel meets it there and not
    // on the way.
    QTest::qWait(100);
    QVERIFY(follower.isReading());

    QElapsedTimer clock;
    clock.start();
    follower.cancel();
    QVERIFY(waitForEnd(follower));
    // The pipe is still open for writing here, so the end can't come from a writer that left. The
    // short limit tells a wait that was woken from one that ran out.
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(follower.state(), RecordingFollower::State::Cancelled);
    QCOMPARE(follower.framesRead(), frames);
    if (handle >= 0)
        ::close(handle);
}

// The text ends with its closing tags and the writer then closes, which a reader sees as the end
// of the file. The model is taken after that, and its two frames still wait to be adopted.
void TestRecordingFollower::pipeEndsWithItsWriter()
{
    TemporaryFolder folder;
    const QString path = folder.path(QStringLiteral("pipe.xml"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // The model outlives the follower, which places frames in its memory.
    std::unique_ptr<MappingRawData> model;
    RecordingFollower follower(path, RecordingFollower::Mode::Follow);
    follower.start();
    // Comes after the start: opening a pipe for writing blocks until there is a reader.
    const int handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(handle >= 0);
    const QByteArray whole = RecordingWriter::growingStart() +
                             RecordingWriter::compactFrames(0, 2) +
                             RecordingWriter::compactEnd().toUtf8();
    QCOMPARE(::write(handle, whole.constData(), size_t(whole.size())), ssize_t(whole.size()));
    ::close(handle);
    QVERIFY(waitForEnd(follower));
    QCOMPARE(follower.state(), RecordingFollower::State::Complete);
    QCOMPARE(follower.framesRead(), 2);
    // The model comes with its frames, as from a file.
    model = follower.takeModel();
    QVERIFY(model);
    QCOMPARE(follower.adopt(), 2);
}

// The problem must be found from the order of the elements alone. The root is never closed and the
// pipe stays open until the follower has ended, so no end of file can be the cause.
void TestRecordingFollower::pipeWithItsFramesBeforeTheAreaFails()
{
    TemporaryFolder folder;
    const QString path = folder.path(QStringLiteral("pipe.xml"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    RecordingFollower follower(path, RecordingFollower::Mode::Follow);
    follower.start();
    const int handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(handle >= 0);
    // Frames that came before the area could only be placed by reading them
    // again, which a pipe cannot.
    const QByteArray text = "<orvelle version=\"1.0\"><frame_set time_units=\"seg\">" +
                            RecordingWriter::compactFrames(0, 2) +
                            "</frame_set><geographic_bonduaries><type>2d_carthesian</type>"
                            "<lower_left><x>0</x><y>0</y></lower_left><upper_right><x>9</x>"
                            "<y>9</y></upper_right></geographic_bonduaries>";
    // The text is short enough for a pipe to take in one write, so the count written is its whole
    // size.
    QCOMPARE(::write(handle, text.constData(), size_t(text.size())), ssize_t(text.size()));
    QVERIFY(waitForEnd(follower));
    ::close(handle);
    QCOMPARE(follower.state(), RecordingFollower::State::Failed);
    // The message names the order of the elements, and no frame was published before the failure.
    QVERIFY(follower.problem()->text.contains(QLatin1String("frame_set comes before")));
    QCOMPARE(follower.framesRead(), 0);
}

ORVELLE_TEST_CLASS(TestRecordingFollower)

#include "test_recordingfollower.moc"
