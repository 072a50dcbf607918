#ifndef SERIESOPERATIONS_H
#define SERIESOPERATIONS_H

#include "emotionpalette.h"
#include "plotseries.h"

#include <QList>
#include <QString>

#include <atomic>

class Agent;
class Frame;
class FrameAggregates;
class MappingRawData;
class SeriesCollector;

// The y level a goal or belief description is drawn on, with its text for
// the axis.
struct PlotLevel
{
    double value;
    QString label;
};

// Builds the series of the four plots from a loaded recording, without any
// widget: an agent's emotions, goals or beliefs, and the average intensity of
// every emotion over all agents.
//
// Every frame in which an entry is present gives one point at the frame's own
// time, in the order of the frames (a frame out of time order is simply a
// point at its time; an entry listed twice gives two points). Where an entry
// stops being present (the agent lacks it, or is missing from the frame), the
// series gets a point with a NaN value at the time of that frame: a break, so
// that no line is drawn across a stretch without data.
//
// Series are named and ordered by first appearance. Emotions (and averages)
// take the recording's emotion colours, as the map shows them; goals and
// beliefs get an invalid colour, for the plot to choose.
class SeriesOperations
{
public:
    enum class Kind
    {
        Emotions,
        Goals,
        Beliefs
    };

    explicit SeriesOperations(const MappingRawData *data);
    // Colours from a table shared by several runs instead of the recording's own.
    SeriesOperations(const MappingRawData *data, const EmotionPalette &palette);

    // The number of the agent with that id; -1 when no frame lists it.
    int agentNumber(const QString &id) const;

    // The id of the agent with that number; empty when no frame lists it.
    QString agentId(int number) const;
    // The agent's series of one kind. Emotions carry their intensity; goals
    // and beliefs carry their level: the first description met takes level
    // firstLevel, the next one the following level, and so on. When levels is
    // given, each description's level and text are appended to it in the
    // order of the returned series.
    QList<PlotSeries> agentSeries(Kind kind, int number, int firstLevel = 0,
                                  QList<PlotLevel> *levels = nullptr) const;
    // One series per emotion name: in each frame, the mean intensity of that
    // emotion over the agents that have it, intensities that are not a
    // number left out. Safe on any thread; gives up,
    // with no series, once cancelled is set.
    QList<PlotSeries> averageEmotions(const std::atomic<bool> *cancelled = nullptr) const;
    // The means of SUMS, counted over frames FIRST, FIRST + 1, … of FRAMES,
    // added to COLLECTOR; false, with part of them added, once cancelled.
    static bool collectAverages(const FrameAggregates &sums, const QList<Frame *> &frames,
                                qsizetype first, SeriesCollector &collector,
                                const std::atomic<bool> *cancelled = nullptr);

    // Level number index: 0.10, 0.15, ... 0.95, then 1.0 for every later one.
    static double level(int index);
    static QString legendName(const QString &name, const QString &agentId);
    static QString agentTitle(Kind kind, const QString &agentId);
    static QString averageTitle();

private:
    const MappingRawData *data;
    EmotionPalette palette;
};

#endif
