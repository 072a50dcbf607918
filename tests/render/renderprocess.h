#ifndef RENDERPROCESS_H
#define RENDERPROCESS_H

#include <QString>
#include <QStringList>

class QProcess;
class QProcessEnvironment;

// The real orvelle-render run as its users run it, with a cache of the
// test's own.
struct RenderProcess
{
    int status = -1;
    QString out;
    QString err;

    // Started with XDG_CACHE_HOME at cacheHome; finish() waits for it.
    static QProcess *start(const QStringList &arguments, const QString &cacheHome);
    // Started with that environment, in workingDirectory when one is given.
    static QProcess *start(const QStringList &arguments, const QProcessEnvironment &environment,
                           const QString &workingDirectory = QString());
    static RenderProcess finish(QProcess *process);
    static RenderProcess run(const QStringList &arguments, const QString &cacheHome);
};

#endif
