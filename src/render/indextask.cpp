#include "indextask.h"

#include "fileidentity.h"
#include "mappingrawdata.h"
#include "recordingindex.h"
#include "recordingloader.h"
#include "rendercommand.h"
#include "renderoptions.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("IndexTask", text);
}

} // namespace

IndexTask::IndexTask(const QString &cacheFolder) : cacheFolder(cacheFolder) {}

int IndexTask::run(const QString &recording)
{
    // The file as it was before the read: an index is kept only when the
    // file is still the same once read. A pipe is not opened: it has no
    // index, and opening it would wait for a writer.
    const std::optional<FileIdentity> before = FileIdentity::of(recording);
    if (!before) {
        RenderCommand::say(QFileInfo::exists(recording)
                               ? tr("%1: only a regular file has an index").arg(recording)
                               : tr("cannot read %1: no such file").arg(recording));
        return RenderOptions::FileProblem;
    }
    // A recording the window would open with content problems keeps them in
    // its index, to be shown as the window shows them.
    const LoadResult loaded = RecordingLoader::loadNow(recording);
    if (!loaded.model) {
        QString text = loaded.problem ? loaded.problem->text : tr("cannot be read");
        text.replace(QLatin1String(":\n"), QLatin1String(": "));
        RenderCommand::say(recording + QLatin1String(": ") + text.simplified());
        return RenderOptions::FileProblem;
    }
    RecordingIndex index(cacheFolder);
    if (!index.write(recording, *before, loaded)) {
        RenderCommand::say(tr("%1: no index kept: %2").arg(recording, index.errorString()));
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}
