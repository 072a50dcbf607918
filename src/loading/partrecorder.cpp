/*
 * Calls that come before the frames are kept as closures in head, while the frames' own calls
 * become small fixed-size events in one vector. Events name their texts by index into texts, which
 * textIndex fills without duplicates. replay runs the closures and then the events against the
 * real builder, so the order of calls within each group is the order of arrival.
 */
#include "partrecorder.h"

#include "mappingdatabuilder.h"

void PartRecorder::setCoordinates(const QString &type, QPointF lowerLeft, QPointF upperRight)
{
    // Captured by value, because the call runs only at replay, when the caller's arguments may be
    // gone.
    head.emplace_back([type, lowerLeft, upperRight](MappingDataBuilder &builder) {
        builder.setCoordinates(type, lowerLeft, upperRight);
    });
}

void PartRecorder::setBackgroundImage(const QString &path)
{
    head.emplace_back([path](MappingDataBuilder &builder) { builder.setBackgroundImage(path); });
}

void PartRecorder::setAgentEllipseSize(double size)
{
    head.emplace_back([size](MappingDataBuilder &builder) { builder.setAgentEllipseSize(size); });
}

void PartRecorder::setAgentColor(const QString &emotion, QColor color)
{
    head.emplace_back(
        [emotion, color](MappingDataBuilder &builder) { builder.setAgentColor(emotion, color); });
}

void PartRecorder::beginFrameSet(const QString &units)
{
    head.emplace_back([units](MappingDataBuilder &builder) { builder.beginFrameSet(units); });
}

void PartRecorder::beginFrame(double time)
{
    // ParallelReader compares this count with the number of frame offsets and rejects the part
    // when they differ.
    ++frames;
    add(Kind::Frame, -1, time);
}

void PartRecorder::endFrame()
{
    add(Kind::EndFrame);
}

void PartRecorder::beginAgent(const QString &id, const QString &coordinates)
{
    // Parsed here, so replay passes a ready position to beginAgentAt and the builder's thread
    // never sees the coordinate text.
    const QPointF position = MappingDataBuilder::positionOf(coordinates);
    add(Kind::Agent, textIndex(id), position.x(), position.y());
}

void PartRecorder::addEmotion(const QString &name, double intensity)
{
    add(Kind::Emotion, textIndex(name), intensity);
}

void PartRecorder::addGoal(const QString &description)
{
    add(Kind::Goal, textIndex(description));
}

void PartRecorder::addBelief(const QString &description)
{
    add(Kind::Belief, textIndex(description));
}

void PartRecorder::discard()
{
    head.clear();
    events.clear();
    texts.clear();
    indices.clear();
    // Must go with texts: a slot left over would return an index into the emptied list.
    known.fill(Known());
    frames = 0;
}

void PartRecorder::replay(MappingDataBuilder &builder, bool withHead) const
{
    if (withHead) {
        for (const auto &call : head)
            call(builder);
    }
    for (const Event &event : events) {
        switch (event.kind) {
        case Kind::Frame:
            builder.beginFrame(event.x);
            break;
        case Kind::EndFrame:
            builder.endFrame();
            break;
        case Kind::Agent:
            builder.beginAgentAt(texts.at(event.text), QPointF(event.x, event.y));
            break;
        case Kind::Emotion:
            builder.addEmotion(texts.at(event.text), event.x);
            break;
        case Kind::Goal:
            builder.addGoal(texts.at(event.text));
            break;
        case Kind::Belief:
            builder.addBelief(texts.at(event.text));
            break;
        }
    }
}

int PartRecorder::textIndex(const QString &text)
{
    // The reader hands a repeated text over in the buffer of its first copy:
    // most are found by their buffer, without hashing their characters.
    Known &slot = known[(quintptr(text.constData()) >> 4) % known.size()];
    // The slot's own copy keeps its buffer alive, so a matching address cannot be a reused one.
    // Buffers at 0x1230 and 0x2230 both fall on slot 35; the later one takes it, which costs the
    // other a hash lookup and nothing more.
    if (slot.index >= 0 && slot.given.isSharedWith(text) &&
        slot.given.constData() == text.constData() && slot.given.size() == text.size())
        return slot.index;
    auto found = indices.constFind(text);
    if (found == indices.constEnd()) {
        // The size before the append is the new text's index: 0 for the first, 1 for the second.
        found = indices.insert(text, int(texts.size()));
        texts.append(text);
    }
    slot = Known{text, found.value()};
    return found.value();
}

void PartRecorder::add(Kind kind, int text, double x, double y)
{
    events.push_back(Event{kind, text, x, y});
}
