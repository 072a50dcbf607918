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
public:
    AbstractMappingDataBuilder() = default;

    virtual void setCoordinates(QString type, QPointF lowerLeft, QPointF upperRight);
    virtual void setBackgroundImage(QString path);
    virtual void setAgentEllipseSize(double size);
    virtual void setAgentColor(QString emotion, QColor color);
    virtual void beginFrameSet(QString units);
    virtual void beginFrame(double time);
    virtual void beginAgent(QString id, QString coordinates);
    virtual void addEmotion(QString name, double intensity);
    virtual void addGoal(QString description);
    virtual void addBelief(QString description);
};

#endif
