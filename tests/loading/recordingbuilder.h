/*
 * Turns each builder call into one line of text and appends it to a public list, in the order the
 * calls arrive. Arguments are neither checked nor kept in any other form, so a test sees exactly
 * what was passed, at the precision of the formatting. The list only grows, so each parse to be
 * compared needs a fresh object or a cleared list.
 */
#ifndef RECORDINGBUILDER_H
#define RECORDINGBUILDER_H

#include "abstractmappingdatabuilder.h"

#include <QStringList>

// Logs every call the reader makes, as text, so a test can compare the whole
// sequence at once.
class RecordingBuilder : public AbstractMappingDataBuilder
{
public:
    void setCoordinates(const QString &type, QPointF lowerLeft, QPointF upperRight) override
    {
        // Passing all three strings in one call fills the places together, so a percent sign and
        // digit inside type are not taken for a place.
        calls << QStringLiteral("setCoordinates(%1, %2, %3)")
                     .arg(type, point(lowerLeft), point(upperRight));
    }
    void setBackgroundImage(const QString &path) override
    {
        calls << QStringLiteral("setBackgroundImage(%1)").arg(path);
    }
    void setAgentEllipseSize(double size) override
    {
        // Whole values are logged without a decimal part: 30.0 reads setAgentEllipseSize(30).
        calls << QStringLiteral("setAgentEllipseSize(%1)").arg(size);
    }
    void setAgentColor(const QString &emotion, QColor color) override
    {
        calls << QStringLiteral("setAgentColor(%1, %2 %3 %4 %5)")
                     .arg(emotion)
                     .arg(color.red())
                     .arg(color.green())
                     .arg(color.blue())
                     .arg(color.alpha());
    }
    void beginFrameSet(const QString &units) override
    {
        calls << QStringLiteral("beginFrameSet(%1)").arg(units);
    }
    void beginFrame(double time) override { calls << QStringLiteral("beginFrame(%1)").arg(time); }
    void beginAgent(const QString &id, const QString &coordinates) override
    {
        calls << QStringLiteral("beginAgent(%1, %2)").arg(id, coordinates);
    }
    void addEmotion(const QString &name, double intensity) override
    {
        calls << QStringLiteral("addEmotion(%1, %2)").arg(name).arg(intensity);
    }
    void addGoal(const QString &description) override
    {
        calls << QStringLiteral("addGoal(%1)").arg(description);
    }
    void addBelief(const QString &description) override
    {
        calls << QStringLiteral("addBelief(%1)").arg(description);
    }

    QStringList calls;

private:
    // Puts x and y in one argument with a space between, so the corner (0, 100) reads "0 100".
    static QString point(const QPointF &p) { return QStringLiteral("%1 %2").arg(p.x()).arg(p.y()); }
};

#endif
