#include "checkedload.h"

#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "recordingfollower.h"
#include "xmlhandler.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CheckedLoad", text);
}

constexpr qint64 bufferSize = 1 << 16;

} // namespace

CheckedLoad CheckedLoad::of(const QString &fileName, Unclosed unclosed)
{
    CheckedLoad load;
    // Said plainly here; the loader would call a missing file a parse error
    // at line 0.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        load.refuse(tr("cannot read %1: %2").arg(fileName, file.errorString()));
        return load;
    }
    file.close();

    load.result = RecordingLoader::loadNow(fileName);
    if (load.result.problem) {
        if (unclosed == Unclosed::CompleteFrames && load.loadCompleteFrames(fileName))
            return load;
        // A file without a complete frame is told as the window tells it,
        // however it ends.
        if (const qsizetype frames = RecordingFollower::unclosedFrameCount(fileName); frames > 0) {
            load.refuse(
                tr("%1: the file is not closed (still being written?); complete frames so far: %2")
                    .arg(fileName)
                    .arg(frames));
            return load;
        }
        // A parse error's place and message, two lines in the window's box,
        // are joined.
        QString text = load.result.problem->text;
        text.replace(QLatin1String(":\n"), QLatin1String(": "));
        load.refuse(fileName + QLatin1String(": ") + text.simplified());
        return load;
    }
    for (const ContentProblem &problem : std::as_const(load.result.contentProblems))
        load.refuse(fileName + QLatin1String(": ") + problem.text);
    return load;
}

void CheckedLoad::refuse(const QString &line)
{
    problems << line;
    result.model.reset();
}

bool CheckedLoad::loadCompleteFrames(const QString &fileName)
{
    QFile input(fileName);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    // The problems of the frame still being written are not the file's yet.
    class CompleteFrames : public MappingDataBuilder
    {
    public:
        void endFrame() override
        {
            MappingDataBuilder::endFrame();
            problemsInFrames = getProblems().size();
        }
        qsizetype problemsInFrames = 0;
    };
    CompleteFrames builder;
    builder.setRecordingFolder(QFileInfo(fileName).absolutePath());
    XMLHandler reader(fileName);
    reader.begin(&builder);
    std::vector<char> buffer(bufferSize);
    for (;;) {
        const qint64 read = input.read(buffer.data(), bufferSize);
        if (read < 0 || (read > 0 && !reader.feed(buffer.data(), int(read))))
            return false;
        if (read == 0)
            break;
    }
    // A file that closed meanwhile is read whole by the caller's next load.
    if (reader.isClosed())
        return false;
    std::unique_ptr<MappingRawData> model(builder.releaseModel());
    if (!model || model->getFrames().isEmpty())
        return false;
    // The frame still being written stays with the builder.
    LoadResult complete;
    complete.fileName = fileName;
    complete.contentProblems = builder.getProblems().mid(0, builder.problemsInFrames);
    model->getArena().trim();
    model->squeezeFrameArrays();
    model->getAggregates();
    complete.model = std::move(model);
    result = std::move(complete);
    partial = true;
    for (const ContentProblem &problem : std::as_const(result.contentProblems))
        refuse(fileName + QLatin1String(": ") + problem.text);
    return true;
}
