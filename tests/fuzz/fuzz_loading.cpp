// Feeds arbitrary bytes, written as a file, through the reader and the
// builder, then walks the model the way the views do. Each input is loaded
// twice, the first model freed before the second load, and the two must be
// the same: a load must not depend on what earlier ones left in memory.
#include "loaddescription.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using loaddescription::describe;

QStringList load(const QString &path)
{
    XMLHandler handler(path);
    MappingDataBuilder builder;
    const bool complete = handler.parse(&builder);
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());

    // A stopped read always says why; a complete one has no problem.
    if (complete == handler.hasProblem() || (!complete && handler.getProblem().text.isEmpty()))
        abort();
    if (complete && !model)
        abort();

    if (model) {
        for (Frame *frame : model->getFrames()) {
            frame->resetAgentCursor();
            for (bool more = !frame->getAgents().isEmpty(); more; more = frame->nextAgent()) {
                Agent *agent = frame->getCurrentAgent();
                if (!agent || agent->getNumber() < 0)
                    abort();
                if (Emotion *dominant = agent->getDominantEmotion())
                    (void)dominant->getName();
            }
        }
        model->seekFrame(0.5);
        (void)model->getCurrentFrame();
        (void)model->getLastFrame();
    }
    return describe(complete, handler, builder, model.get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.xml"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    if (load(path) != load(path))
        abort();
    return 0;
}
