#ifndef RUNSUMMARY_H
#define RUNSUMMARY_H

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class GroupExpression;
class MappingRawData;

// What a study keeps of one run: per emotion, the run's value at each of its
// frame times, and nothing of its agents. Made from a loaded model, or from
// the same numbers kept elsewhere; the model may go once it is made.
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

    // An empty summary: no frames.
    RunSummary() = default;
    // FRAMETIMES in file order, and for each name of EMOTIONS one value per
    // frame in the same order. Frames whose time is not finite are dropped.
    // For shares the last name is "none".
    RunSummary(Measure measure, const QVector<double> &frameTimes, const QStringList &emotions,
               const QList<QVector<double>> &values);
    // The measure over every agent of each frame, or over those the group
    // picks in it when group is given (a frame where it picks none does not
    // count). Safe on any thread while nothing changes the model.
    static RunSummary fromModel(const MappingRawData &data, Measure measure,
                                const GroupExpression *group = nullptr);

    Measure getMeasure() const { return measure; }
    bool isEmpty() const { return times.isEmpty(); }
    // The distinct frame times, rising.
    const QVector<double> &getTimes() const { return times; }
    // In order of first appearance; for shares "none" last.
    const QStringList &getEmotions() const { return emotions; }
    double firstTime() const;
    double lastTime() const;
    // The place in getTimes() of the run's frame at time t; -1 when t lies
    // outside the run's times.
    int placeAt(double t) const;
    // The emotion's value at that place; not a number where it does not
    // count. For shares an emotion the run never holds is 0 wherever the
    // frame counts.
    double value(qsizetype emotion, int place) const;
    double value(const QString &emotion, int place) const;

private:
    Measure measure = Measure::Average;
    QVector<double> times;
    QStringList emotions;
    // values[emotion][place]
    QList<QVector<double>> values;
};

#endif
