#include "liveheap.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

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
