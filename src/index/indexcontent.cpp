/*
 * Gathers from a loaded model what its index keeps. The settings, arrays and aggregates are taken
 * over as the model gives them; then one walk over the frames and their agents collects the times,
 * the ids by agent number and, for each agent, the number of its goal and belief lists. That walk
 * adds one entry to rowLists per agent, and decoding an index refuses it unless there are as many
 * entries as rows in the arrays.
 */
#include "indexcontent.h"

#include "emotionpalette.h"
#include "frame.h"
#include "mappingrawdata.h"

#include <utility>

IndexContent IndexContent::of(const MappingRawData &model, const QString &recording,
                              const FileIdentity &identity, const std::vector<qint64> &offsets,
                              const QList<ContentProblem> &problems)
{
    IndexContent content;
    content.recording = recording;
    content.identity = identity;
    content.lowerLeft = model.getLowerLeft();
    content.upperRight = model.getUpperRight();
    content.backgroundImage = model.getBackgroundImage();
    content.agentEllipseSize = model.getAgentEllipseSize();
    content.colorTable = model.getEmotionColors();
    content.arrays = model.getFrameArrays();
    content.aggregates = model.getAggregates();
    const EmotionPalette palette = model.getEmotionPalette();
    for (const QString &name : content.aggregates.emotions())
        content.emotionColors << palette.color(name);
    content.offsets = offsets;
    content.problems = problems;

    // The model shares each list between the agents that hold it, so a list
    // is found by its address first and by its texts only when new.
    QHash<const Agent::Lists *, std::uint32_t> byAddress;
    QHash<std::pair<QStringList, QStringList>, std::uint32_t> byTexts;
    const QList<Frame *> &frames = model.getFrames();
    content.times.reserve(std::size_t(frames.size()));
    content.rowLists.reserve(content.arrays.rowCount());
    for (const Frame *frame : frames) {
        content.times.push_back(frame->getTime());
        for (const Agent *agent : frame->getAgents()) {
            const int number = agent->getNumber();
            // Numbers may come in any order: if 4 comes first, the table grows to five entries,
            // four of them null until their agents turn up. The first id stored under a number
            // stays.
            if (number >= content.ids.size())
                content.ids.resize(number + 1);
            if (number >= 0 && content.ids.at(number).isNull())
                content.ids[number] = agent->getId();
            const Agent::Lists *lists = agent->getLists();
            if (!lists || (lists->goals.isEmpty() && lists->beliefs.isEmpty())) {
                content.rowLists.push_back(0);
                continue;
            }
            auto found = byAddress.constFind(lists);
            if (found == byAddress.constEnd()) {
                const std::pair<QStringList, QStringList> key(lists->goals, lists->beliefs);
                auto same = byTexts.constFind(key);
                if (same == byTexts.constEnd()) {
                    content.lists << *lists;
                    // The size is taken after the append, so the first list gets 1 and 0 stays
                    // free for none.
                    same = byTexts.insert(key, std::uint32_t(content.lists.size()));
                }
                found = byAddress.insert(lists, *same);
            }
            content.rowLists.push_back(*found);
        }
    }
    return content;
}
