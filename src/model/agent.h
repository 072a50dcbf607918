#ifndef AGENT_H
#define AGENT_H

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

class Emotion;

// One agent at one frame. The same simulated agent has one Agent per frame
// that lists it; those objects share number and id.
class Agent : public QObject
{
public:
    Agent(int number, const QPointF &position, const QString &id);
    ~Agent() override;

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
    QPointF position;
    QList<Emotion *> emotions;
    QStringList goals;
    QStringList beliefs;
    QString id;
};

#endif
