/*
 * Looks up agents in a recording and builds the series and titles for plots of one agent or of the
 * average over all. Single-agent series are left to an AgentSeriesCollector; averages feed
 * per-frame means into a SeriesCollector and are coloured afterwards by name.
 */
#include "seriesoperations.h"

#include "agent.h"
#include "agentseriescollector.h"
#include "emotion.h"
#include "frame.h"
#include "frameaggregates.h"
#include "mappingrawdata.h"
#include "seriescollector.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

// data must not be null, as its palette is read at once.
SeriesOperations::SeriesOperations(const MappingRawData *data)
    : data(data), palette(data->getEmotionPalette())
{
}

SeriesOperations::SeriesOperations(const MappingRawData *data, const EmotionPalette &palette)
    : data(data), palette(palette)
{
}

int SeriesOperations::agentNumber(const QString &id) const
{
    // Stops at the first frame that holds the id; an unknown id costs a search through all frames
    // and gives -1.
    for (const Frame *frame : data->getFrames()) {
        for (const Agent *agent : frame->getAgents()) {
            if (agent->getId() == id)
                return agent->getNumber();
        }
    }
    return -1;
}

QString SeriesOperations::agentId(int number) const
{
    for (const Frame *frame : data->getFrames()) {
        if (const Agent *agent = frame->agentNumbered(number))
            return agent->getId();
    }
    // A null string tells the caller that no frame holds the number.
    return QString();
}

QList<PlotSeries> SeriesOperations::agentSeries(Kind kind, int number, int firstLevel,
                                                QList<PlotLevel> *levels) const
{
    AgentSeriesCollector collector(kind, number, agentId(number), palette, firstLevel);
    return collector.collect(data->getFrames(), data->getFrames().size(), levels);
}

QList<PlotSeries> SeriesOperations::averageEmotions(const std::atomic<bool> *cancelled) const
{
    // The recording's counts per frame, made while it loaded.
    SeriesCollector collector;
    // A cancelled run returns nothing rather than averages that stop midway.
    if (!collectAverages(data->getAggregates(), data->getFrames(), 0, collector, cancelled))
        return {};
    for (PlotSeries &series : collector.series)
        series.color = palette.color(series.name);
    return collector.series;
}

bool SeriesOperations::collectAverages(const FrameAggregates &sums, const QList<Frame *> &frames,
                                       qsizetype first, SeriesCollector &collector,
                                       const std::atomic<bool> *cancelled)
{
    for (qsizetype f = 0; f < sums.frameCount(); ++f) {
        // Checked between frames, so a cancel never leaves a frame begun without its endFrame.
        // Points of the frames already done stay in the collector.
        if (cancelled && *cancelled)
            return false;
        // sums may start later than frames does: its frame f is frame first + f of the recording.
        collector.beginFrame(frames.at(first + f)->getTime());
        for (qsizetype e = 0; e < sums.emotions().size(); ++e) {
            // An emotion without holders is left out rather than added as 0, so that endFrame can
            // break its series.
            if (sums.holders(f, e) > 0)
                collector.add(sums.emotions().at(e), sums.mean(f, e));
        }
        collector.endFrame();
    }
    return true;
}

// Index 0 gives 2 / 20 = 0.1 and index 17 gives 19 / 20 = 0.95; from 18 on it is 1.
double SeriesOperations::level(int index)
{
    // 0.05 itself is never handed out, and past 0.95 every level is the top.
    // Twentieths by one division, so each level is the double nearest its
    // decimal and is saved as 0.15, not 0.15000000000000002.
    return index < 18 ? (index + 2) / 20.0 : 1.0;
}

QString SeriesOperations::legendName(const QString &name, const QString &agentId)
{
    return name + ", n='" + agentId + "'";
}

QString SeriesOperations::agentTitle(Kind kind, const QString &agentId)
{
    switch (kind) {
    case Kind::Goals:
        // The id and the closing quote are added after translation, so a translated text has to
        // end in the opening quote too.
        return QCoreApplication::translate("OrvelleMainWindow", "Goals of the agent '") + agentId +
               "'";
    case Kind::Beliefs:
        return QCoreApplication::translate("OrvelleMainWindow", "Beliefs of the agent '") +
               agentId + "'";
    case Kind::Emotions:
        // Leaves the switch for the return below, which ensures that each path returns a title.
        break;
    }
    return QCoreApplication::translate("OrvelleMainWindow", "Emotions of the agent '") + agentId +
           "'";
}

QString SeriesOperations::averageTitle()
{
    return QCoreApplication::translate("OrvelleMainWindow", "Average Emotional Intensity");
}
