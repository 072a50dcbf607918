/*
 * Runs recordings through RecordingJob and checks the state each one ends in and the model it
 * hands over. course() takes its rows from course_data(): it puts the text into a file or a named
 * pipe, starts the job, may cancel, close or replace once two frames are read, then waits for the
 * end and compares state and frame count. Two more tests cover a followed file that does not exist
 * yet and the destruction of a job whose pipe has no writer.
 */
#include "recordingjob.h"
#include "recordingwriter.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include "frame.h"
#include "mappingrawdata.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

#include <memory>

// Both enums are columns of the test table, which stores its values by meta type.
Q_DECLARE_METATYPE(RecordingJob::Kind)
Q_DECLARE_METATYPE(RecordingJob::State)

namespace {

// Two complete frames, then what the row gives.
QByteArray recordingWith(const QByteArray &tail)
{
    // With an empty tail the text stops after its second frame, without compactEnd(), so a
    // follower has frames to show but no end to reach.
    return RecordingWriter::growingStart() + RecordingWriter::compactFrames(0, 2) + tail;
}

// Turns the event loop until the job stops reading; after five seconds it gives false instead of
// hanging.
bool waitForEnd(const RecordingJob &job)
{
    return QTest::qWaitFor([&] { return !job.isReading(); }, 5000);
}

} // namespace

// The one course of every opening: whole, progressive, followed, and a pipe,
// each with a late error, a cancel, a close while it reads and a file
// replaced under it.
class TestRecordingJob : public QObject
{
    Q_OBJECT

private slots:
    void course_data();
    void course();
    void waitsForAFollowedFile();
    void closingWhileAPipeWaitsIsQuick();
};

void TestRecordingJob::course_data()
{
    QTest::addColumn<RecordingJob::Kind>("kind");
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<QByteArray>("tail");
    // cancel, close, replace or nothing, once the first frames are read.
    QTest::addColumn<QString>("action");
    QTest::addColumn<RecordingJob::State>("end");
    // Frames the model holds at the end; -1 when no model is handed over.
    QTest::addColumn<int>("frames");

    using K = RecordingJob::Kind;
    using S = RecordingJob::State;
    const QByteArray oops = "< oops";
    const QByteArray end = RecordingWriter::compactEnd().toUtf8();
    // A whole load hands over nothing of a broken file.
    QTest::newRow("whole, late error") << K::Whole << false << oops << "" << S::Failed << -1;
    QTest::newRow("whole, complete") << K::Whole << false << end << "" << S::Complete << 2;
    // Read in pieces, the frames read before the error stay sound.
    QTest::newRow("progressive, late error")
        << K::Progressive << false << oops << "" << S::Failed << 2;
    QTest::newRow("followed, late error") << K::Follow << false << oops << "" << S::Failed << 2;
    QTest::newRow("pipe, late error") << K::Progressive << true << oops << "" << S::Failed << 2;
    QTest::newRow("followed, cancel")
        << K::Follow << false << QByteArray() << "cancel" << S::Cancelled << 2;
    QTest::newRow("pipe, cancel") << K::Progressive << true << QByteArray() << "cancel"
                                  << S::Cancelled << 2;
    // The close rows return from course() before the comparisons, so their state and frame count
    // are not looked at.
    QTest::newRow("followed, close")
        << K::Follow << false << QByteArray() << "close" << S::Reading << -1;
    QTest::newRow("pipe, close") << K::Progressive << true << QByteArray() << "close" << S::Reading
                                 << -1;
    QTest::newRow("followed, replace")
        << K::Follow << false << QByteArray() << "replace" << S::Rewritten << 2;
}

void TestRecordingJob::course()
{
    QFETCH(RecordingJob::Kind, kind);
    QFETCH(bool, pipe);
    QFETCH(QByteArray, tail);
    QFETCH(QString, action);
    QFETCH(RecordingJob::State, end);
    QFETCH(int, frames);

    TemporaryFolder folder;
    const QString path = folder.path(QStringLiteral("run.xml"));
    QFile writer(path);
    // The pipe or file must be there before the job starts, since the job gets nothing but the
    // path.
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        folder.write(QStringLiteral("run.xml"), recordingWith(tail));
    auto job = std::make_unique<RecordingJob>(path, kind);
    job->start();
    if (pipe) {
        // Opening a pipe for writing blocks until some reader has it open, so this has to follow
        // start().
        QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        writer.write(recordingWith(tail));
        // With an empty tail the writer stays open: closing it would give the job an end of file
        // before the cancel or close under test.
        if (!tail.isEmpty())
            writer.close();
    }
    if (!action.isEmpty()) {
        QTRY_COMPARE(job->framesRead(), 2);
        QCOMPARE(job->state(), RecordingJob::State::FirstFrame);
    }
    if (action == QLatin1String("cancel")) {
        job->cancel();
    } else if (action == QLatin1String("close")) {
        QElapsedTimer clock;
        clock.start();
        // Destroying the job while it reads is the step being timed.
        job.reset();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        return;
    } else if (action == QLatin1String("replace")) {
        // The path then leads to a new file. Its extra frame at time 9 must not reach the model,
        // which is still expected to hold two frames, the last at time 1.
        QVERIFY(QFile::remove(path));
        folder.write(QStringLiteral("run.xml"), recordingWith(QByteArray()) + "<f t=\"9\">");
        job->poke();
    }
    QVERIFY(waitForEnd(*job));
    QCOMPARE(job->state(), end);
    // Declared after job, so at the end of the scope it would be destroyed first; the reset below
    // turns that order round.
    std::unique_ptr<MappingRawData> model;
    if (kind == RecordingJob::Kind::Whole) {
        LoadResult result = job->takeResult();
        model = std::move(result.model);
    } else {
        model = job->takeModel();
        job->adopt();
    }
    QCOMPARE(model ? int(model->getFrames().size()) : -1, frames);
    if (model)
        QCOMPARE(model->getFrames().last()->getTime(), 1.0);
    // The job goes before the model it handed over.
    job.reset();
}

void TestRecordingJob::waitsForAFollowedFile()
{
    TemporaryFolder folder;
    const QString path = folder.path(QStringLiteral("notyet.xml"));
    RecordingJob job(path, RecordingJob::Kind::Follow);
    job.start();
    QCOMPARE(job.state(), RecordingJob::State::WaitingForFile);
    // Waiting must last: 300 ms of event loop without a file change nothing.
    QTest::qWait(300);
    QCOMPARE(job.state(), RecordingJob::State::WaitingForFile);
    folder.write(QStringLiteral("notyet.xml"), recordingWith(QByteArray()));
    QTRY_COMPARE(job.framesRead(), 2);
    // The state rests at FirstFrame until the model is taken, and only then becomes Growing.
    QTRY_COMPARE(job.state(), RecordingJob::State::FirstFrame);
    std::unique_ptr<MappingRawData> model = job.takeModel();
    QCOMPARE(job.state(), RecordingJob::State::Growing);
    job.cancel();
    QVERIFY(waitForEnd(job));
    QCOMPARE(job.state(), RecordingJob::State::Cancelled);
    job.adopt();
    QCOMPARE(model->getFrames().size(), 2);
}

void TestRecordingJob::closingWhileAPipeWaitsIsQuick()
{
    // A whole load of a pipe without a writer waits where a cancel reaches it.
    TemporaryFolder folder;
    const QString path = folder.path(QStringLiteral("pipe.xml"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    auto job = std::make_unique<RecordingJob>(path, RecordingJob::Kind::Whole);
    job->start();
    // Gives the job time to arrive at its wait on the pipe, so that the reset below meets a job
    // that is reading.
    QTest::qWait(100);
    QVERIFY(job->isReading());
    QElapsedTimer clock;
    clock.start();
    job.reset();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
}

ORVELLE_TEST_CLASS(TestRecordingJob)

#include "test_recordingjob.moc"
