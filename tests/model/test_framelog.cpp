/*
 * Checks an append-only log of frame pointers that one thread may fill while another reads it. The
 * log only borrows the frames, so each test keeps them alive itself. A reader takes count() first
 * and then may call at() for the indexes below it. Appending fails once the fixed capacity is
 * reached.
 */
#include "framelog.h"
#include "testclasses.h"

#include "frame.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class TestFrameLog : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatWasAppendedInOrder();
    void readerSeesOnlyCompleteFramesWhileWriterAppends();
    void refusesFramesBeyondItsCapacity();
};

void TestFrameLog::readsWhatWasAppendedInOrder()
{
    FrameLog log;
    QCOMPARE(log.count(), 0);
    std::vector<std::unique_ptr<Frame>> owned;
    // Across a block boundary.
    for (int i = 0; i < FrameLog::blockSize + 3; ++i) {
        owned.push_back(std::make_unique<Frame>(i * 0.5));
        QVERIFY(log.append(owned.back().get()));
    }
    QCOMPARE(log.count(), FrameLog::blockSize + 3);
    for (qsizetype i = 0; i < log.count(); ++i)
        QCOMPARE(log.at(i), owned.at(size_t(i)).get());
}

void TestFrameLog::readerSeesOnlyCompleteFramesWhileWriterAppends()
{
    constexpr int appends = 10000;
    FrameLog log;
    std::vector<std::unique_ptr<Frame>> owned(appends);
    std::atomic_bool writerDone{false};
    std::thread writer([&] {
        for (int i = 0; i < appends; ++i) {
            // The frame is filled before it is published.
            owned[size_t(i)] = std::make_unique<Frame>(double(i));
            // Raising the count is what shows the frame to the reader, so nothing in the frame may
            // change after this call.
            log.append(owned[size_t(i)].get());
        }
        writerDone = true;
    });
    // The reader checks every frame below each count it takes, and that the
    // count never goes back.
    qsizetype lastCount = 0;
    // Mistakes are counted, not compared on the spot: a failing QCOMPARE returns at once, and
    // destroying a thread that was not joined ends the program.
    int wrongFrames = 0;
    int countsTaken = 0;
    // The second condition reads what was appended between the last count and the flag. The flag
    // is set after the last append, so once it is seen the count is final.
    while (!writerDone || lastCount < log.count()) {
        const qsizetype count = log.count();
        if (count < lastCount)
            ++wrongFrames;
        for (qsizetype i = lastCount; i < count; ++i) {
            const Frame *frame = log.at(i);
            if (!frame || frame->getTime() != double(i))
                ++wrongFrames;
        }
        lastCount = count;
        ++countsTaken;
    }
    writer.join();
    QCOMPARE(wrongFrames, 0);
    QCOMPARE(lastCount, appends);
    // A single pass would mean that everything was read in one go, with nothing shown about
    // reading during appends.
    QVERIFY(countsTaken > 1);
}

void TestFrameLog::refusesFramesBeyondItsCapacity()
{
    // The argument is a number of blocks, not of frames.
    FrameLog log(2);
    QCOMPARE(log.capacity(), 2 * FrameLog::blockSize);
    // One frame serves for all entries, as the log stores pointers and accepts the same one
    // repeatedly.
    Frame frame(0);
    for (qsizetype i = 0; i < log.capacity(); ++i) {
        if (!log.append(&frame))
            QFAIL("refused below its capacity");
    }
    QVERIFY(!log.append(&frame));
    // The refused append must leave the count as it was.
    QCOMPARE(log.count(), log.capacity());
}

ORVELLE_TEST_CLASS(TestFrameLog)

#include "test_framelog.moc"
