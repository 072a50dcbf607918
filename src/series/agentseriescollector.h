#ifndef AGENTSERIESCOLLECTOR_H
#define AGENTSERIESCOLLECTOR_H

#include "emotionpalette.h"
#include "plotseries.h"
#include "seriescollector.h"
#include "seriesoperations.h"

#include <QHash>
#include <QList>
#include <QString>

class Frame;

// One agent's series of one kind, gathered frame by frame in as many goes
// as the recording grows: each go gives only the points of its frames, and
// a series that stops in the first new frame breaks there as if it had been
// gathered in one go.
class AgentSeriesCollector
{
public:
    // Goals and beliefs: the first description met takes level firstLevel.
    AgentSeriesCollector(SeriesOperations::Kind kind, int number, const QString &agentId,
                         const EmotionPalette &palette, int firstLevel = 0);

    // The points of frames from the last one gathered up to end, per series
    // named for the agent; levels, when given, gets each returned series'
    // level (goals and beliefs).
    QList<PlotSeries> collect(const QList<Frame *> &frames, qsizetype end,
                              QList<PlotLevel> *levels = nullptr);
    // Emotions met from now on take their colours from palette.
    void setPalette(const EmotionPalette &colours) { palette = colours; }
    // Descriptions met from now on take levels from this one on.
    void setNextLevel(int level);
    qsizetype frameCount() const { return gathered; }

private:
    SeriesOperations::Kind kind;
    int number;
    QString agentId;
    EmotionPalette palette;
    SeriesCollector collector;
    QHash<QString, double> levelOf;
    int nextLevel;
    qsizetype gathered = 0;
};

#endif
