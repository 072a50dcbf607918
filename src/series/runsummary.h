#ifndef RUNSUMMARY_H
#define RUNSUMMARY_H

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class GroupExpression;
class MappingRawData;

// What a study keeps of one run: per emotion, the run's shares and averages
// at each of its frame times, and nothing of its agents. Made from a loaded
// model, or from the same numbers kept elsewhere; the model may go once it
// is made.
//
// The run's value at a time t is that of its last frame at or before t (of
// two frames at one time, the later in the file), and only while t lies
// within the run's first and last frame times. A value that is not a number
// does not count.
class RunSummary
{
public:
    enum class Measure
    {
        // The share of the agents whose strongest emotion is the emotion,
        // and "none" for those without any; a frame without agents does
        // not count.
        Shares,
        // The mean intensity of the emotion over the agents that have it;
        // a frame where none has it does not count.
        Average
    };

    // Per frame of the file, in file order.
    struct Frames
    {
        QVector<double> times;
        QStringList emotions;
        // shares[e][f], averages[e][f] for emotion e of emotions; none[f] the
        // share without any emotion. Not a number where the frame does not
        // count.
        QList<QVector<double>> shares;
        QVector<double> none;
        QList<QVector<double>> averages;
    };

    // An empty summary: no frames.
    RunSummary() = default;
    // Frames whose time is not finite are dropped.
    explicit RunSummary(const Frames &frames);
    // Over every agent of each frame, or over those the group picks in it
    // when group is given (a frame where it picks none does not count).
    // Safe on any thread while nothing changes the model.
    static RunSummary fromModel(const MappingRawData &data, const GroupExpression *group = nullptr);

    bool isEmpty() const { return times.isEmpty(); }
    // The distinct frame times, rising.
    const QVector<double> &getTimes() const { return times; }
    // In order of first appearance in the run.
    const QStringList &getEmotions() const { return emotions; }
    double firstTime() const;
    double lastTime() const;
    // The place in getTimes() of the run's frame at time t; -1 when t lies
    // outside the run's times.
    int placeAt(double t) const;
    // The measure of the emotion (for shares also "none") at that place;
    // not a number where it does not count. For shares an emotion the run
    // never holds is 0 wherever the frame counts.
    double value(Measure measure, const QString &emotion, int place) const;
    // The same by the emotion's index in getEmotions(); -1 is an emotion
    // the run does not hold, and for shares getEmotions().size() is "none".
    double value(Measure measure, qsizetype emotion, int place) const;

private:
    QVector<double> times;
    QStringList emotions;
    // By emotion, then place.
    QList<QVector<double>> shares;
    QVector<double> none;
    QList<QVector<double>> averages;
};

#endif
