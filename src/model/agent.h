#ifndef AGENT_H
#define AGENT_H

#include "emotion.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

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

    // Each takes ownership of what it is given.
    void addEmotion(Emotion *emotion);
    void addGoal(QString *goal);
    void addBelief(QString *belief);
    void addGoal(const QString &goal) { goals.append(goal); }
    void addBelief(const QString &belief) { beliefs.append(belief); }
    // For an agent that has none yet, all at once: the emotions are copied
    // into one block, the lists are shared with the caller.
    void setEmotions(const QList<Emotion> &values);
    void setGoals(const QStringList &list) { goals = list; }
    void setBeliefs(const QStringList &list) { beliefs = list; }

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
    QPointF position;
    QList<Emotion *> emotions;
    // Emotions given together (as the builder does) live in one block, the
    // first of the list; any added one by one after them are owned one by one.
    std::vector<Emotion> emotionBlock;
    QStringList goals;
    QStringList beliefs;
    QString id;
};

#endif
