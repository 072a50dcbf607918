#include "eachrunner.h"

#include "interruptcleanup.h"
#include "rendercommand.h"
#include "terminalprogress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

EachRunner::EachRunner(const RenderOptions &options) : options(options) {}

int EachRunner::run()
{
    const qsizetype count = options.inputs.size();
    std::vector<std::unique_ptr<QProcess>> children;
    QEventLoop loop;
    TerminalProgress progress(
        QCoreApplication::translate("EachRunner", "Recordings done (%1 at once)").arg(options.jobs),
        !options.quiet);
    qsizetype next = 0;
    qsizetype done = 0;
    int running = 0;
    int status = RenderOptions::Ok;

    const auto ended = [&](QProcess *child, int childStatus) {
        InterruptCleanup::removeProcess(child->property("pid").toLongLong());
        if (childStatus != RenderOptions::Ok)
            RenderCommand::say(
                QCoreApplication::translate("EachRunner", "%1 failed; going on with the others")
                    .arg(child->property("input").toString()));
        status = std::max(status, childStatus);
        --running;
        progress.show(++done, count);
    };
    std::function<void()> startMore = [&]() {
        while (running < options.jobs && next < count) {
            const QString input = options.inputs.at(next++);
            children.push_back(std::make_unique<QProcess>());
            QProcess *child = children.back().get();
            child->setProperty("input", input);
            child->setProcessChannelMode(QProcess::ForwardedChannels);
            child->setProgram(QCoreApplication::applicationFilePath());
            child->setArguments(options.taskArguments + QStringList{QStringLiteral("--quiet"),
                                                                    QStringLiteral("--"), input});
            QObject::connect(child, &QProcess::finished, child,
                             [&, child](int exitCode, QProcess::ExitStatus exitStatus) {
                                 ended(child, exitStatus == QProcess::NormalExit
                                                  ? exitCode
                                                  : int(RenderOptions::FileProblem));
                                 startMore();
                                 if (done == count)
                                     loop.quit();
                             });
            QObject::connect(child, &QProcess::errorOccurred, child,
                             [&, child](QProcess::ProcessError error) {
                                 if (error != QProcess::FailedToStart)
                                     return;
                                 RenderCommand::say(child->errorString());
                                 ended(child, RenderOptions::FileProblem);
                                 startMore();
                                 if (done == count)
                                     loop.quit();
                             });
            ++running;
            child->start();
            // Asked to stop when this program is interrupted, so it removes
            // its own part files.
            if (child->processId() > 0) {
                child->setProperty("pid", child->processId());
                InterruptCleanup::addProcess(child->processId(), true);
            }
        }
    };
    startMore();
    if (done < count)
        loop.exec();
    progress.finish();
    return status;
}
