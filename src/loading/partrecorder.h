#ifndef PARTRECORDER_H
#define PARTRECORDER_H

#include "abstractmappingdatabuilder.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class MappingDataBuilder;

// Takes what the reader hands over for one part of a recording, read on a
// thread of its own, and hands it to the builder later, on the builder's
// thread, call for call in the same order. What costs most besides the
// parsing is done here already: texts are matched to a few shared copies
// and coordinates are read into positions.
class PartRecorder : public AbstractMappingDataBuilder
{
    Q_OBJECT

public:
    void setCoordinates(const QString &type, QPointF lowerLeft, QPointF upperRight) override;
    void setBackgroundImage(const QString &path) override;
    void setAgentEllipseSize(double size) override;
    void setAgentColor(const QString &emotion, QColor color) override;
    void beginFrameSet(const QString &units) override;
    void beginFrame(double time) override;
    void endFrame() override;
    void beginAgent(const QString &id, const QString &coordinates) override;
    void addEmotion(const QString &name, double intensity) override;
    void addGoal(const QString &description) override;
    void addBelief(const QString &description) override;
    bool canDiscard() const override { return true; }
    void discard() override;

    // Hands everything over in order; the calls made before the first frame
    // (the area and the frame set's start) only when withHead is set, as
    // every part repeats them.
    void replay(MappingDataBuilder &builder, bool withHead) const;
    // Frames begun.
    qsizetype frameCount() const { return frames; }

private:
    enum class Kind : unsigned char
    {
        Frame,
        EndFrame,
        Agent,
        Emotion,
        Goal,
        Belief,
    };
    struct Event
    {
        Kind kind;
        int text;
        double x;
        double y;
    };
    struct Known
    {
        QString given;
        int index = -1;
    };

    int textIndex(const QString &text);
    void add(Kind kind, int text = -1, double x = 0, double y = 0);

    std::vector<std::function<void(MappingDataBuilder &)>> head;
    std::vector<Event> events;
    QList<QString> texts;
    QHash<QString, int> indices;
    std::array<Known, 256> known;
    qsizetype frames = 0;
};

#endif
