#ifndef MODELARENA_H
#define MODELARENA_H

#include <cstddef>
#include <new>
#include <thread>
#include <utility>
#include <vector>

// Memory for the millions of small objects of a loaded recording, taken in
// large chunks and given back all at once when the arena goes. Placing an
// object costs no allocation of its own. Large chunks ask for huge pages,
// and each is made ready (its pages faulted in) on a helper thread while the
// one before it fills, so the reading thread does not wait for the system to
// clear fresh memory. The arena only frees memory: whoever places an object
// destroys it.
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

    // Gives back what was made ready and not used yet: the chunk waiting
    // for its turn and the untouched end of the current one. Placing more
    // afterwards still works.
    void trim();

    // What the placed objects take, alignment included.
    std::size_t bytesUsed() const { return used; }

private:
    struct Chunk
    {
        void *memory = nullptr;
        std::size_t size = 0;
        std::size_t alignment = 0;
    };

    void addChunk(std::size_t minimum);
    static Chunk allocateChunk(std::size_t size);
    static void freeChunk(const Chunk &chunk);
    void prepare(std::size_t size);
    void waitForPrepared();

    std::vector<Chunk> chunks;
    char *next = nullptr;
    char *end = nullptr;
    std::size_t used = 0;
    // The next chunk, made ready by the helper thread; only read once the
    // helper is joined.
    std::thread helper;
    Chunk prepared;
};

#endif
