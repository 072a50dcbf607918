#include "xmlhandler.h"

#include "abstractmappingdatabuilder.h"
#include "numbertext.h"

#include <QCoreApplication>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("XMLHandler", text);
}

QString parseErrorText(qint64 line, qint64 column, const QString &message)
{
    return translated("Parse error at line %1, column %2:\n%3").arg(line).arg(column).arg(message);
}

bool isNamed(const QXmlStreamReader &xml, const char *name)
{
    return xml.name() == QLatin1String(name);
}

// The text of the current element and of all elements inside it, in document
// order. QXmlStreamReader::readElementText recurses once per nesting level
// and overflows the stack on deeply nested input; this loop does not.
QString readText(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        default:
            break;
        }
    }
    return text;
}

} // namespace

XMLHandler::XMLHandler(const QString &fileName) : file(fileName) {}

bool XMLHandler::hasProblem() const
{
    return problemFound;
}

const LoadProblem &XMLHandler::getProblem() const
{
    return problem;
}

bool XMLHandler::wasCancelled() const
{
    return cancelled;
}

void XMLHandler::setProgressCallback(ProgressCallback callback)
{
    progress = std::move(callback);
}

bool XMLHandler::parse(AbstractMappingDataBuilder *builder)
{
    this->builder = builder;
    problemFound = false;
    problem = LoadProblem();
    cancelled = false;
    lastReported = -1;

    Area area;
    bool hasArea = false;
    bool hasFrameSet = false;
    if (!checkStructure(area, hasArea, hasFrameSet))
        return false;

    if (!hasArea) {
        stop(QStringLiteral("The element geographic_bonduaries does not exist. The parsing "
                            "of the file will be aborted."));
        return false;
    }
    parseGeographicBoundaries(area);

    if (!hasFrameSet) {
        stop(QStringLiteral(
            "The element frame_set does not exist. The parsing of the file will be aborted."));
        return false;
    }

    if (!file.open(QIODevice::ReadOnly))
        return true;
    QXmlStreamReader xml(&file);
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            if (isNamed(xml, "frame_set")) {
                if (!parseFrameSet(xml)) {
                    file.close();
                    return false;
                }
                break;
            }
            xml.skipCurrentElement();
        }
    }
    file.close();
    reportProgress(file.size(), 1);
    return true;
}

void XMLHandler::stop(const QString &text, qint64 line, qint64 column)
{
    problemFound = true;
    problem = LoadProblem{text, line, column};
}

bool XMLHandler::reportProgress(qint64 position, int pass)
{
    if (!progress)
        return true;
    // The file is read twice: the check is the first half of the work.
    const qint64 total = file.size();
    const qint64 done = (pass == 0 ? position : total + position) / 2;
    // Reported about every 64 kB, so that callers may do a little work each time.
    if (done < total && lastReported >= 0 && done - lastReported < 65536)
        return true;
    lastReported = done;
    if (!progress(done, total))
        cancelled = true;
    return !cancelled;
}

bool XMLHandler::checkStructure(Area &area, bool &hasArea, bool &hasFrameSet)
{
    if (!file.open(QIODevice::ReadOnly)) {
        stop(parseErrorText(0, 0, file.errorString()));
        return false;
    }

    QXmlStreamReader xml(&file);
    QString rootName;
    bool hasVersion = false;
    QString version;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                rootName = xml.name().toString();
                hasVersion = xml.attributes().hasAttribute(QLatin1String("version"));
                version = xml.attributes().value(QLatin1String("version")).toString();
            } else if (depth == 2 && !hasArea && isNamed(xml, "geographic_bonduaries")) {
                hasArea = true;
                readArea(xml, area);
                --depth;
            } else if (depth == 2 && isNamed(xml, "frame_set")) {
                hasFrameSet = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (!reportProgress(file.pos(), 0)) {
                file.close();
                return false;
            }
        }
    }
    const bool failed = xml.hasError();
    const qint64 line = xml.lineNumber();
    const qint64 column = xml.columnNumber();
    const QString message = xml.errorString();
    file.close();

    if (failed) {
        stop(parseErrorText(line, column, message), line, column);
        return false;
    }
    if (rootName != QLatin1String("orvelle")) {
        stop(translated("The file is not a Orvelle file."));
        return false;
    }
    if (hasVersion && version != QLatin1String("1.0")) {
        stop(translated("The file is not a Orvelle version 1.0 file."));
        return false;
    }
    return true;
}

void XMLHandler::readArea(QXmlStreamReader &xml, Area &area)
{
    bool hasType = false, hasLowerLeft = false, hasUpperRight = false, hasColors = false;
    while (xml.readNextStartElement()) {
        if (!hasType && isNamed(xml, "type")) {
            hasType = true;
            area.type = readText(xml);
        } else if (!hasLowerLeft && isNamed(xml, "lower_left")) {
            hasLowerLeft = true;
            readCorner(xml, area.lowerLeftX, area.lowerLeftY);
        } else if (!hasUpperRight && isNamed(xml, "upper_right")) {
            hasUpperRight = true;
            readCorner(xml, area.upperRightX, area.upperRightY);
        } else if (!area.hasBackground && isNamed(xml, "bg")) {
            area.hasBackground = true;
            area.background = readText(xml);
        } else if (!area.hasEllipseSize && isNamed(xml, "agent_ellipse_size")) {
            area.hasEllipseSize = true;
            area.ellipseSize = NumberText::toDouble(readText(xml));
        } else if (!hasColors && isNamed(xml, "agent_colors")) {
            hasColors = true;
            while (xml.readNextStartElement()) {
                if (isNamed(xml, "e")) {
                    const QXmlStreamAttributes attributes = xml.attributes();
                    QColor color;
                    color.setRgb(attributes.value(QLatin1String("r")).toInt(),
                                 attributes.value(QLatin1String("g")).toInt(),
                                 attributes.value(QLatin1String("b")).toInt(), 255);
                    area.colors.append({attributes.value(QLatin1String("name")).toString(), color});
                }
                xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
}

void XMLHandler::readCorner(QXmlStreamReader &xml, double &x, double &y)
{
    bool hasX = false, hasY = false;
    while (xml.readNextStartElement()) {
        if (!hasX && isNamed(xml, "x")) {
            hasX = true;
            x = NumberText::toDouble(readText(xml));
        } else if (!hasY && isNamed(xml, "y")) {
            hasY = true;
            y = NumberText::toDouble(readText(xml));
        } else {
            xml.skipCurrentElement();
        }
    }
}

void XMLHandler::parseGeographicBoundaries(const Area &area)
{
    builder->setCoordinates(area.type, QPointF(area.lowerLeftX, area.lowerLeftY),
                            QPointF(area.upperRightX, area.upperRightY));
    builder->setBackgroundImage(area.hasBackground ? area.background : QLatin1String(""));
    if (area.hasEllipseSize)
        builder->setAgentEllipseSize(area.ellipseSize);
    for (const auto &entry : area.colors)
        builder->setAgentColor(entry.first, entry.second);
}

bool XMLHandler::parseFrameSet(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    builder->beginFrameSet(attributes.value(QLatin1String("time_units")).toString());
    // The "size" attribute is not used: frames are counted as they are read.

    while (xml.readNextStartElement()) {
        if (!isNamed(xml, "f")) {
            xml.skipCurrentElement();
            continue;
        }
        builder->beginFrame(NumberText::toDouble(xml.attributes().value(QLatin1String("t"))));
        while (xml.readNextStartElement()) {
            if (isNamed(xml, "a"))
                parseAgent(xml);
            else
                xml.skipCurrentElement();
        }
        if (!reportProgress(file.pos(), 1))
            return false;
    }
    return true;
}

void XMLHandler::parseAgent(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    builder->beginAgent(attributes.value(QLatin1String("n")).toString(),
                        attributes.value(QLatin1String("c")).toString());

    // Emotions go to the builder at once; goals and beliefs wait for the end
    // of the agent, so that the builder always gets emotions, then goals,
    // then beliefs, whatever their order in the file.
    bool hasEmotions = false, hasGoals = false, hasBeliefs = false;
    QStringList goals;
    QStringList beliefs;
    while (xml.readNextStartElement()) {
        if (!hasEmotions && isNamed(xml, "el")) {
            hasEmotions = true;
            while (xml.readNextStartElement()) {
                if (isNamed(xml, "e")) {
                    const QXmlStreamAttributes emotion = xml.attributes();
                    builder->addEmotion(emotion.value(QLatin1String("n")).toString(),
                                        NumberText::toDouble(emotion.value(QLatin1String("i"))));
                }
                xml.skipCurrentElement();
            }
        } else if ((!hasGoals && isNamed(xml, "gl")) || (!hasBeliefs && isNamed(xml, "bl"))) {
            const bool isGoals = isNamed(xml, "gl");
            const char *entry = isGoals ? "g" : "b";
            QStringList &descriptions = isGoals ? goals : beliefs;
            (isGoals ? hasGoals : hasBeliefs) = true;
            while (xml.readNextStartElement()) {
                if (isNamed(xml, entry))
                    descriptions.append(readDescription(xml));
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    for (const QString &goal : std::as_const(goals))
        builder->addGoal(goal);
    for (const QString &belief : std::as_const(beliefs))
        builder->addBelief(belief);
}

QString XMLHandler::readDescription(QXmlStreamReader &xml)
{
    // The attribute wins when it is not empty; otherwise the first child "d".
    QString description = xml.attributes().value(QLatin1String("d")).toString();
    bool hasChild = false;
    while (xml.readNextStartElement()) {
        if (description.isEmpty() && !hasChild && isNamed(xml, "d")) {
            hasChild = true;
            description = readText(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
    return description;
}
