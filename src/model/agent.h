#ifndef AGENT_H
#define AGENT_H

#include "emotion.h"
#include "emotionrange.h"

#include <QPointF>
#include <QString>
#include <QStringList>

class ModelArena;

// One agent at one frame. The same simulated agent has one Agent per frame
// that lists it; those objects share number and id. A recording holds
// millions of these, so an agent is a plain object of a few pointers: a
// placed agent points at its id, its goals and beliefs, kept once by the
// model, and its emotions lie in the arena right behind it. An agent made
// with new owns everything it holds.
class Agent
{
public:
    // The goals and beliefs of an agent, shared by every agent with the
    // same ones.
    struct Lists
    {
        QStringList goals;
        QStringList beliefs;
    };

    Agent(int number, const QPointF &position, const QString &id);
    ~Agent();
    Agent(const Agent &) = delete;
    Agent &operator=(const Agent &) = delete;

    // An agent placed in the arena with copies of the emotions beside it. It
    // points at the id and the lists (null for none), which must outlive it.
    // Give it to a frame, which destroys it; the arena frees it.
    static Agent *create(ModelArena &arena, int number, const QPointF &position, const QString *id,
                         const Emotion *emotions, qsizetype count, const Lists *lists);
    // Deletes an agent made with new, destroys one placed in an arena.
    static void dispose(Agent *agent);

    // Each takes ownership of what it is given. An added emotion is moved
    // into the agent's own storage, so its pointer is not the one given, and
    // earlier emotions may move too.
    void addEmotion(Emotion *emotion);
    void addGoal(QString *goal);
    void addBelief(QString *belief);
    void addGoal(const QString &goal);
    void addBelief(const QString &belief);

    int getNumber() const { return number; }
    QPointF getPosition() const { return position; }
    QString getId() const { return *id; }
    EmotionRange getEmotions() const { return EmotionRange(emotions, qsizetype(emotionCount)); }
    const QStringList &getGoals() const { return lists ? lists->goals : noTexts(); }
    const QStringList &getBeliefs() const { return lists ? lists->beliefs : noTexts(); }
    // The shared goals and beliefs; null when the agent has none.
    const Lists *getLists() const { return lists; }

    // Highest intensity; the earliest wins a tie. Null without emotions.
    Emotion *getDominantEmotion() const;

private:
    struct Placed
    {
    };

    Agent(Placed, int number, const QPointF &position, const QString *id, const Lists *lists);
    static const QStringList &noTexts();
    // The lists as the agent's own, copied from shared ones first.
    Lists &ownLists();

    QPointF position;
    const QString *id;
    const Lists *lists = nullptr;
    Emotion *emotions = nullptr;
    int number;
    unsigned emotionCount : 28;
    // Made by create: the arena frees the object.
    unsigned placed : 1;
    // What the agent frees itself: the rest is the model's.
    unsigned ownsId : 1;
    unsigned ownsLists : 1;
    unsigned ownsEmotions : 1;
};

#endif
