/*
 * Spreads the input files over several child processes of this same program and waits for them in
 * a local event loop. Each child's end, or its failure to start, goes through one lambda that
 * counts it, keeps the highest status and leaves the loop after the last. If a manifest is kept,
 * the children write theirs into a temporary folder, and these are gathered once all have ended.
 */
#include "eachrunner.h"

#include "interruptcleanup.h"
#include "rendercommand.h"
#include "runmanifest.h"
#include "terminalprogress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <vector>

EachRunner::EachRunner(const RenderOptions &options, RunManifest *manifest)
    : options(options), manifest(manifest)
{
}

int EachRunner::run()
{
    // One child per job, each taking every jobs-th file in turn: a process
    // and its toolkit start once per job rather than once per file.
    const int count = int(std::min<qsizetype>(options.jobs, options.inputs.size()));
    // Held by pointer because QProcess cannot be moved, and the connections below keep its address
    // while the vector grows.
    std::vector<std::unique_ptr<QProcess>> children;
    QEventLoop loop;
    TerminalProgress progress(
        QCoreApplication::translate("EachRunner", "Processes done (%1 at once)").arg(count),
        !options.quiet);
    int done = 0;
    int status = RenderOptions::Ok;
    // Each child records its own files; they join this process's manifest.
    QTemporaryDir childManifests;
    const auto childManifest = [&childManifests](int job) {
        return childManifests.filePath(QStringLiteral("job-%1.json").arg(job));
    };

    // Has to be called once per child: a second call would bring done to count while another child
    // still runs. The pid comes from a property because processId() is 0 once the process has
    // ended.
    const auto ended = [&](QProcess *child, int childStatus) {
        InterruptCleanup::removeProcess(child->property("pid").toLongLong());
        status = std::max(status, childStatus);
        progress.show(++done, count);
        if (done == count)
            loop.quit();
    };
    for (int job = 0; job < count; ++job) {
        QStringList share;
        // With 7 files and 3 jobs the shares are files 0, 3, 6, then 1, 4, then 2, 5. No share is
        // empty, since count is at most the number of files.
        for (qsizetype i = job; i < options.inputs.size(); i += count)
            share << options.inputs.at(i);
        children.push_back(std::make_unique<QProcess>());
        QProcess *child = children.back().get();
        child->setProcessChannelMode(QProcess::ForwardedChannels);
        child->setProgram(QCoreApplication::applicationFilePath());
        // The child names each file that fails; only a child that dies
        // says nothing of its own.
        QStringList arguments = options.taskArguments;
        if (options.partial)
            arguments << QStringLiteral("--partial");
        if (options.resume)
            arguments << QStringLiteral("--resume");
        if (manifest)
            arguments << QStringLiteral("--manifest") << childManifest(job);
        // The children are quiet so that their progress does not mix with the one shown here. The
        // "--" keeps a file whose name begins with a dash from being read as an option.
        child->setArguments(
            arguments +
            QStringList{QStringLiteral("--each"), QStringLiteral("--quiet"), QStringLiteral("--")} +
            share);
        QObject::connect(child, &QProcess::finished, child,
                         [&, child, share](int exitCode, QProcess::ExitStatus exitStatus) {
                             if (exitStatus != QProcess::NormalExit)
                                 RenderCommand::say(QCoreApplication::translate(
                                                        "EachRunner", "stopped while on %1")
                                                        .arg(share.join(QLatin1String(", "))));
                             // The exit code means nothing after a crash, so a fixed status stands
                             // in for it.
                             ended(child, exitStatus == QProcess::NormalExit
                                              ? exitCode
                                              : int(RenderOptions::FileProblem));
                         });
        QObject::connect(child, &QProcess::errorOccurred, child,
                         [&, child](QProcess::ProcessError error) {
                             // A crash is reported here and through finished as well; counting it
                             // here too would count that child twice. A process that failed to
                             // start never sends finished.
                             if (error != QProcess::FailedToStart)
                                 return;
                             RenderCommand::say(child->errorString());
                             ended(child, RenderOptions::FileProblem);
                         });
        child->start();
        // Asked to stop when this program is interrupted, so it removes its
        // own part files.
        if (child->processId() > 0) {
            child->setProperty("pid", child->processId());
            InterruptCleanup::addProcess(child->processId(), true);
        }
    }
    // A failed start may be reported from within start(). If that was so for all children, quit()
    // has already been called without effect, and exec() would wait forever.
    if (done < count)
        loop.exec();
    progress.finish();
    // Must happen before the return, which removes the temporary folder. Sorting puts the files
    // back in the order given, which the shares had interleaved.
    if (manifest) {
        for (int job = 0; job < count; ++job)
            manifest->addFrom(childManifest(job));
        manifest->sortAs(options.inputs);
    }
    return status;
}
