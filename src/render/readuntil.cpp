/*
 * Feeds a recording to the XML reader piece by piece and stops soon after the frame that settles
 * the picture at the wanted time. The builder watches the frames' times as they complete, and the
 * loop asks it after each piece. Since a piece is parsed whole, the model may hold some frames
 * beyond that one.
 */
#include "readuntil.h"

#include "frame.h"
#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "xmlhandler.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <vector>

namespace {

constexpr qint64 bufferSize = 1 << 16;

// Tells when a frame after the time is complete, once one at or before it
// was.
class UntilBuilder : public MappingDataBuilder
{
public:
    explicit UntilBuilder(double time) : until(time) {}

    void beginFrame(double time) override
    {
        MappingDataBuilder::beginFrame(time);
        frameTime = time;
    }
    // For time 5, frames at 4 and then 6 end the reading; a frame at 6 with nothing at or before 5
    // ahead of it does not.
    void endFrame() override
    {
        MappingDataBuilder::endFrame();
        if (frameTime <= until)
            reachedTime = true;
        else if (reachedTime && frameTime > until)
            past = true;
    }

    bool isPast() const { return past; }

private:
    double until;
    double frameTime = 0;
    bool reachedTime = false;
    bool past = false;
};

} // namespace

std::unique_ptr<MappingRawData> ReadUntil::time(const QString &fileName, double time)
{
    QFile input(fileName);
    if (!std::isfinite(time) || !input.open(QIODevice::ReadOnly))
        return nullptr;
    UntilBuilder builder(time);
    builder.setRecordingFolder(QFileInfo(fileName).absolutePath());
    XMLHandler reader(fileName);
    reader.begin(&builder);
    std::vector<char> buffer(bufferSize);
    for (;;) {
        const qint64 read = input.read(buffer.data(), bufferSize);
        if (read <= 0 || !reader.feed(buffer.data(), int(read)) || !builder.getProblems().isEmpty())
            return nullptr;
        // Asked before isClosed(), so a recording that ends within the same piece still gives its
        // model.
        if (builder.isPast())
            break;
        if (reader.isClosed())
            return nullptr;
    }
    std::unique_ptr<MappingRawData> model(builder.releaseModel());
    if (!model || model->getFrames().isEmpty() || !builder.getProblems().isEmpty())
        return nullptr;
    model->getArena().trim();
    model->squeezeFrameArrays();
    model->getAggregates();
    return model;
}
