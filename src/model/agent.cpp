#include "agent.h"

#include "emotion.h"
#include "modelarena.h"

#include <QArrayDataPointer>

Agent::Agent(int number, const QPointF &position, const QString &id)
    : number(number), position(position), id(id)
{
}

Agent::~Agent()
{
    for (qsizetype i = 0; i < emotions.size(); ++i) {
        if (i < placedEmotions)
            emotions.at(i)->~Emotion();
        else
            delete emotions.at(i);
    }
}

Agent *Agent::create(ModelArena &arena, int number, const QPointF &position, const QString &id,
                     QList<Emotion> &emotions, const QStringList &goals, const QStringList &beliefs)
{
    Agent *agent = arena.create<Agent>(number, position, id);
    agent->placed = true;
    agent->goals = goals;
    agent->beliefs = beliefs;
    const qsizetype count = emotions.size();
    if (count == 0)
        return agent;
    auto *block = arena.allocateArray<Emotion>(size_t(count));
    auto **pointers = arena.allocateArray<Emotion *>(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        pointers[i] = new (block + i) Emotion(std::move(emotions[i]));
    // The list only looks at the arena's array of pointers, like a string
    // made with fromRawData: it allocates nothing, and a change to it takes
    // a copy of its own.
    agent->emotions = QList<Emotion *>(QArrayDataPointer<Emotion *>::fromRawData(pointers, count));
    agent->placedEmotions = int(count);
    return agent;
}

void Agent::dispose(Agent *agent)
{
    if (agent && agent->placed)
        agent->~Agent();
    else
        delete agent;
}

void Agent::addEmotion(Emotion *emotion)
{
    emotions.append(emotion);
}

void Agent::addGoal(QString *goal)
{
    goals.append(std::move(*goal));
    delete goal;
}

void Agent::addBelief(QString *belief)
{
    beliefs.append(std::move(*belief));
    delete belief;
}

Emotion *Agent::getDominantEmotion() const
{
    Emotion *candidate = nullptr;
    for (Emotion *emotion : emotions) {
        if (!candidate || emotion->getIntensity() > candidate->getIntensity())
            candidate = emotion;
    }
    return candidate;
}
