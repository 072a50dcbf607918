#include "abstractmappingdatabuilder.h"

void AbstractMappingDataBuilder::setCoordinates(QString, QPointF, QPointF) {}
void AbstractMappingDataBuilder::setBackgroundImage(QString) {}
void AbstractMappingDataBuilder::setAgentEllipseSize(double) {}
void AbstractMappingDataBuilder::setAgentColor(QString, QColor) {}
void AbstractMappingDataBuilder::beginFrameSet(QString) {}
void AbstractMappingDataBuilder::beginFrame(double) {}
void AbstractMappingDataBuilder::beginAgent(QString, QString) {}
void AbstractMappingDataBuilder::addEmotion(QString, double) {}
void AbstractMappingDataBuilder::addGoal(QString) {}
void AbstractMappingDataBuilder::addBelief(QString) {}
bool AbstractMappingDataBuilder::canDiscard() const
{
    return false;
}
void AbstractMappingDataBuilder::discard() {}
