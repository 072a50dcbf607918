#ifndef AGENT_H
#define AGENT_H

#include "emotion.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class ModelArena;

// One agent at one frame. The same simulated agent has one Agent per frame
// that lists it; those objects share number and id. A recording holds
// millions of these, so an agent is a plain object and not a QObject: the
// object's private part alone would cost a fifth of the model.
class Agent
{
public:
    Agent(int number, const QPointF &position, const QString &id);
    ~Agent();
    Agent(const Agent &) = delete;
    Agent &operator=(const Agent &) = delete;

    // An agent placed in the arena with its emotions, moved from the given
    // list, beside it; the lists of goals and beliefs are shared with the
    // caller. Give it to a frame, which destroys it; the arena frees it.
    static Agent *create(ModelArena &arena, int number, const QPointF &position, const QString &id,
                         QList<Emotion> &emotions, const QStringList &goals,
                         const QStringList &beliefs);
    // Deletes an agent made with new, destroys one placed in an arena.
    static void dispose(Agent *agent);

    // Each takes ownership of what it is given.
    void addEmotion(Emotion *emotion);
    void addGoal(QString *goal);
    void addBelief(QString *belief);
    void addGoal(const QString &goal) { goals.append(goal); }
    void addBelief(const QString &belief) { beliefs.append(belief); }

    int getNumber() const { return number; }
    QPointF getPosition() const { return position; }
    QString getId() const { return id; }
    const QList<Emotion *> &getEmotions() const { return emotions; }
    const QStringList &getGoals() const { return goals; }
    const QStringList &getBeliefs() const { return beliefs; }

    // Highest intensity; the earliest wins a tie. Null without emotions.
    Emotion *getDominantEmotion() const;

private:
    int number;
    // The first placedEmotions of the list live in the agent's arena, and
    // the agent only destroys them; any added one by one are owned.
    int placedEmotions = 0;
    bool placed = false;
    QPointF position;
    QList<Emotion *> emotions;
    QStringList goals;
    QStringList beliefs;
    QString id;
};

#endif
