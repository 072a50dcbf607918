#include "interruptcleanup.h"
#include "mergetask.h"
#include "rendercommand.h"
#include "renderoptions.h"
#include "studytask.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

// Standard error carries this program's own messages only; the toolkit's
// remarks (no runtime folder, the offscreen platform's limits) would bury
// them. Fatal messages still end the program as usual.
void quietToolkit(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "orvelle-render: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing needs no display: the offscreen platform, unless the caller
    // chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietToolkit);
    // Everything after "--" is a recording, whatever its name: the toolkit,
    // which takes its own options (-platform, -reverse, -stylesheet) out of
    // what it is handed, sees only the arguments before it.
    int toolkitArguments = 1;
    while (toolkitArguments < argc && std::strcmp(argv[toolkitArguments], "--") != 0)
        ++toolkitArguments;
    QStringList files;
    for (int i = toolkitArguments; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    QApplication app(toolkitArguments, argv);
    QApplication::setApplicationName(QStringLiteral("orvelle-render"));
    QApplication::setApplicationVersion(QStringLiteral(ORVELLE_VERSION));

    const QStringList arguments = app.arguments().mid(1) + files;
    if (StudyTask::wanted(arguments)) {
        const StudyTask::Options study = StudyTask::parse(arguments);
        if (!study.error.isEmpty()) {
            std::fprintf(stderr, "orvelle-render: %s\n", qPrintable(study.error));
            return RenderOptions::UsageError;
        }
        InterruptCleanup::install();
        return StudyTask(study).run();
    }
    if (MergeTask::wanted(arguments)) {
        const MergeTask::Options merge = MergeTask::parse(arguments);
        if (!merge.error.isEmpty()) {
            std::fprintf(stderr, "orvelle-render: %s\n", qPrintable(merge.error));
            return RenderOptions::UsageError;
        }
        InterruptCleanup::install();
        return MergeTask(merge).run();
    }
    const RenderOptions options = RenderOptions::parse(arguments);
    if (!options.isValid()) {
        std::fprintf(stderr, "orvelle-render: %s\n", qPrintable(options.error()));
        return RenderOptions::UsageError;
    }
    // An interrupted command leaves no half-written files behind.
    InterruptCleanup::install();
    return RenderCommand(options).run();
}
