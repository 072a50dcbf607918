// Everything a load gave, as text, so that two loads compare at once: shared
// by the targets that load the same bytes two ways.
#ifndef LOADDESCRIPTION_H
#define LOADDESCRIPTION_H

#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "xmlhandler.h"

#include <QStringList>

namespace loaddescription {

// Seventeen significant digits tell any two different doubles apart: 0.1 prints as
// 0.10000000000000001, so a difference in the last bit shows. Two NaNs print the same text and so
// compare equal, which == would deny.
inline QString number(double value)
{
    return QString::number(value, 'g', 17);
}

// The first three lines have fixed places: complete as 1 or 0, the problem's text, the content
// errors. The target that feeds pieces reads and removes lines by these positions, so anything new
// belongs after them.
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
    // Held in a local so that both iterators come from one container, even if the getter returns
    // by value.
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
            // The count ahead of each list says where it ends, so a goal that happens to read
            // "beliefs 0" is still told from the line that opens the beliefs.
            lines << QLatin1String("goals ") + QString::number(agent->getGoals().size())
                  << agent->getGoals()
                  << QLatin1String("beliefs ") + QString::number(agent->getBeliefs().size())
                  << agent->getBeliefs();
        }
    }
    return lines;
}

} // namespace loaddescription

#endif
