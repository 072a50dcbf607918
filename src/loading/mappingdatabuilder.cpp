#include "mappingdatabuilder.h"

#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "mappingrawdata.h"
#include "numbertext.h"

#include <QDir>
#include <QFile>
#include <QStringView>
#include <cmath>

MappingDataBuilder::MappingDataBuilder() : errors(QLatin1String(""))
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
    if (agentPending)
        delete currentAgent;
    if (framePending)
        delete currentFrame;
    if (!handedOver)
        delete mappingRawData;
    errors = QLatin1String("");
    mappingRawData = nullptr;
    currentFrame = nullptr;
    currentAgent = nullptr;
    agentPending = false;
    framePending = false;
    handedOver = false;
    agentNumbers.clear();
    nextAgentNumber = 0;
    texts.clear();
    emotions.clear();
    goals.clear();
    beliefs.clear();
    lists.clear();
}

void MappingDataBuilder::setCoordinates(QString type, QPointF lowerLeft, QPointF upperRight)
{
    if (type != QLatin1String("2d_carthesian"))
        errors += QLatin1String("Error: the coordinates type ") + type +
                  QLatin1String(" is not supported. Try '2d_carthesian'\n");
    if (mappingRawData && !handedOver)
        delete mappingRawData;
    mappingRawData = new MappingRawData(lowerLeft, upperRight);
    handedOver = false;
}

void MappingDataBuilder::setBackgroundImage(QString path)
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
        errors += QLatin1String("Error: the background image file ") + path +
                  QLatin1String(" wasn't found.\n");
    else if (path.endsWith(QLatin1String(".jpg")) || path.endsWith(QLatin1String(".jpeg")))
        errors += QLatin1String("Error: the background image format (jpeg) is not supported due "
                                "to a Qt bug.\n");
    if (mappingRawData)
        mappingRawData->setBackgroundImage(found);
}

void MappingDataBuilder::setAgentEllipseSize(double size)
{
    // Written so that a size that is not a number is refused too.
    if (!(size > 0))
        errors += QLatin1String("Error: the agent ellipse size must be bigger than 0\n");
    if (mappingRawData)
        mappingRawData->setAgentEllipseSize(size);
}

void MappingDataBuilder::setAgentColor(QString emotion, QColor color)
{
    if (mappingRawData)
        mappingRawData->setEmotionColor(emotion, color);
}

void MappingDataBuilder::beginFrameSet(QString units)
{
    if (!timeUnits.contains(units))
        errors += QLatin1String("Error: the times units ") + units +
                  QLatin1String(" is not supported. Try 'seg'\n");
}

void MappingDataBuilder::beginFrame(double time)
{
    if (!mappingRawData)
        return;
    commitAgent();
    commitFrame();
    currentFrame = new Frame(time);
    framePending = true;
}

void MappingDataBuilder::beginAgent(QString id, QString coordinates)
{
    if (!framePending)
        return;
    // The table's key is the id text shared by every frame of this agent.
    auto found = agentNumbers.constFind(id);
    if (found == agentNumbers.constEnd())
        found = agentNumbers.insert(id, nextAgentNumber++);
    const int number = found.value();
    const QString sharedId = found.key();
    commitAgent();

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
        const qsizetype secondSpace = rest.indexOf(QLatin1Char(' '));
        y = NumberText::toDouble(secondSpace < 0 ? rest : rest.left(secondSpace));
    }
    currentAgent = new Agent(number, QPointF(x, y), sharedId);
    agentPending = true;
}

void MappingDataBuilder::addEmotion(QString name, double intensity)
{
    if (!agentPending)
        return;
    // Written so that not-a-number is out of bounds too.
    if (!(intensity >= 0 && intensity <= 1))
        errors += QLatin1String("Error in frame t=") +
                  QString::number(currentFrame->getTime(), 'g', 6) + QLatin1String(" agent n=") +
                  QString::number(currentAgent->getNumber()) +
                  QLatin1String(": intensity out of bounds. Must be [0,1].\n");
    emotions.append(Emotion(shared(name), intensity));
}

void MappingDataBuilder::addGoal(QString description)
{
    if (agentPending)
        goals.append(shared(description));
}

void MappingDataBuilder::addBelief(QString description)
{
    if (agentPending)
        beliefs.append(shared(description));
}

MappingRawData *MappingDataBuilder::getMappingRawData()
{
    commitAgent();
    commitFrame();
    if (mappingRawData)
        handedOver = true;
    return mappingRawData;
}

void MappingDataBuilder::commitAgent()
{
    if (!agentPending)
        return;
    currentAgent->setEmotions(emotions);
    currentAgent->setGoals(shared(goals));
    currentAgent->setBeliefs(shared(beliefs));
    emotions.clear();
    goals.clear();
    beliefs.clear();
    currentFrame->addAgent(currentAgent);
    currentAgent = nullptr;
    agentPending = false;
}

void MappingDataBuilder::commitFrame()
{
    if (!framePending)
        return;
    mappingRawData->addFrame(currentFrame);
    currentFrame = nullptr;
    framePending = false;
}

QString MappingDataBuilder::shared(const QString &text)
{
    auto found = texts.constFind(text);
    if (found != texts.constEnd())
        return *found;
    texts.insert(text);
    return text;
}

QStringList MappingDataBuilder::shared(const QStringList &list)
{
    if (list.isEmpty())
        return QStringList();
    auto found = lists.constFind(list);
    if (found == lists.constEnd())
        found = lists.insert(list);
    return *found;
}
