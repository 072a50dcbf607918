// Feeds arbitrary bytes, written as a file, through the reader and the
// builder, then walks the model the way the views do. Each input is loaded
// twice, the first model freed before the second load, and the two must be
// the same: a load must not depend on what earlier ones left in memory.
#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "xmlhandler.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 17);
}

// Everything a load gave, as text.
QStringList describe(bool complete, const XMLHandler &handler, const MappingDataBuilder &builder,
                     const MappingRawData *model)
{
    QStringList lines{QString::number(complete), handler.getProblem().text, builder.getErrors()};
    if (!model)
        return lines;
    lines << number(model->getLowerLeft().x()) + QLatin1Char(' ') +
                 number(model->getLowerLeft().y()) + QLatin1Char(' ') +
                 number(model->getUpperRight().x()) + QLatin1Char(' ') +
                 number(model->getUpperRight().y())
          << model->getBackgroundImage() << number(model->getAgentEllipseSize());
    const auto colors = model->getEmotionColors();
    for (auto color = colors.cbegin(); color != colors.cend(); ++color)
        lines << color.key() + QLatin1Char('=') + color.value().name();
    for (const Frame *frame : model->getFrames()) {
        lines << QLatin1String("frame ") + number(frame->getTime());
        for (const Agent *agent : frame->getAgents()) {
            lines << QString::number(agent->getNumber()) + QLatin1Char(' ') + agent->getId() +
                         QLatin1Char(' ') + number(agent->getPosition().x()) + QLatin1Char(' ') +
                         number(agent->getPosition().y());
            for (const Emotion *emotion : agent->getEmotions())
                lines << emotion->getName() + QLatin1Char('=') + number(emotion->getIntensity());
            lines << QLatin1String("goals ") + QString::number(agent->getGoals().size())
                  << agent->getGoals()
                  << QLatin1String("beliefs ") + QString::number(agent->getBeliefs().size())
                  << agent->getBeliefs();
        }
    }
    return lines;
}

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
