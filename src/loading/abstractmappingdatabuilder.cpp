/*
 * Gives each reader callback an empty body, so a subclass that only counts frames overrides one
 * method and lets the rest pass by.
 */
#include "abstractmappingdatabuilder.h"

void AbstractMappingDataBuilder::setCoordinates(const QString &, QPointF, QPointF) {}
void AbstractMappingDataBuilder::setBackgroundImage(const QString &) {}
void AbstractMappingDataBuilder::setAgentEllipseSize(double) {}
void AbstractMappingDataBuilder::setAgentColor(const QString &, QColor) {}
void AbstractMappingDataBuilder::beginFrameSet(const QString &) {}
void AbstractMappingDataBuilder::beginFrame(double) {}
void AbstractMappingDataBuilder::endFrame() {}
void AbstractMappingDataBuilder::beginAgent(const QString &, const QString &) {}
void AbstractMappingDataBuilder::addEmotion(const QString &, double) {}
void AbstractMappingDataBuilder::addGoal(const QString &) {}
void AbstractMappingDataBuilder::addBelief(const QString &) {}
bool AbstractMappingDataBuilder::canDiscard() const
{
    // Refusing is the cautious answer: a subclass that stores data but inherits the empty
    // discard() could not take back a broken file.
    return false;
}
void AbstractMappingDataBuilder::discard() {}
