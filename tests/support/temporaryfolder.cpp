/*
 * Runs a test inside its own temporary directory: relative names resolve there from construction
 * until destruction, and a fixture that cannot be written aborts through qFatal.
 */
#include "temporaryfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TemporaryFolder::TemporaryFolder() : previous(QDir::currentPath())
{
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        qFatal("cannot enter a temporary working directory");
}

TemporaryFolder::~TemporaryFolder()
{
    // Members are destroyed after this body, so the process has left the directory before
    // QTemporaryDir removes it.
    QDir::setCurrent(previous);
}

QString TemporaryFolder::write(const QString &name, const QByteArray &content) const
{
    QFile file(dir.filePath(name));
    // Opening a file for writing does not create missing parent folders.
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture %s", qPrintable(file.fileName()));
    return QFileInfo(file).absoluteFilePath();
}

void TemporaryFolder::append(const QString &name, const QByteArray &content) const
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::Append) || file.write(content) != content.size())
        qFatal("cannot add to the fixture %s", qPrintable(file.fileName()));
}

QString TemporaryFolder::path(const QString &name) const
{
    return dir.filePath(name);
}
