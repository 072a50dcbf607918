#include "recordingfollower.h"
#include "recordingwriter.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include "frame.h"
#include "mappingrawdata.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString fileName = QStringLiteral("growing.xml");

QByteArray start()
{
    return RecordingWriter::compactStart(QStringLiteral("<x>0</x><y>0</y>"),
                                         QStringLiteral("<x>100</x><y>100</y>"))
        .toUtf8();
}

QByteArray frames(int first, int count)
{
    QByteArray xml;
    for (int i = first; i < first + count; ++i)
        xml += RecordingWriter::compactFrame(i, 3);
    return xml;
}

// Waits until the follower has published that many frames.
bool waitForFrames(const RecordingFollower &follower, qsizetype count)
{
    return QTest::qWaitFor([&] { return follower.framesRead() >= count; }, 5000) &&
           follower.framesRead() == count;
}

bool waitForEnd(const RecordingFollower &follower)
{
    return QTest::qWaitFor([&] { return !follower.isReading(); }, 5000);
}

} // namespace

class TestRecordingFollower : public QObject
{
    Q_OBJECT

private slots:
    void followsCompleteFramesAsTheyAreWritten();
    void partOfAFrameWaits_data();
    void partOfAFrameWaits();
    void endsWhenTheFileIsRewrittenOrDeleted_data();
    void endsWhenTheFileIsRewrittenOrDeleted();
    void structuralProblemWhileFollowingEndsIt();
    void takesABurstOfTenThousandFrames();
    void loadEndsAtTheEndOfTheFile();
    void cancelKeepsTheFramesRead();
};

void TestRecordingFollower::followsCompleteFramesAsTheyAreWritten()
{
    TemporaryFolder folder;
    const QString path = folder.write(fileName, start() + frames(0, 2));
    // The model outlives the follower, which places frames in its memory.
    std::unique_ptr<MappingRawData> model;
    RecordingFollower follower(path, RecordingFollower::Mode::Follow);
    QSignalSpy ready(&follower, &RecordingFollower::modelReady);
    QSignalSpy ended(&follower, &RecordingFollower::ended);
    follower.start();
    QVERIFY(ready.wait(5000));
    model = follower.takeModel();
    QVERIFY(model);
    QVERIFY(!follower.takeModel());
    QVERIFY(waitForFrames(follower, 2));
    QCOMPARE(follower.adopt(), 2);
    QCOMPARE(model->getFrames().size(), 2);
    QCOMPARE(model->getFrames().at(1)->getAgents().size(), 3);

    folder.append(fileName, frames(2, 3));
    QVERIFY(waitForFrames(follower, 5));
    QCOMPARE(follower.adopt(), 3);
    QCOMPARE(model->getLastFrame()->getTime(), 4.0);
    QVERIFY(follower.isReading());

    folder.append(fileName, RecordingWriter::compactEnd().toUtf8() + "\n");
    QVERIFY(waitForEnd(follower));
    QCOMPARE(follower.state(), RecordingFollower::State::Complete);
    QVERIFY(!follower.problem());
    QVERIFY(follower.contentProblems().isEmpty());
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(follower.adopt(), 0);
    QCOMPARE(model->getFrames().size(), 5);
}

void TestRecordingFollower::partOfAFrameWaits_data()
{
    QTest::addColumn<QByteArray>("part");
    const QByteArray frame = RecordingWriter::compactFrame(2, 3);
    QTest::newRow("inside an attribute") << frame.left(frame.indexOf("c=\"") + 4);
    QTest::newRow("between agents") << frame.left(frame.indexOf("</a>") + 4);
    QTest::newRow("before the frame's end tag") << frame.left(frame.size() - 4);
    QTest::newRow("inside the frame's end tag") << frame.left(frame.size() - 2);
}

void TestRecordingFollower::partOfAFrameWaits()
{
    QFETCH(QByteArray, part);
    TemporaryFolder folder;
    const QString path = folder.write(fileName, start() + frames(0, 2) + part);
    // The model outlives the follower, which places frames in its memory.
    std::unique_ptr<MappingRawData> model;
    RecordingFollower follower(path, RecordingFollower::Mode::Follow);
    follower.start();
    QVERIFY(waitForFrames(follower, 2));
    // Another poll, and the part still waits without a problem.
    QTest::qWait(400);
    QCOMPARE(follower.framesRead(), 2);
    QVERIFY(follower.isReading());

    const QByteArray frame = RecordingWriter::compactFrame(2, 3);
    folder.append(fileName, frame.mid(part.size()));
    QVERIFY(waitForFrames(follower, 3));
    model = follower.takeModel();
    follower.adopt();
    QCOMPARE(model->getLastFrame()->getTime(), 2.0);
    QCOMPARE(model->getLastFrame()->getAgents().size(), 3);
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

void TestRecordingFollower::endsWhenTheFileIsRewrittenOrDeleted()
{
    QFETCH(QString, change);
    QFETCH(RecordingFollower::State, state);
    TemporaryFolder folder;
    const QString path = folder.write(fileName, start() + frames(0, 4));
    // The model outlives the follower, which places frames in its memory.
    std::unique_ptr<MappingRawData> model;
    RecordingFollower follower(path, RecordingFollower::Mode::Follow);
    follower.start();
    QVERIFY(waitForFrames(follower, 4));
    model = follower.takeModel();
    follower.adopt();

    if (change == QLatin1String("truncate")) {
        folder.write(fileName, start());
    } else if (change == QLatin1String("rewrite")) {
        QByteArray again = start();
        for (int i = 0; i < 9; ++i)
            again += RecordingWriter::compactFrame(i * 10, 2);
        folder.write(fileName, again);
    } else if (change == QLatin1String("replace")) {
        const QString other = folder.write(QStringLiteral("next.xml"), start() + frames(0, 9));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(other, path));
    } else {
        QVERIFY(QFile::remove(path));
    }
    QVERIFY(waitForEnd(follower));
    QCOMPARE(follower.state(), state);
    // The frames read stay.
    QCOMPARE(model->getFrames().size(), 4);
}

void TestRecordingFollower::structuralProblemWhileFollowingEndsIt()
{
    TemporaryFolder folder;
    const QString path = folder.write(fileName, start() + frames(0, 2));
    // The model outlives the follower, which places frames in its memory.
    std::unique_ptr<MappingRawData> model;
    RecordingFollower follower(path, RecordingFollower::Mode::Follow);
    follower.start();
    QVERIFY(waitForFrames(follower, 2));
    folder.append(fileName, "<f t=\"2\"><a n=\"x\"></f>");
    QVERIFY(waitForEnd(follower));
    QCOMPARE(follower.state(), RecordingFollower::State::Failed);
    QVERIFY(follower.problem());
    QVERIFY(follower.problem()->text.contains(QLatin1String("mismatched tag")));
    QCOMPARE(follower.framesRead(), 2);
}

void TestRecordingFollower::takesABurstOfTenThousandFrames()
{
    TemporaryFolder folder;
    const QString path = folder.write(fileName, start());
    // The model outlives the follower, which places frames in its memory.
    std::unique_ptr<MappingRawData> model;
    RecordingFollower follower(path, RecordingFollower::Mode::Follow);
    QSignalSpy ready(&follower, &RecordingFollower::modelReady);
    follower.start();
    QVERIFY(ready.wait(5000));
    model = follower.takeModel();
    folder.append(fileName, frames(0, 10000));
    QVERIFY(QTest::qWaitFor([&] { return follower.framesRead() == 10000; }, 20000));
    QCOMPARE(follower.adopt(), 10000);
    for (int i = 0; i < 10000; i += 997)
        QCOMPARE(model->getFrames().at(i)->getTime(), double(i));
}

void TestRecordingFollower::loadEndsAtTheEndOfTheFile()
{
    TemporaryFolder folder;
    const QString whole =
        folder.write(QStringLiteral("whole.xml"),
                     start() + frames(0, 3) + RecordingWriter::compactEnd().toUtf8());
    RecordingFollower complete(whole, RecordingFollower::Mode::Load);
    complete.start();
    QVERIFY(waitForEnd(complete));
    QCOMPARE(complete.state(), RecordingFollower::State::Complete);
    QCOMPARE(complete.framesRead(), 3);

    // Without its closing tags a file that is not followed is broken, as
    // when it is loaded whole; the frames read until then were published.
    const QString cut = folder.write(QStringLiteral("cut.xml"), start() + frames(0, 3));
    RecordingFollower broken(cut, RecordingFollower::Mode::Load);
    broken.start();
    QVERIFY(waitForEnd(broken));
    QCOMPARE(broken.state(), RecordingFollower::State::Failed);
    QVERIFY(broken.problem()->text.contains(QLatin1String("no element found")));
    QCOMPARE(broken.framesRead(), 3);
}

void TestRecordingFollower::cancelKeepsTheFramesRead()
{
    TemporaryFolder folder;
    const QString path = folder.write(fileName, start() + frames(0, 6));
    // The model outlives the follower, which places frames in its memory.
    std::unique_ptr<MappingRawData> model;
    RecordingFollower follower(path, RecordingFollower::Mode::Follow);
    follower.start();
    QVERIFY(waitForFrames(follower, 6));
    follower.cancel();
    QVERIFY(waitForEnd(follower));
    QCOMPARE(follower.state(), RecordingFollower::State::Cancelled);
    model = follower.takeModel();
    QCOMPARE(follower.adopt(), 6);
    QCOMPARE(model->getFrames().size(), 6);
}

ORVELLE_TEST_CLASS(TestRecordingFollower)

#include "test_recordingfollower.moc"
