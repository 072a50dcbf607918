/*
 * Runs the real orvelle-render program and collects its exit status and its two output streams.
 * start() returns at once with a process that the caller hands to finish(), so a test can act
 * while the program runs; run() does both in one step.
 */
#include "renderprocess.h"

#include <QProcess>
#include <QProcessEnvironment>

QProcess *RenderProcess::start(const QStringList &arguments, const QString &cacheHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome);
    return start(arguments, environment);
}

QProcess *RenderProcess::start(const QStringList &arguments, const QProcessEnvironment &environment,
                               const QString &workingDirectory)
{
    auto *process = new QProcess;
    process->setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process->setWorkingDirectory(workingDirectory);
    process->start(QStringLiteral(ORVELLE_RENDER), arguments);
    return process;
}

// Takes ownership: the process is deleted here and the pointer must not be used afterwards. A
// program that crashed reports -1.
RenderProcess RenderProcess::finish(QProcess *process)
{
    if (!process->waitForFinished(60000))
        process->kill();
    RenderProcess result;
    result.status = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    result.out = QString::fromLocal8Bit(process->readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process->readAllStandardError());
    delete process;
    return result;
}

RenderProcess RenderProcess::run(const QStringList &arguments, const QString &cacheHome)
{
    return finish(start(arguments, cacheHome));
}
