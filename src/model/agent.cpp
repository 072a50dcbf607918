/*
 * Builds agents in two ways and frees just what each one owns. A placed agent lies in an arena and
 * borrows its id and lists, while one made with new owns its id. The add methods first move a
 * borrowed part into storage of the agent's own and set its ownership flag, so shared data stays
 * unchanged and the destructor knows what to free.
 */
#include "agent.h"

#include "emotion.h"
#include "modelarena.h"

#include <QtMath>

#include <new>

Agent::Agent(int number, const QPointF &position, const QString &id)
    : position(position), id(new QString(id)), number(number), emotionCount(0), placed(0),
      ownsId(1), ownsLists(0), ownsEmotions(0)
{
}

Agent::Agent(Placed, int number, const QPointF &position, const QString *id, const Lists *lists)
    : position(position), id(id), lists(lists), number(number), emotionCount(0), placed(1),
      ownsId(0), ownsLists(0), ownsEmotions(0)
{
}

Agent::~Agent()
{
    // Emotions are destroyed wherever they lie, since they may own their names; only the memory
    // under them can belong to the arena.
    for (unsigned i = 0; i < emotionCount; ++i)
        emotions[i].~Emotion();
    if (ownsEmotions)
        ::operator delete(emotions);
    if (ownsId)
        delete id;
    if (ownsLists)
        delete lists;
}

Agent *Agent::create(ModelArena &arena, int number, const QPointF &position, const QString *id,
                     const Emotion *emotions, qsizetype count, const Lists *lists)
{
    // The first emotion starts at agent + 1, which is aligned for it only if the agent's size is a
    // multiple of that alignment.
    static_assert(sizeof(Agent) % alignof(Emotion) == 0, "emotions follow the agent");
    void *memory =
        arena.allocate(sizeof(Agent) + sizeof(Emotion) * std::size_t(count), alignof(Agent));
    Agent *agent = new (memory) Agent(Placed(), number, position, id, lists);
    auto *block = reinterpret_cast<Emotion *>(agent + 1);
    for (qsizetype i = 0; i < count; ++i)
        new (block + i) Emotion(emotions[i]);
    agent->emotions = block;
    agent->emotionCount = unsigned(count);
    return agent;
}

void Agent::dispose(Agent *agent)
{
    // Deleting a placed agent would hand arena memory to the heap, so only its destructor runs.
    if (agent && agent->placed)
        agent->~Agent();
    else
        delete agent;
}

void Agent::addEmotion(Emotion *emotion)
{
    // Own storage is full exactly when the count is zero or a power of two. Three placed emotions
    // move to room for four; the fifth addition finds a count of 4 and grows to 8.
    const quint32 count = emotionCount;
    // Storage of its own doubles as it fills; emotions placed in the arena
    // are moved out on the first addition.
    if (!ownsEmotions || (count & (count - 1)) == 0) {
        const quint32 capacity = qNextPowerOfTwo(count);
        auto *grown = static_cast<Emotion *>(::operator new(sizeof(Emotion) * capacity));
        for (quint32 i = 0; i < count; ++i) {
            new (grown + i) Emotion(std::move(emotions[i]));
            emotions[i].~Emotion();
        }
        if (ownsEmotions)
            ::operator delete(emotions);
        emotions = grown;
        ownsEmotions = 1;
    }
    new (emotions + count) Emotion(std::move(*emotion));
    delete emotion;
    emotionCount = count + 1;
}

void Agent::addGoal(QString *goal)
{
    ownLists().goals.append(std::move(*goal));
    delete goal;
}

void Agent::addBelief(QString *belief)
{
    ownLists().beliefs.append(std::move(*belief));
    delete belief;
}

void Agent::addGoal(const QString &goal)
{
    ownLists().goals.append(goal);
}

void Agent::addBelief(const QString &belief)
{
    ownLists().beliefs.append(belief);
}

Emotion *Agent::getDominantEmotion() const
{
    Emotion *candidate = nullptr;
    for (unsigned i = 0; i < emotionCount; ++i) {
        // The strict comparison keeps the earlier of equals: intensities 0.4, 0.9, 0.9 give the
        // second emotion.
        if (!candidate || emotions[i].getIntensity() > candidate->getIntensity())
            candidate = emotions + i;
    }
    return candidate;
}

const QStringList &Agent::noTexts()
{
    static const QStringList none;
    return none;
}

Agent::Lists &Agent::ownLists()
{
    // The first change copies shared lists, so other agents pointing at them keep their texts;
    // later changes reuse the copy.
    if (!ownsLists) {
        lists = lists ? new Lists(*lists) : new Lists;
        ownsLists = 1;
    }
    // Made by the agent itself, so not a shared one.
    return *const_cast<Lists *>(lists);
}
