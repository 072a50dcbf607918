#ifndef MODELARENA_H
#define MODELARENA_H

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

// Memory for the millions of small objects of a loaded recording, taken in
// large chunks and given back all at once when the arena goes. Placing an
// object costs no allocation of its own, and the large chunks ask the system
// for huge pages, which cuts the cost of first touching the model's memory.
// The arena only frees memory: whoever places an object destroys it.
class ModelArena
{
public:
    ModelArena() = default;
    ~ModelArena();
    ModelArena(const ModelArena &) = delete;
    ModelArena &operator=(const ModelArena &) = delete;

    void *allocate(std::size_t size, std::size_t alignment);

    template <typename T, typename... Arguments> T *create(Arguments &&...arguments)
    {
        return new (allocate(sizeof(T), alignof(T))) T(std::forward<Arguments>(arguments)...);
    }

    // Room for count objects of type T, not yet constructed.
    template <typename T> T *allocateArray(std::size_t count)
    {
        return static_cast<T *>(allocate(sizeof(T) * count, alignof(T)));
    }

    // What the placed objects take, alignment included.
    std::size_t bytesUsed() const { return used; }

private:
    void addChunk(std::size_t minimum);

    struct Chunk
    {
        void *memory;
        std::size_t size;
        std::size_t alignment;
    };
    std::vector<Chunk> chunks;
    char *next = nullptr;
    char *end = nullptr;
    std::size_t used = 0;
};

#endif
