#ifndef GROUPMEMBERS_H
#define GROUPMEMBERS_H

#include <QList>
#include <QStringList>

class Frame;
class GroupExpression;
class MappingRawData;

// Who belongs to an expression group, frame by frame: the expression is
// evaluated anew for every agent of every frame, so members come and go.
class GroupMembers
{
public:
    // The numbers of the matching agents of each frame, in the recording's
    // frame order and each frame's agent order; empty lists for an invalid
    // expression.
    static QList<QList<int>> ofRecording(const GroupExpression &expression,
                                         const MappingRawData &data);
    static QList<int> ofFrame(const GroupExpression &expression, const Frame &frame);
    static int countInFrame(const GroupExpression &expression, const Frame &frame);

    // The emotion names the expression uses that no agent of the recording
    // has, in the expression's order: with one of them in a comparison or
    // in strongest =, the group may well match nothing.
    static QStringList missingEmotionNames(const GroupExpression &expression,
                                           const MappingRawData &data);
};

#endif
