/*
 * Reads a file's size, times and inode with one stat call, for an index to keep and compare later.
 */
#include "fileidentity.h"

#include <QFile>

#include <sys/stat.h>

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    constexpr qint64 perSecond = 1000000000;
    FileIdentity identity;
    identity.size = qint64(status.st_size);
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    identity.modified = qint64(status.st_mtim.tv_sec) * perSecond + status.st_mtim.tv_nsec;
    identity.changed = qint64(status.st_ctim.tv_sec) * perSecond + status.st_ctim.tv_nsec;
    identity.inode = quint64(status.st_ino);
    return identity;
}
