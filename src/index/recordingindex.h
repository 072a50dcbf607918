#ifndef RECORDINGINDEX_H
#define RECORDINGINDEX_H

#include "fileidentity.h"
#include "indexcontent.h"

#include <QString>

#include <optional>

struct LoadResult;

// The indexes of recordings in one cache folder, one file each, named by a
// hash of the recording's path. An index is trusted only for the very file
// it was made from; one that is damaged, cut short, of another version or of
// another file is not used, and the caller reads the recording and writes
// its index anew. Writing goes through a part file of a name of its own,
// renamed into place once whole, so two processes indexing one recording
// each leave a whole index. The folder is kept under a limit by removing the
// indexes used least recently first; reading an index counts as a use. A
// folder that cannot be written only means indexes are not kept: writing
// then fails with the reason and nothing else changes.
class RecordingIndex
{
public:
    enum class Status
    {
        Usable,
        // No index of the recording yet, or the recording cannot be read.
        Missing,
        // Made from another state of the file, or of another file.
        Stale,
        // Damaged, cut short, of another version or not an index at all.
        NotUsable,
    };

    static constexpr qint64 defaultLimit = qint64(2) * 1024 * 1024 * 1024;
    static constexpr const char *suffix = ".oidx";

    // Indexes in that folder; in the user's cache when empty.
    explicit RecordingIndex(const QString &folder = QString());
    // The index folder in the user's cache, shared by the window and the
    // renderer.
    static QString defaultFolder();
    QString folder() const { return cacheFolder; }

    // At most that many bytes of indexes are kept.
    void setLimit(qint64 bytes) { limit = bytes; }
    qint64 getLimit() const { return limit; }

    // The file that holds the index of that recording.
    QString indexPath(const QString &recording) const;

    // Keeps the index; false with errorString() when it cannot be written.
    bool write(const IndexContent &content);
    // Keeps the index of a recording just loaded, whose file had that
    // identity before it was read: the index is not written when the file
    // changed meanwhile (it grows, or was replaced).
    bool write(const QString &recording, const FileIdentity &readFrom, const LoadResult &loaded);

    // The recording's index when it can be trusted; none otherwise, with
    // status() and errorString() saying why.
    std::optional<IndexContent> read(const QString &recording);

    // What the last read found.
    Status status() const { return lastStatus; }
    // Why the last write or read failed.
    QString errorString() const { return error; }

    // Removes the indexes used least recently until the folder holds at most
    // the limit, and part files left behind by writers that stopped.
    void trim();

private:
    bool failWrite(const QString &reason);
    std::optional<IndexContent> failRead(Status status, const QString &reason);

    QString cacheFolder;
    qint64 limit = defaultLimit;
    Status lastStatus = Status::Missing;
    QString error;
};

#endif
