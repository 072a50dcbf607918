/*
 * Assembles frames and agents from the reader's calls, one pending frame and one pending agent at
 * a time. An agent's values wait in members until the next agent, the end of the frame or the
 * hand-over commits them, because the agent is created in one go; it is always committed before
 * its frame. Finished frames go to the sink if one is set, otherwise to the model. Repeated texts
 * and lists are looked up in tables that point into the current model, so those tables must be
 * reset whenever the model changes.
 */
#include "mappingdatabuilder.h"

#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "mappingrawdata.h"
#include "numbertext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringView>
#include <algorithm>
#include <cmath>

MappingDataBuilder::MappingDataBuilder()
{
    timeUnits << QStringLiteral("seg");
}

MappingDataBuilder::~MappingDataBuilder()
{
    discard();
}

void MappingDataBuilder::discard()
{
    // Whatever was never committed is still ours; a model already handed
    // over belongs to the caller.
    if (framePending)
        delete currentFrame;
    if (!handedOver)
        delete mappingRawData;
    problems.clear();
    mappingRawData = nullptr;
    currentFrame = nullptr;
    // Must be cleared before forgetKept(), which would otherwise keep the pending agent's texts in
    // a model that is now null.
    agentPending = false;
    framePending = false;
    handedOver = false;
    lastFrameSize = 0;
    agentNumbers.clear();
    nextAgentNumber = 0;
    emotions.clear();
    goals.clear();
    beliefs.clear();
    forgetKept();
}

void MappingDataBuilder::setCoordinates(const QString &type, QPointF lowerLeft, QPointF upperRight)
{
    if (type != QLatin1String("2d_carthesian"))
        report(QLatin1String("Error: the coordinates type ") + type +
               QLatin1String(" is not supported. Try '2d_carthesian'"));
    if (mappingRawData && !handedOver) {
        // What is pending was placed in the model that goes, and goes with it.
        commitAgent();
        commitFrame();
        delete mappingRawData;
    }
    mappingRawData = new MappingRawData(lowerLeft, upperRight);
    handedOver = false;
    // Runs once the new model is in place, since keep() stores into it. If an agent is still
    // pending after releaseModel(), the released model must still exist here, because agentId
    // points to a text it keeps.
    forgetKept();
}

void MappingDataBuilder::setBackgroundImage(const QString &path)
{
    // The model keeps where the picture was found, so that it is drawn
    // whatever the working directory; messages name the path as written.
    QString found = path;
    if (!path.isEmpty() && !recordingFolder.isEmpty() && QDir::isRelativePath(path)) {
        const QString beside = QDir(recordingFolder).filePath(path);
        if (QFile::exists(beside))
            found = beside;
    }
    if (!path.isEmpty() && !QFile::exists(found))
        report(QLatin1String("Error: the background image file ") + path +
               QLatin1String(" wasn't found."));
    // Only a regular file is read: opening a named pipe waits for a writer,
    // a device may never end.
    else if (!path.isEmpty() && !QFileInfo(found).isFile())
        report(QLatin1String("Error: the background image file ") + path +
               QLatin1String(" is not a regular file."));
    else if (path.endsWith(QLatin1String(".jpg")) || path.endsWith(QLatin1String(".jpeg")))
        report(QLatin1String("Error: the background image format (jpeg) is not supported due to a "
                             "Qt bug."));
    // The path is set even when a check above reported it, and an empty path passes without a
    // problem. Before setCoordinates() there is no model and the path is dropped.
    if (mappingRawData)
        mappingRawData->setBackgroundImage(found);
}

void MappingDataBuilder::setAgentEllipseSize(double size)
{
    // Written so that a size that is not a number is refused too.
    if (!(size > 0))
        report(QLatin1String("Error: the agent ellipse size must be bigger than 0"));
    if (mappingRawData)
        mappingRawData->setAgentEllipseSize(size);
}

void MappingDataBuilder::setAgentColor(const QString &emotion, QColor color)
{
    if (mappingRawData)
        mappingRawData->setEmotionColor(emotion, color);
}

void MappingDataBuilder::beginFrameSet(const QString &units)
{
    if (!timeUnits.contains(units))
        report(QLatin1String("Error: the times units ") + units +
               QLatin1String(" is not supported. Try 'seg'"));
}

void MappingDataBuilder::beginFrame(double time)
{
    // Frames before the area are ignored. A pending frame therefore implies a model, and a pending
    // agent implies a pending frame, which is why the commit methods use these pointers unchecked.
    if (!mappingRawData)
        return;
    commitAgent();
    commitFrame();
    currentFrame = new Frame(time);
    // Sized by the last committed frame, as consecutive frames tend to list similar numbers of
    // agents; 0 for the first.
    currentFrame->reserveAgents(lastFrameSize);
    framePending = true;
}

void MappingDataBuilder::endFrame()
{
    // The agent goes first: it is added to currentFrame, which commitFrame() gives away and sets
    // to null.
    commitAgent();
    commitFrame();
}

void MappingDataBuilder::beginAgent(const QString &id, const QString &coordinates)
{
    if (!framePending)
        return;
    commitAgent();
    // The table's key is the id text shared by every frame of this agent.
    Known &known = slotFor(knownIds, id);
    // On a miss the id gets its number by order of first appearance: "a", "b", "a" give 0, 1, 0.
    // Whatever held the slot before is overwritten, which only costs it a lookup by characters
    // next time.
    if (!sameBuffer(known.given, id)) {
        auto found = agentNumbers.constFind(id);
        if (found == agentNumbers.constEnd())
            found = agentNumbers.insert(id, nextAgentNumber++);
        known = Known{id, keep(found.key()), found.value()};
    }
    agentNumber = known.agentNumber;
    agentId = known.stored;

    // Split at every single space, keeping empty pieces; a missing piece is 0.
    double x = 0;
    double y = 0;
    QStringView rest(coordinates);
    const qsizetype firstSpace = rest.indexOf(QLatin1Char(' '));
    if (firstSpace < 0) {
        x = NumberText::toDouble(rest);
    } else {
        x = NumberText::toDouble(rest.left(firstSpace));
        rest = rest.mid(firstSpace + 1);
        // "3 4 5" gives (3, 4) and the third piece is ignored. With two spaces, "3  4" takes the
        // empty piece between them as y, not the 4.
        const qsizetype secondSpace = rest.indexOf(QLatin1Char(' '));
        y = NumberText::toDouble(secondSpace < 0 ? rest : rest.left(secondSpace));
    }
    agentPosition = QPointF(x, y);
    agentPending = true;
}

void MappingDataBuilder::addEmotion(const QString &name, double intensity)
{
    if (!agentPending)
        return;
    // Written so that not-a-number is out of bounds too.
    if (!(intensity >= 0 && intensity <= 1)) {
        const double time = currentFrame->getTime();
        problems.append(
            ContentProblem{QLatin1String("Error in frame t=") + QString::number(time, 'g', 6) +
                               QLatin1String(" agent n=") + QString::number(agentNumber) +
                               QLatin1String(" (id '") + *agentId +
                               QLatin1String("'): intensity out of bounds. Must be [0,1]."),
                           time, *agentId});
    }
    emotions.push_back(Emotion::withSharedName(keep(name), intensity));
}

void MappingDataBuilder::addGoal(const QString &description)
{
    // The kept copy is appended, not the reader's text, so that keepLists() can compare lists by
    // their buffers.
    if (agentPending)
        goals.append(*keep(description));
}

void MappingDataBuilder::addBelief(const QString &description)
{
    if (agentPending)
        beliefs.append(*keep(description));
}

MappingRawData *MappingDataBuilder::getMappingRawData()
{
    commitAgent();
    commitFrame();
    if (mappingRawData) {
        // From here the builder no longer deletes the model, but still points to it: later frames
        // go into it until setCoordinates() or discard(). Trimming comes after the commits, which
        // still allocate in the arena.
        handedOver = true;
        mappingRawData->getArena().trim();
        mappingRawData->squeezeFrameArrays();
    }
    return mappingRawData;
}

MappingRawData *MappingDataBuilder::releaseModel()
{
    if (mappingRawData)
        handedOver = true;
    return mappingRawData;
}

void MappingDataBuilder::report(const QString &text)
{
    ContentProblem problem;
    problem.text = text;
    problems.append(problem);
}

void MappingDataBuilder::commitAgent()
{
    if (!agentPending)
        return;
    currentFrame->addAgent(Agent::create(mappingRawData->getArena(), agentNumber, agentPosition,
                                         agentId, emotions.data(), qsizetype(emotions.size()),
                                         keepLists()));
    emotions.clear();
    goals.clear();
    beliefs.clear();
    agentPending = false;
}

void MappingDataBuilder::commitFrame()
{
    if (!framePending)
        return;
    // Read before the frame is given away, as the sink may have freed it afterwards.
    lastFrameSize = currentFrame->getAgents().size();
    if (frameSink) {
        frameSink(currentFrame);
    } else {
        mappingRawData->appendFrameArrays(*currentFrame);
        mappingRawData->addFrame(currentFrame);
    }
    currentFrame = nullptr;
    framePending = false;
}

// Looks in three places, cheapest first: the slot for this buffer, the table by characters, and
// last a new copy in the model. Needs a model, so callers check for a pending agent or frame
// first.
const QString *MappingDataBuilder::keep(const QString &text)
{
    Known &known = slotFor(knownTexts, text);
    if (sameBuffer(known.given, text))
        return known.stored;
    auto found = texts.constFind(text);
    if (found == texts.constEnd()) {
        // Keyed by the kept copy, so the table holds no buffer of the reader's.
        const QString *kept = mappingRawData->getSharedTexts().keep(text);
        found = texts.insert(*kept, kept);
    }
    known = Known{text, found.value(), -1};
    return found.value();
}

const Agent::Lists *MappingDataBuilder::keepLists()
{
    if (goals.isEmpty() && beliefs.isEmpty())
        return nullptr;
    // Agent 5 arriving first grows the table to 6 entries, with null for agents 0 to 4. The
    // reference taken next stays valid because nothing resizes the table after it.
    if (lastLists.size() <= std::size_t(agentNumber))
        lastLists.resize(std::size_t(agentNumber) + 1, nullptr);
    const Agent::Lists *&last = lastLists[std::size_t(agentNumber)];
    // The texts are kept ones, so equal lists hold the very same buffers and
    // compare without reading their characters.
    if (last && last->goals == goals && last->beliefs == beliefs)
        return last;
    const std::pair<QStringList, QStringList> key(goals, beliefs);
    // Reached when the agent's lists changed or are its first; another agent with an equal pair
    // then shares the same kept lists.
    auto found = lists.constFind(key);
    if (found == lists.constEnd())
        found = lists.insert(key, mappingRawData->getSharedTexts().keep(goals, beliefs));
    last = found.value();
    return last;
}

// Agent numbers are not reset here, so an id keeps its number across a change of model. Goals and
// beliefs need no renewal, being strings held by value rather than pointers.
void MappingDataBuilder::forgetKept()
{
    texts.clear();
    knownTexts.fill(Known());
    knownIds.fill(Known());
    lists.clear();
    lastLists.clear();
    if (!agentPending)
        return;
    agentId = keep(*agentId);
    for (Emotion &emotion : emotions)
        emotion = Emotion::withSharedName(keep(emotion.getName()), emotion.getIntensity());
}

MappingDataBuilder::Known &MappingDataBuilder::slotFor(std::array<Known, knownSize> &known,
                                                       const QString &text)
{
    return known[slotOf(text)];
}

int MappingDataBuilder::slotOf(const QString &text)
{
    // Drops the low four bits, so buffers 16 bytes apart get neighbouring slots: 0x1000 gives 0
    // and 0x1010 gives 1. Addresses 4096 apart collide, as 0x2000 gives 0 again.
    return int((quintptr(text.constData()) >> 4) % knownSize);
}

// Strings can share one block yet start elsewhere in it or differ in length, hence the extra
// checks. A false answer only costs a lookup by characters.
bool MappingDataBuilder::sameBuffer(const QString &a, const QString &b)
{
    // A shared buffer cannot change while both hold it.
    return a.isSharedWith(b) && a.constData() == b.constData() && a.size() == b.size();
}
