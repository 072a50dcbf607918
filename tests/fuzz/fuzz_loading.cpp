// Feeds arbitrary bytes, written as a file, through the reader and the
// builder, then walks the model the way the views do.
#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "xmlhandler.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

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
    return 0;
}
