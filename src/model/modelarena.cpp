#include "modelarena.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;
// The first chunk is just above the size the C library maps by itself, so
// that every chunk is a mapping of its own and goes back to the system whole.
constexpr std::size_t firstChunk = std::size_t(256) << 10;
constexpr std::size_t largestChunk = std::size_t(32) << 20;

std::size_t roundUp(std::size_t value, std::size_t step)
{
    return (value + step - 1) / step * step;
}

} // namespace

ModelArena::~ModelArena()
{
    for (const Chunk &chunk : chunks)
        ::operator delete(chunk.memory, chunk.size, std::align_val_t(chunk.alignment));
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

void ModelArena::addChunk(std::size_t minimum)
{
    // Each chunk doubles the last, so a small recording takes little and a
    // large one few chunks.
    const std::size_t grown =
        chunks.empty() ? firstChunk : std::min(chunks.back().size * 2, largestChunk);
    std::size_t size = std::max(grown, roundUp(minimum, 4096));
    std::size_t alignment = alignof(std::max_align_t);
    if (size >= hugePage) {
        size = roundUp(size, hugePage);
        alignment = hugePage;
    }
    void *memory = ::operator new(size, std::align_val_t(alignment));
    chunks.push_back({memory, size, alignment});
#ifdef MADV_HUGEPAGE
    // Only a hint: where huge pages are off, the chunk uses normal pages.
    if (alignment == hugePage)
        madvise(memory, size, MADV_HUGEPAGE);
#endif
    next = static_cast<char *>(memory);
    end = next + size;
}
