#ifndef ABSTRACTMAPPINGDATABUILDER_H
#define ABSTRACTMAPPINGDATABUILDER_H

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>

// The operations through which the reader hands a file's content over, in
// document order. Every operation ignores its arguments here, so this class
// is a builder that ignores the whole file; subclasses override what they use.
class AbstractMappingDataBuilder : public QObject
{
    Q_OBJECT

public:
    AbstractMappingDataBuilder() = default;

    virtual void setCoordinates(const QString &type, QPointF lowerLeft, QPointF upperRight);
    virtual void setBackgroundImage(const QString &path);
    virtual void setAgentEllipseSize(double size);
    virtual void setAgentColor(const QString &emotion, QColor color);
    virtual void beginFrameSet(const QString &units);
    virtual void beginFrame(double time);
    virtual void beginAgent(const QString &id, const QString &coordinates);
    virtual void addEmotion(const QString &name, double intensity);
    virtual void addGoal(const QString &description);
    virtual void addBelief(const QString &description);

    // A builder that can forget everything it was handed lets the reader
    // build while it checks the file, in one pass, and take it all back when
    // the file turns out broken. Any other builder is handed only a file the
    // reader has checked to the end first. This one cannot forget.
    virtual bool canDiscard() const;
    // Back to the state of a builder that was handed nothing.
    virtual void discard();
};

#endif
