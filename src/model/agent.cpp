#include "agent.h"

#include "emotion.h"

Agent::Agent(int number, const QPointF &position, const QString &id)
    : number(number), position(position), id(id)
{
}

Agent::~Agent()
{
    for (qsizetype i = qsizetype(emotionBlock.size()); i < emotions.size(); ++i)
        delete emotions.at(i);
}

void Agent::setEmotions(const QList<Emotion> &values)
{
    emotionBlock.assign(values.cbegin(), values.cend());
    emotions.reserve(qsizetype(emotionBlock.size()));
    for (Emotion &emotion : emotionBlock)
        emotions.append(&emotion);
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
