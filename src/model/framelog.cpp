#include "framelog.h"

FrameLog::FrameLog(qsizetype blockTotal)
    : blockCount(blockTotal), blocks(std::make_unique<Frame **[]>(size_t(blockTotal)))
{
}

FrameLog::~FrameLog()
{
    for (qsizetype i = 0; i < blockCount && blocks[i]; ++i)
        delete[] blocks[i];
}

bool FrameLog::append(Frame *frame)
{
    // Only this thread changes the count, so it reads its own value.
    const qsizetype index = published.load(std::memory_order_relaxed);
    if (index >= capacity())
        return false;
    Frame **&block = blocks[index / blockSize];
    if (!block)
        block = new Frame *[blockSize];
    block[index % blockSize] = frame;
    // The frame and the block's place in the table are seen before the count.
    published.store(index + 1, std::memory_order_release);
    return true;
}
