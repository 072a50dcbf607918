/*
 * Applies a group expression to the agents of one frame or a whole recording, giving agent
 * numbers, a count, or the emotion names that no agent has. No state is kept between calls;
 * ofRecording calls ofFrame once per frame, so an index in its result is a frame index.
 */
#include "groupmembers.h"

#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "groupexpression.h"
#include "mappingrawdata.h"

QList<QList<int>> GroupMembers::ofRecording(const GroupExpression &expression,
                                            const MappingRawData &data)
{
    QList<QList<int>> members;
    members.reserve(data.getFrames().size());
    for (const Frame *frame : data.getFrames())
        members.append(ofFrame(expression, *frame));
    return members;
}

QList<int> GroupMembers::ofFrame(const GroupExpression &expression, const Frame &frame)
{
    QList<int> numbers;
    // matches would answer false for each agent anyway; returning here spares the walk.
    if (!expression.isValid())
        return numbers;
    for (const Agent *agent : frame.getAgents()) {
        if (expression.matches(*agent))
            numbers.append(agent->getNumber());
    }
    return numbers;
}

int GroupMembers::countInFrame(const GroupExpression &expression, const Frame &frame)
{
    if (!expression.isValid())
        return 0;
    int count = 0;
    for (const Agent *agent : frame.getAgents()) {
        if (expression.matches(*agent))
            ++count;
    }
    return count;
}

QStringList GroupMembers::missingEmotionNames(const GroupExpression &expression,
                                              const MappingRawData &data)
{
    // Starts from all the names and strikes out those met. The expression lists a name only once,
    // so one removeOne is enough.
    QStringList missing = expression.getEmotionNames();
    // Stops as soon as every name has been seen once.
    for (const Frame *frame : data.getFrames()) {
        for (const Agent *agent : frame->getAgents()) {
            if (missing.isEmpty())
                return missing;
            for (const Emotion *emotion : agent->getEmotions())
                missing.removeOne(emotion->getName());
        }
    }
    return missing;
}
