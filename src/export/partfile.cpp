/*
 * Holds one temporary file at a time and moves it from create() to either commit() or discard().
 * While it exists, its path is also registered with InterruptCleanup, so a signal removes it as
 * the destructor would. Callers open partName() themselves and should close it before commit(), so
 * that the renamed file is complete.
 */
#include "partfile.h"

#include "interruptcleanup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

PartFile::PartFile(const QString &target) : target(target) {}

PartFile::~PartFile()
{
    discard();
}

bool PartFile::create()
{
    discard();
    const QFileInfo info(target);
    if (info.isDir())
        return fail(QCoreApplication::translate("PartFile", "it is a folder"));
    part = std::make_unique<QTemporaryFile>(info.absoluteDir().filePath(
        QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!part->open()) {
        // Copied out first, as the message belongs to the object that reset() destroys.
        const QString reason = part->errorString();
        part.reset();
        return fail(reason);
    }
    part->close();
    InterruptCleanup::addFile(part->fileName());
    return true;
}

QString PartFile::partName() const
{
    return part ? part->fileName() : QString();
}

bool PartFile::commit()
{
    if (!part)
        return fail(QCoreApplication::translate("PartFile", "nothing was written"));
    const QByteArray from = QFile::encodeName(part->fileName());
    // The hidden file starts private; the finished one gets what the umask
    // gives any new file.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives the
    // file 0644.
    umask(mask);
    chmod(from.constData(), 0666 & ~mask);
    if (std::rename(from.constData(), QFile::encodeName(target).constData()) != 0) {
        // Read before discard(), whose own system calls may change errno.
        const QString reason = qt_error_string(errno);
        discard();
        return fail(reason);
    }
    part->setAutoRemove(false);
    // Forgotten only after the rename: an interruption in between looks for the hidden name, which
    // is gone, and leaves the finished file alone.
    InterruptCleanup::removeFile(part->fileName());
    part.reset();
    return true;
}

void PartFile::discard()
{
    if (!part)
        return;
    // Removed first, forgotten after: an interruption in between finds
    // nothing left to remove rather than a file it no longer knows.
    const QString name = part->fileName();
    part.reset();
    InterruptCleanup::removeFile(name);
}

bool PartFile::fail(const QString &reason)
{
    // Both values go in with one call, so a %2 inside the target's name is left as it is.
    error = QCoreApplication::translate("PartFile", "cannot write %1: %2").arg(target, reason);
    return false;
}
