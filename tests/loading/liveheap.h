#ifndef LIVEHEAP_H
#define LIVEHEAP_H

#include <cstddef>

// Bytes taken with operator new and not yet given back, over every thread of
// the process. The model is made of objects created with new, so a model
// that is not freed shows here however the allocator keeps its pages. Link
// liveheap.cpp into a test program to count.
namespace LiveHeap {
std::ptrdiff_t bytes();
}

#endif
