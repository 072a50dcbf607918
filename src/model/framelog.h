#ifndef FRAMELOG_H
#define FRAMELOG_H

#include <QtGlobal>

#include <atomic>
#include <memory>

class Frame;

// The frames of a recording that is still being read, as one thread appends
// them and others read them. Frames go into blocks of fixed size listed in a
// table that is made once and never grows, so a frame's place never moves and
// nothing is copied or locked when one is added. A reader first takes the
// published count, then reads any frame below it: each of those is complete.
// One thread appends; any number read. The log does not own the frames.
class FrameLog
{
public:
    static constexpr qsizetype blockSize = 4096;
    // Room for 67 million frames, in a table of 128 KB.
    static constexpr qsizetype defaultBlocks = 16384;

    explicit FrameLog(qsizetype blockTotal = defaultBlocks);
    ~FrameLog();
    FrameLog(const FrameLog &) = delete;
    FrameLog &operator=(const FrameLog &) = delete;

    // Publishes a complete frame; false, and nothing changes, when the log is
    // full. The appending thread only.
    bool append(Frame *frame);
    // The frames published so far; every one below it can be read.
    qsizetype count() const { return published.load(std::memory_order_acquire); }
    // A frame below a count taken before.
    Frame *at(qsizetype index) const { return blocks[index / blockSize][index % blockSize]; }
    // The most frames this log can hold.
    qsizetype capacity() const { return blockCount * blockSize; }

private:
    const qsizetype blockCount;
    std::unique_ptr<Frame **[]> blocks;
    std::atomic<qsizetype> published{0};
};

#endif
