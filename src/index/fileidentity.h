#ifndef FILEIDENTITY_H
#define FILEIDENTITY_H

#include <QString>
#include <QtGlobal>

#include <optional>

// What tells one state of a file from any other: its size, its
// modification time in nanoseconds, its inode and its change time. A file
// written again in place with its old modification time put back still
// differs, as its change time moved.
struct FileIdentity
{
    qint64 size = 0;
    qint64 modified = 0;
    qint64 changed = 0;
    quint64 inode = 0;

    // The identity of the file as it is now; none when it cannot be looked
    // at or is not a regular file.
    static std::optional<FileIdentity> of(const QString &path);

    bool operator==(const FileIdentity &other) const
    {
        return size == other.size && modified == other.modified && changed == other.changed &&
               inode == other.inode;
    }
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }
};

#endif
