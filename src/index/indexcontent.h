#ifndef INDEXCONTENT_H
#define INDEXCONTENT_H

#include "agent.h"
#include "contentproblem.h"
#include "fileidentity.h"
#include "frameaggregates.h"
#include "framearrays.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class MappingRawData;

// What a recording's index holds: enough to show and play the recording
// without reading its XML again, and where in the file each frame lies for
// what it leaves out (every emotion of an agent, goals and beliefs read
// whole).
struct IndexContent
{
    // The recording's absolute path, and the state of the file it was read
    // from.
    QString recording;
    FileIdentity identity;

    QPointF lowerLeft;
    QPointF upperRight;
    QString backgroundImage;
    double agentEllipseSize = 10.0;
    // The file's colour table over the default colours, and the colour of
    // each of the aggregates' emotions, in their order.
    QHash<QString, QColor> colorTable;
    QList<QColor> emotionColors;

    // Per frame: its time and the byte offset of its start tag in the file.
    std::vector<double> times;
    std::vector<qint64> offsets;
    FrameArrays arrays;
    FrameAggregates aggregates;
    // The agents' ids by agent number.
    QStringList ids;
    // The goal and belief lists, each kept once, and per row of the arrays
    // the list it holds: 0 for none, n for lists[n - 1].
    QList<Agent::Lists> lists;
    std::vector<std::uint32_t> rowLists;
    QList<ContentProblem> problems;

    // The index of a loaded model: the recording's path, the state of the
    // file when it was read, and where its frames began in it.
    static IndexContent of(const MappingRawData &model, const QString &recording,
                           const FileIdentity &identity, const std::vector<qint64> &offsets,
                           const QList<ContentProblem> &problems);
};

#endif
