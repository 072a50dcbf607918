#include "modelarena.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include <sys/mman.h>

namespace {

constexpr std::size_t pageSize = 4096;
constexpr std::size_t hugePage = std::size_t(2) << 20;
// The first chunk is just above the size the C library maps by itself, so
// that every chunk is a mapping of its own and goes back to the system whole.
constexpr std::size_t firstChunk = std::size_t(256) << 10;
// Bounds what is made ready ahead of need: at most one chunk waiting and
// the end of the current one.
constexpr std::size_t largestChunk = std::size_t(16) << 20;

std::size_t roundUp(std::size_t value, std::size_t step)
{
    return (value + step - 1) / step * step;
}

} // namespace

ModelArena::~ModelArena()
{
    waitForPrepared();
    if (prepared.memory)
        freeChunk(prepared);
    for (const Chunk &chunk : chunks)
        freeChunk(chunk);
}

void *ModelArena::allocate(std::size_t size, std::size_t alignment)
{
    auto address = reinterpret_cast<std::uintptr_t>(next);
    std::uintptr_t aligned = (address + alignment - 1) & ~std::uintptr_t(alignment - 1);
    if (!next || aligned + size > reinterpret_cast<std::uintptr_t>(end)) {
        addChunk(size + alignment);
        address = reinterpret_cast<std::uintptr_t>(next);
        aligned = (address + alignment - 1) & ~std::uintptr_t(alignment - 1);
    }
    next = reinterpret_cast<char *>(aligned + size);
    used += aligned + size - address;
    return reinterpret_cast<void *>(aligned);
}

void ModelArena::trim()
{
    waitForPrepared();
    if (prepared.memory) {
        freeChunk(prepared);
        prepared = Chunk();
    }
    if (!next)
        return;
    // Whole pages past the last object go back; they come again, cleared,
    // if more is placed. The pages at either end may hold other blocks of
    // the heap.
    const auto from = roundUp(reinterpret_cast<std::uintptr_t>(next), pageSize);
    const auto to = reinterpret_cast<std::uintptr_t>(end) / pageSize * pageSize;
    if (from < to)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
}

void ModelArena::addChunk(std::size_t minimum)
{
    chunks.reserve(chunks.size() + 1);
    // Each chunk doubles the last, so a small recording takes little and a
    // large one few chunks.
    const std::size_t grown =
        chunks.empty() ? firstChunk : std::min(chunks.back().size * 2, largestChunk);
    waitForPrepared();
    Chunk chunk;
    if (prepared.memory && prepared.size >= minimum) {
        chunk = prepared;
        prepared = Chunk();
    } else {
        chunk = allocateChunk(std::max(grown, minimum));
    }
    chunks.push_back(chunk);
    next = static_cast<char *>(chunk.memory);
    end = next + chunk.size;
    // From huge pages on, a recording is large: the next chunk is made
    // ready while this one fills.
    if (!prepared.memory && chunk.size >= hugePage)
        prepare(std::min(chunk.size * 2, largestChunk));
}

ModelArena::Chunk ModelArena::allocateChunk(std::size_t size)
{
    Chunk chunk;
    chunk.size = roundUp(size, pageSize);
    chunk.alignment = alignof(std::max_align_t);
    if (chunk.size >= hugePage) {
        chunk.size = roundUp(chunk.size, hugePage);
        chunk.alignment = hugePage;
    }
    chunk.memory = ::operator new(chunk.size, std::align_val_t(chunk.alignment));
#ifdef MADV_HUGEPAGE
    // Only a hint: where huge pages are off, the chunk uses normal pages.
    if (chunk.alignment == hugePage)
        madvise(chunk.memory, chunk.size, MADV_HUGEPAGE);
#endif
    return chunk;
}

void ModelArena::freeChunk(const Chunk &chunk)
{
    ::operator delete(chunk.memory, std::align_val_t(chunk.alignment));
}

void ModelArena::prepare(std::size_t size)
{
    // Without the memory or a thread for it, the chunk is taken when it is
    // needed, on the thread that places objects, where a failure is told.
    try {
        helper = std::thread([this, size] {
            try {
                Chunk chunk = allocateChunk(size);
                // Writing one byte per page has the system give it a cleared page.
                for (std::size_t offset = 0; offset < chunk.size; offset += pageSize)
                    static_cast<volatile char *>(chunk.memory)[offset] = 0;
                prepared = chunk;
            } catch (const std::bad_alloc &) {
            }
        });
    } catch (const std::system_error &) {
    }
}

void ModelArena::waitForPrepared()
{
    if (helper.joinable())
        helper.join();
}
