#include "interruptcleanup.h"
#include "rendercommand.h"
#include "renderoptions.h"
#include "studytask.h"

#include <QApplication>

#include <cstdio>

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvelle-render"));
    QApplication::setApplicationVersion(QStringLiteral(ORVELLE_VERSION));

    const QStringList arguments = app.arguments().mid(1);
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
    return RenderCommand(options).run();
}
