#include "renderprocess.h"

#include <QProcess>
#include <QProcessEnvironment>

QProcess *RenderProcess::start(const QStringList &arguments, const QString &cacheHome)
{
    auto *process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome);
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral(ORVELLE_RENDER), arguments);
    return process;
}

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
