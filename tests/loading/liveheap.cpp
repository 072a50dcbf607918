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

void *operator new(std::size_t size)
{
    void *block = std::malloc(size + header);
    if (!block)
        throw std::bad_alloc();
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

void operator delete(void *pointer, std::size_t) noexcept
{
    operator delete(pointer);
}
