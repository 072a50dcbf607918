#include "eachrunner.h"
#include "interruptcleanup.h"
#include "rendercommand.h"
#include "renderoptions.h"
#include "sidebysiderender.h"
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
    const RenderOptions options = RenderOptions::parse(arguments);
    if (!options.isValid()) {
        std::fprintf(stderr, "orvelle-render: %s\n", qPrintable(options.error()));
        return RenderOptions::UsageError;
    }
    // An interrupted command leaves no half-written files behind.
    InterruptCleanup::install();
    // Runs side by side share one clock in this process; --jobs hands the
    // files to child processes, each a command of its own.
    if (options.runs == RenderOptions::Runs::SideBySide &&
        options.task != RenderOptions::Task::Check && options.task != RenderOptions::Task::Index)
        return SideBySideRender(options).run();
    if (options.runs == RenderOptions::Runs::Each && options.jobs > 1 && options.inputs.size() > 1)
        return EachRunner(options).run();
    return RenderCommand(options).run();
}
