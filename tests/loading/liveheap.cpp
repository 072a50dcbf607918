/*
 * Replaces the global new and delete operators so that each block carries its requested size in
 * front of the pointer handed out. Allocation adds that size to one shared counter and deletion
 * reads it back and subtracts it, which is the figure LiveHeap::bytes returns. Plain and
 * over-aligned blocks place their start at different distances from the pointer, so each family
 * must be freed by its own delete. Headers, padding and direct malloc calls are not counted.
 */
#include "liveheap.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomic because any thread may allocate. It is constant-initialized, so allocations made by other
// static constructors already find it ready.
std::atomic<std::ptrdiff_t> live{0};
// Keeps the block behind it aligned for any type.
constexpr std::size_t header = alignof(std::max_align_t);

} // namespace

std::ptrdiff_t LiveHeap::bytes()
{
    return live.load();
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    // The extra header also makes a request for 0 bytes yield a real, distinct block.
    void *block = std::malloc(size + header);
    if (!block)
        return nullptr;
    *static_cast<std::size_t *>(block) = size;
    live += std::ptrdiff_t(size);
    return static_cast<char *>(block) + header;
}

void operator delete(void *pointer) noexcept
{
    if (!pointer)
        return;
    void *block = static_cast<char *>(pointer) - header;
    live -= std::ptrdiff_t(*static_cast<std::size_t *>(block));
    std::free(block);
}

// Every form of new and delete goes through the two above, so that a block is
// always given back by the same pair that took it (the library's own
// nothrow and array forms would not know the header).
void *operator new(std::size_t size)
{
    if (void *pointer = operator new(size, std::nothrow))
        return pointer;
    // The throwing form must never return null, as callers do not check for it.
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    return operator new(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return operator new(size, std::nothrow);
}

void operator delete(void *pointer, std::size_t) noexcept
{
    // The size passed in is ignored; the header already holds the one that was counted.
    operator delete(pointer);
}

void operator delete(void *pointer, const std::nothrow_t &) noexcept
{
    operator delete(pointer);
}

void operator delete[](void *pointer) noexcept
{
    operator delete(pointer);
}

void operator delete[](void *pointer, std::size_t) noexcept
{
    operator delete(pointer);
}

void operator delete[](void *pointer, const std::nothrow_t &) noexcept
{
    operator delete(pointer);
}

// Over-aligned blocks keep their size one alignment before the pointer, so
// the block behind it stays aligned too.
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    // The prefix is a whole alignment step, never smaller than the header, so the pointer after it
    // is still aligned and there is room for the size.
    const std::size_t step = std::max(std::size_t(alignment), header);
    // One step for the prefix plus the size rounded up to whole steps, as aligned_alloc expects a
    // multiple of the alignment. For 100 bytes aligned to 64 this is 227 / 64 * 64 = 192: 64 in
    // front and 128 behind.
    const std::size_t total = (size + step + step - 1) / step * step;
    void *block = std::aligned_alloc(step, total);
    if (!block)
        return nullptr;
    char *pointer = static_cast<char *>(block) + step;
    *reinterpret_cast<std::size_t *>(pointer - header) = size;
    live += std::ptrdiff_t(size);
    return pointer;
}

void operator delete(void *pointer, std::align_val_t alignment) noexcept
{
    if (!pointer)
        return;
    // Must be computed exactly as in the matching new, or the start of the block passed to free
    // would be wrong.
    const std::size_t step = std::max(std::size_t(alignment), header);
    char *block = static_cast<char *>(pointer) - step;
    live -= std::ptrdiff_t(*reinterpret_cast<std::size_t *>(static_cast<char *>(pointer) - header));
    std::free(block);
}

void *operator new(std::size_t size, std::align_val_t alignment)
{
    if (void *pointer = operator new(size, alignment, std::nothrow))
        return pointer;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return operator new(size, alignment, std::nothrow);
}

void operator delete(void *pointer, std::size_t, std::align_val_t alignment) noexcept
{
    operator delete(pointer, alignment);
}

void operator delete(void *pointer, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    operator delete(pointer, alignment);
}

void operator delete[](void *pointer, std::align_val_t alignment) noexcept
{
    operator delete(pointer, alignment);
}

void operator delete[](void *pointer, std::size_t, std::align_val_t alignment) noexcept
{
    operator delete(pointer, alignment);
}

void operator delete[](void *pointer, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    operator delete(pointer, alignment);
}
