/*
 * Keeps one index file per recording in a cache folder and hands its content back only while the
 * recording still has the identity it had when indexed. Both write overloads end in the one that
 * encodes the content, fills a part file, renames it to the path from indexPath and then calls
 * trim. read derives the same path and goes from the cheap checks to the full decode. The two
 * sides share the modification time: read renews it, and trim removes files in its order. Failures
 * leave their reason in error, and lastStatus changes only through read.
 */
#include "recordingindex.h"

#include "indexformat.h"
#include "mappingrawdata.h"
#include "recordingloader.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A recording is known by its path with links resolved, so that two names
// of one file share its index.
QString absolutePath(const QString &recording)
{
    const QFileInfo info(recording);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist; the absolute path then stands in,
    // with its links unresolved.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Part files are hidden, beside the index they become.
bool isPartFile(const QString &name)
{
    // Must match the template in write, or trim no longer finds the leftovers.
    return name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".part"));
}

// A part file this old belongs to a writer that stopped.
constexpr qint64 abandonedAfterSeconds = 3600;

} // namespace

// A relative folder is made absolute once, here, so a later change of working directory does not
// move the cache.
RecordingIndex::RecordingIndex(const QString &folder)
    : cacheFolder(folder.isEmpty() ? defaultFolder() : QDir(folder).absolutePath())
{
}

QString RecordingIndex::defaultFolder()
{
    // The window's own cache folder, named in full so that the renderer,
    // a program of another name, finds the same indexes.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QLatin1String("/Orvelle/orvelle/index");
}

QString RecordingIndex::indexPath(const QString &recording) const
{
    const QByteArray hash =
        QCryptographicHash::hash(absolutePath(recording).toUtf8(), QCryptographicHash::Sha256);
    // SHA-256 gives 64 hex digits; the first 40 make a name of fixed length without separators,
    // however long the path is.
    return cacheFolder + QLatin1Char('/') + QString::fromLatin1(hash.toHex().left(40)) +
           QLatin1String(suffix);
}

bool RecordingIndex::write(const IndexContent &content)
{
    error.clear();
    // Each frame time needs its offset: 3 times with no offsets, for example, are refused before
    // anything is encoded.
    if (content.offsets.size() != content.times.size())
        return failWrite(QStringLiteral("the frames' places in the file are not known"));
    const QByteArray bytes = IndexFormat::encode(content);
    // An index larger than the limit on its own would make the closing trim remove the other
    // indexes and then this one too.
    if (bytes.size() > limit)
        return failWrite(
            QStringLiteral("the index (%1 bytes) is larger than the cache's limit of %2 bytes")
                .arg(bytes.size())
                .arg(limit));
    if (!QDir().mkpath(cacheFolder))
        return failWrite(QStringLiteral("cannot make the folder %1").arg(cacheFolder));

    const QString target = indexPath(content.recording);
    const QFileInfo targetInfo(target);
    // The part file lies in the target's own folder because rename cannot cross file systems.
    QTemporaryFile part(targetInfo.path() + QLatin1String("/.") + targetInfo.completeBaseName() +
                        QLatin1String(".XXXXXX.part"));
    if (!part.open())
        return failWrite(
            QStringLiteral("cannot write in %1: %2").arg(cacheFolder, part.errorString()));
    // Writes are buffered, so a full disk may show only at the flush; close returns no result, so
    // the check comes before it.
    const bool written = part.write(bytes) == bytes.size() && part.flush();
    if (!written)
        return failWrite(QStringLiteral("cannot write %1: %2").arg(target, part.errorString()));
    // A temporary file starts out accessible to its owner alone; the wider permissions are set
    // before the index appears under its final name.
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    part.close();
    // rename(2) replaces an index written meanwhile by another process in
    // one step: whichever comes last stays, and both are whole.
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        return failWrite(QStringLiteral("cannot write %1: %2")
                             .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    // Until here, each early return lets the destructor delete the part file. After the rename,
    // the old name is no longer this object's to remove.
    part.setAutoRemove(false);
    trim();
    return true;
}

bool RecordingIndex::write(const QString &recording, const FileIdentity &readFrom,
                           const LoadResult &loaded)
{
    error.clear();
    if (!loaded.model)
        return failWrite(QStringLiteral("%1 was not loaded").arg(recording));
    // The identity is taken a second time, after the load, so readFrom must date from before it. A
    // file that has vanished counts as changed.
    const std::optional<FileIdentity> now = FileIdentity::of(recording);
    if (!now || *now != readFrom)
        return failWrite(QStringLiteral("%1 changed while it was read").arg(recording));
    return write(IndexContent::of(*loaded.model, absolutePath(recording), readFrom,
                                  loaded.frameOffsets, loaded.contentProblems));
}

std::optional<IndexContent> RecordingIndex::read(const QString &recording)
{
    error.clear();
    const std::optional<FileIdentity> now = FileIdentity::of(recording);
    if (!now)
        return failRead(Status::Missing, QStringLiteral("cannot read %1").arg(recording));
    const QString path = indexPath(recording);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failRead(Status::Missing, QStringLiteral("no index of %1").arg(recording));
    QString why;
    // Only the header is read at first, so a stale index is turned down without loading or
    // decoding its body.
    const std::optional<FileIdentity> indexed =
        IndexFormat::identityIn(file.read(IndexFormat::headerSize), &why);
    if (!indexed)
        return failRead(Status::NotUsable, why);
    if (*indexed != *now)
        return failRead(Status::Stale,
                        QStringLiteral("the index is of an earlier state of %1").arg(recording));
    // decode wants the whole index, header included, so reading starts over.
    file.seek(0);
    std::optional<IndexContent> content = IndexFormat::decode(file.readAll(), &why);
    if (!content)
        return failRead(Status::NotUsable, why);
    // The file name is only a shortened hash, so the path stored inside is compared as well, both
    // sides with links resolved.
    if (absolutePath(content->recording) != absolutePath(recording))
        return failRead(Status::Stale, QStringLiteral("the index is of another recording"));
    // Its time of use, for the limit: the least recently used go first.
    (void)::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0);
    // A failed time update is ignored: the content is already decoded, and the index merely keeps
    // its older place in the removal order.
    lastStatus = Status::Usable;
    return content;
}

void RecordingIndex::trim()
{
    QDir folder(cacheFolder);
    // Oldest first.
    const QFileInfoList entries = folder.entryInfoList(
        QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QFileInfoList indexes;
    qint64 total = 0;
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (isPartFile(name)) {
            // A younger part file may still be in use by another process, so it stays, and its
            // size is not counted.
            if (entry.lastModified().secsTo(now) > abandonedAfterSeconds)
                QFile::remove(entry.filePath());
        } else if (name.endsWith(QLatin1String(suffix))) {
            indexes << entry;
            total += entry.size();
        }
    }
    // With a limit of 20 and sizes 9, 8 and 7, oldest first, the total of 24 drops to 15 after one
    // removal and the loop stops.
    for (const QFileInfo &entry : std::as_const(indexes)) {
        if (total <= limit)
            break;
        // A file that cannot be removed stays in the total, so the next oldest goes instead.
        if (QFile::remove(entry.filePath()))
            total -= entry.size();
    }
}

bool RecordingIndex::failWrite(const QString &reason)
{
    error = reason;
    return false;
}

std::optional<IndexContent> RecordingIndex::failRead(Status status, const QString &reason)
{
    lastStatus = status;
    error = reason;
    return std::nullopt;
}
