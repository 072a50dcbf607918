// Everything a load gave, as text, so that two loads compare at once: shared
// by the targets that load the same bytes two ways.
#ifndef LOADDESCRIPTION_H
#define LOADDESCRIPTION_H

#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "loadresult.h"
#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "xmlhandler.h"

#include <QHash>
#include <QStringList>

namespace loaddescription {

inline QString number(double value)
{
    return QString::number(value, 'g', 17);
}

inline QStringList describe(bool complete, const XMLHandler &handler,
                            const MappingDataBuilder &builder, const MappingRawData *model)
{
    QStringList lines{QString::number(complete), handler.getProblem().text, builder.getErrors()};
    if (!model)
        return lines;
    lines << number(model->getLowerLeft().x()) + QLatin1Char(' ') +
                 number(model->getLowerLeft().y()) + QLatin1Char(' ') +
                 number(model->getUpperRight().x()) + QLatin1Char(' ') +
                 number(model->getUpperRight().y())
          << model->getBackgroundImage() << number(model->getAgentEllipseSize());
    const auto colors = model->getEmotionColors();
    for (auto color = colors.cbegin(); color != colors.cend(); ++color)
        lines << color.key() + QLatin1Char('=') + color.value().name();
    for (const Frame *frame : model->getFrames()) {
        lines << QLatin1String("frame ") + number(frame->getTime());
        for (const Agent *agent : frame->getAgents()) {
            lines << QString::number(agent->getNumber()) + QLatin1Char(' ') + agent->getId() +
                         QLatin1Char(' ') + number(agent->getPosition().x()) + QLatin1Char(' ') +
                         number(agent->getPosition().y());
            for (const Emotion *emotion : agent->getEmotions())
                lines << emotion->getName() + QLatin1Char('=') + number(emotion->getIntensity());
            lines << QLatin1String("goals ") + QString::number(agent->getGoals().size())
                  << agent->getGoals()
                  << QLatin1String("beliefs ") + QString::number(agent->getBeliefs().size())
                  << agent->getBeliefs();
        }
    }
    return lines;
}

// Which of the texts and lists met so far a pointer is, counted in the order
// first met: two models share their texts alike when these agree.
class Sharing
{
public:
    QString of(const void *pointer)
    {
        if (!pointer)
            return QStringLiteral("-");
        return QString::number(*seen.insert(pointer, seen.value(pointer, seen.size())));
    }

private:
    QHash<const void *, qsizetype> seen;
};

// A whole load's result as text, with what the views read besides the
// frames: the flat arrays, the counts, the palette's order and which agents
// share their id, emotion names and goal and belief lists.
inline QStringList describeResult(const LoadResult &result)
{
    QStringList lines{QString::number(result.cancelled),
                      result.problem
                          ? result.problem->text + QLatin1Char(' ') +
                                QString::number(result.problem->line) + QLatin1Char(' ') +
                                QString::number(result.problem->column)
                          : QStringLiteral("no problem")};
    for (const ContentProblem &problem : result.contentProblems)
        lines << problem.text + QLatin1Char(' ') + number(problem.time) + QLatin1Char(' ') +
                     problem.agent;
    QString offsets = QStringLiteral("offsets");
    for (const qint64 offset : result.frameOffsets)
        offsets += QLatin1Char(' ') + QString::number(offset);
    lines << offsets;
    const MappingRawData *model = result.model.get();
    if (!model)
        return lines;
    lines << number(model->getLowerLeft().x()) + QLatin1Char(' ') +
                 number(model->getUpperRight().y())
          << model->getBackgroundImage() << number(model->getAgentEllipseSize())
          << model->getEmotionPalette().names().join(QLatin1Char(','))
          << QString::number(model->getSharedTexts().textCount()) + QLatin1Char(' ') +
                 QString::number(model->getSharedTexts().listCount());
    Sharing texts;
    Sharing lists;
    for (const Frame *frame : model->getFrames()) {
        lines << QLatin1String("frame ") + number(frame->getTime());
        for (const Agent *agent : frame->getAgents()) {
            QString line = QString::number(agent->getNumber()) + QLatin1Char(' ') + agent->getId() +
                           QLatin1Char('#') + texts.of(agent->getId().constData()) +
                           QLatin1Char(' ') + number(agent->getPosition().x()) + QLatin1Char(' ') +
                           number(agent->getPosition().y()) + QLatin1String(" lists ") +
                           lists.of(agent->getLists());
            for (const Emotion *emotion : agent->getEmotions())
                line += QLatin1Char(' ') + emotion->getName() + QLatin1Char('#') +
                        texts.of(&emotion->getName()) + QLatin1Char('=') +
                        number(emotion->getIntensity());
            lines << line << agent->getGoals().join(QLatin1Char('|'))
                  << agent->getBeliefs().join(QLatin1Char('|'));
        }
    }
    const FrameArrays &arrays = model->getFrameArrays();
    const FrameArrays::Rows rows = arrays.allRows();
    lines << arrays.emotionNames().join(QLatin1Char(','));
    for (std::size_t row = 0; row < rows.count; ++row)
        lines << QStringLiteral("row %1 %2 %3 %4 %5")
                     .arg(rows.numbers[row])
                     .arg(number(rows.x[row]), number(rows.y[row]))
                     .arg(rows.emotion[row])
                     .arg(number(rows.intensity[row]));
    QString starts = QStringLiteral("starts");
    for (const std::size_t start : arrays.frameStarts())
        starts += QLatin1Char(' ') + QString::number(start);
    lines << starts;
    const FrameAggregates::Parts counts = model->getAggregates().parts();
    lines << counts.names.join(QLatin1Char(','));
    for (std::size_t frame = 0; frame < counts.agentCounts.size(); ++frame)
        lines << QStringLiteral("counts %1 %2")
                     .arg(counts.agentCounts[frame])
                     .arg(counts.noneCounts[frame]);
    for (const FrameAggregates::Cell &cell : counts.cells)
        lines << QStringLiteral("cell %1 %2 %3 %4 %5")
                     .arg(cell.emotion)
                     .arg(cell.strongest)
                     .arg(cell.holders)
                     .arg(cell.count)
                     .arg(number(cell.sum));
    return lines;
}

} // namespace loaddescription

#endif
