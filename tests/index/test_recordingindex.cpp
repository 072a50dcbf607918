/*
 * Tests the folder of index files around the format: when an index is found, when it counts as
 * stale, missing or not usable, and what a write does to the files beside it. Most tests write a
 * recording, store its index in a cache folder, disturb one of the two files through the file
 * system and then read again. The reason for a refusal is kept in the RecordingIndex and asked for
 * with status() after the read. System calls are used where Qt does not offer the step needed,
 * such as hard links, or where file times must be exact.
 */
#include "indexfixture.h"
#include "indexformat.h"
#include "mappingrawdata.h"
#include "recordingindex.h"
#include "recordingwriter.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Status = RecordingIndex::Status;

// What happens to the recording after its index was written. The two cases with an old time keep
// size and modification time, so these alone cannot give the change away.
enum class Change
{
    None,
    Appended,
    RewrittenWithOldTime,
    ReplacedWithOldTime,
    Touched,
    Removed,
};

// The part of the stored identity that is made to differ from the recording's file.
enum class Field
{
    Size,
    Modified,
    Changed,
    Inode,
};

// What is done to the index file itself, while the recording stays as it was.
enum class Damage
{
    Empty,
    CutShort,
    FlippedByte,
    OtherVersion,
    NotAnIndex,
};

// Reasons why an index cannot be stored: the first four lie in the folder, the last in the limit
// on its size.
enum class Blocked
{
    FolderIsAFile,
    FolderUnderAFile,
    ReadOnlyFolder,
    NoFileCanBeMade,
    LimitTooSmall,
};

// The file's times put back to what they were: its change time still moves.
void setTimes(const QString &path, const struct stat &status)
{
    // utimensat takes the access time first and the modification time second. It cannot set the
    // change time, which the system moves to the present with this very call.
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

void setModified(const QString &path, time_t seconds)
{
    // Sets the access time too, both to whole seconds since the epoch, which lets a test put files
    // in a known order of age without waiting.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct stat statusOf(const QString &path)
{
    // Zeroed first, so that a path that cannot be examined gives a status of zeros instead of
    // undefined values.
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

QStringList entries(const QString &folder)
{
    // Hidden files are listed as well, because part files have names that begin with a dot and
    // would otherwise go unnoticed. A folder that does not exist gives an empty list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(Blocked)

class TestRecordingIndex : public QObject
{
    Q_OBJECT

private slots:
    void readsBackWhatWasWritten()
    {
        TemporaryFolder folder;
        const IndexedRecording recording = IndexedRecording::write(
            folder.path(QStringLiteral("run.xml")), IndexedRecording::sample());
        RecordingIndex index(folder.path(QStringLiteral("cache")));
        QVERIFY2(index.write(recording.path, recording.identity, recording.loaded),
                 qPrintable(index.errorString()));
        // The folder holds the finished index and nothing else, so no part file stayed behind.
        QCOMPARE(entries(index.folder()),
                 QStringList{QFileInfo(index.indexPath(recording.path)).fileName()});
        // Another name of the same file (the folder is the working one)
        // finds the same index.
        const std::optional<IndexContent> read = index.read(QStringLiteral("./run.xml"));
        QVERIFY2(read, qPrintable(index.errorString()));
        QCOMPARE(index.status(), Status::Usable);
        compareWithModel(*read, *recording.loaded.model, recording.xml);
    }

    void trustedOnlyForTheSameFile_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Status>("status");
        QTest::newRow("unchanged") << Change::None << Status::Usable;
        QTest::newRow("grown") << Change::Appended << Status::Stale;
        QTest::newRow("rewritten in place, its old time put back")
            << Change::RewrittenWithOldTime << Status::Stale;
        QTest::newRow("replaced by one of the same size and time")
            << Change::ReplacedWithOldTime << Status::Stale;
        QTest::newRow("touched") << Change::Touched << Status::Stale;
        QTest::newRow("removed") << Change::Removed << Status::Missing;
    }

    void trustedOnlyForTheSameFile()
    {
        QFETCH(Change, change);
        QFETCH(Status, status);
        TemporaryFolder folder;
        const IndexedRecording recording = IndexedRecording::write(
            folder.path(QStringLiteral("run.xml")), IndexedRecording::sample());
        RecordingIndex index(folder.path(QStringLiteral("cache")));
        QVERIFY(index.write(recording.path, recording.identity, recording.loaded));

        // Taken before the change, as the cases below put these times back or count from them.
        const struct stat before = statusOf(recording.path);
        // The same size: one digit of a coordinate differs.
        QByteArray other = recording.xml;
        other.replace("c=\"10 50\"", "c=\"11 50\"");
        QCOMPARE(other.size(), recording.xml.size());
        switch (change) {
        case Change::None:
            break;
        case Change::Appended:
            folder.append(QStringLiteral("run.xml"), "\n");
            break;
        case Change::RewrittenWithOldTime: {
            QFile file(recording.path);
            // ReadWrite opens without truncating, so the bytes are replaced in place and the file
            // keeps its inode. With size and modification time also the same, just the change time
            // differs.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(other), other.size());
            // Closed before the times are set: buffered bytes written out later would move the
            // modification time again.
            file.close();
            setTimes(recording.path, before);
            break;
        }
        case Change::ReplacedWithOldTime: {
            const QString replacement = folder.write(QStringLiteral("new.xml"), other);
            setTimes(replacement, before);
            // The rename puts another file, with an inode of its own, under the recording's name,
            // while size and modification time match those of the old one.
            QVERIFY(::rename(QFile::encodeName(replacement).constData(),
                             QFile::encodeName(recording.path).constData()) == 0);
            break;
        }
        case Change::Touched: {
            // The access time stays and the modification time moves by exactly one second, with
            // the content untouched. An index is thus expected to be stale even when the bytes are
            // the same.
            const struct timespec times[2] = {before.st_atim,
                                              {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(recording.path).constData(), times, 0),
                     0);
            break;
        }
        case Change::Removed:
            // The index file is still in its folder, yet the expected status is Missing, not
            // Stale, since there is no recording left to compare it with.
            QVERIFY(QFile::remove(recording.path));
            break;
        }
        QCOMPARE(index.read(recording.path).has_value(), status == Status::Usable);
        QCOMPARE(index.status(), status);
    }

    // Each part of the identity alone decides: an index that differs in one
    // is not the recording's.
    void eachIdentityFieldCounts_data()
    {
        QTest::addColumn<Field>("field");
        QTest::newRow("size") << Field::Size;
        QTest::newRow("modification time") << Field::Modified;
        QTest::newRow("change time") << Field::Changed;
        QTest::newRow("inode") << Field::Inode;
    }

    void eachIdentityFieldCounts()
    {
        QFETCH(Field, field);
        TemporaryFolder folder;
        IndexedRecording recording = IndexedRecording::write(folder.path(QStringLiteral("run.xml")),
                                                             IndexedRecording::sample());
        // A reference into the fixture's content, so the index gets the altered identity while the
        // file on disk stays unchanged.
        FileIdentity &identity = recording.content.identity;
        switch (field) {
        case Field::Size:
            ++identity.size;
            break;
        case Field::Modified:
            ++identity.modified;
            break;
        case Field::Changed:
            ++identity.changed;
            break;
        case Field::Inode:
            ++identity.inode;
            break;
        }
        RecordingIndex index(folder.path(QStringLiteral("cache")));
        // This overload takes the identity as the content has it, which is how an index that does
        // not match its file can be stored at all. The one that takes a load result refuses a
        // recording that has changed.
        QVERIFY(index.write(recording.content));
        QVERIFY(!index.read(recording.path));
        QCOMPARE(index.status(), Status::Stale);
    }

    void damagedIndexIsNotUsedAndWrittenAnew_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::newRow("empty") << Damage::Empty;
        QTest::newRow("cut short") << Damage::CutShort;
        QTest::newRow("a flipped byte") << Damage::FlippedByte;
        QTest::newRow("another version") << Damage::OtherVersion;
        QTest::newRow("not an index") << Damage::NotAnIndex;
    }

    void damagedIndexIsNotUsedAndWrittenAnew()
    {
        QFETCH(Damage, damage);
        TemporaryFolder folder;
        const IndexedRecording recording = IndexedRecording::write(
            folder.path(QStringLiteral("run.xml")), IndexedRecording::sample());
        RecordingIndex index(folder.path(QStringLiteral("cache")));
        QVERIFY(index.write(recording.path, recording.identity, recording.loaded));
        const QString path = index.indexPath(recording.path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        switch (damage) {
        case Damage::Empty:
            bytes.clear();
            break;
        case Damage::CutShort:
            // Takes off the last half, rounded down: of 1001 bytes 501 remain.
            bytes.chop(bytes.size() / 2);
            break;
        case Damage::FlippedByte:
            // One bit in the middle byte changes, and the checksums are left alone.
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
            break;
        case Damage::OtherVersion:
            qToLittleEndian(IndexFormat::version + 1, bytes.data() + 8);
            // With matching checksums the version is the one thing left to refuse.
            bytes = resealed(bytes);
            break;
        case Damage::NotAnIndex:
            bytes = recording.xml;
            break;
        }
        // Truncated because the new bytes may be shorter, and the rest of the old index would
        // otherwise stay behind them.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        QVERIFY(!index.read(recording.path));
        QCOMPARE(index.status(), Status::NotUsable);
        QVERIFY(!index.errorString().isEmpty());
        // A damaged index must not stand in the way of the next one: the write replaces it, and
        // the read that follows succeeds.
        QVERIFY(index.write(recording.path, recording.identity, recording.loaded));
        QVERIFY(index.read(recording.path));
    }

    // An index file put in the place of another recording's, for the very
    // same file under another name, is refused by the path it names.
    void indexOfAnotherRecordingIsNotUsed()
    {
        TemporaryFolder folder;
        const IndexedRecording recording = IndexedRecording::write(
            folder.path(QStringLiteral("run.xml")), IndexedRecording::sample());
        const QString other = folder.path(QStringLiteral("other.xml"));
        // A hard link gives one file two names, so size, times and inode are equal for both and
        // the identity cannot tell them apart.
        QVERIFY(::link(QFile::encodeName(recording.path).constData(),
                       QFile::encodeName(other).constData()) == 0);
        RecordingIndex index(folder.path(QStringLiteral("cache")));
        // The identity is taken anew, since making the link moved the file's change time and the
        // one from before the load no longer fits.
        QVERIFY(index.write(recording.path, *FileIdentity::of(recording.path), recording.loaded));
        QVERIFY(QFile::copy(index.indexPath(recording.path), index.indexPath(other)));
        // The index is still good under its own name, which leaves the path as the reason for the
        // refusal that follows.
        QVERIFY(index.read(recording.path));
        QVERIFY(!index.read(other));
        QCOMPARE(index.status(), Status::Stale);
    }

    void recordingChangedWhileReadIsNotIndexed()
    {
        TemporaryFolder folder;
        const IndexedRecording recording = IndexedRecording::write(
            folder.path(QStringLiteral("run.xml")), IndexedRecording::sample());
        // The fixture took the identity before it loaded the file, so a byte added now looks like
        // a recording that grew during the load.
        folder.append(QStringLiteral("run.xml"), "\n");
        RecordingIndex index(folder.path(QStringLiteral("cache")));
        QVERIFY(!index.write(recording.path, recording.identity, recording.loaded));
        QVERIFY(!index.errorString().isEmpty());
        // The refused write must leave nothing in the folder, not even a part file.
        QVERIFY(entries(index.folder()).isEmpty());
    }

    void leastRecentlyUsedGoFirst()
    {
        TemporaryFolder folder;
        RecordingIndex index(folder.path(QStringLiteral("cache")));
        std::vector<IndexedRecording> recordings;
        for (const char *name : {"a.xml", "b.xml", "c.xml", "d.xml"})
            recordings.push_back(IndexedRecording::write(folder.path(QLatin1String(name)),
                                                         IndexedRecording::sample()));
        for (int i = 0; i < 3; ++i)
            QVERIFY(index.write(recordings.at(i).content));
        // The recordings have the same XML and names of equal length, so the size of one index
        // serves as the measure for the others.
        const qint64 size = QFileInfo(index.indexPath(recordings.at(0).path)).size();
        // Written long ago in the order a, b, c; then a is used.
        for (int i = 0; i < 3; ++i)
            setModified(index.indexPath(recordings.at(i).path), 1000000 + i * 1000);
        // The read has to mark the index as used. Without that, a would still be the oldest and
        // the first to go.
        QVERIFY(index.read(recordings.at(0).path));
        // Part files: one a writer left behind long ago, one being written.
        const QString abandoned = folder.write(QStringLiteral("cache/.x.AbCdEf.part"), "x");
        // The age decides what becomes of a part file: this one is old and must go, while the next
        // keeps its fresh time and must stay, as a writer may still be busy with it.
        setModified(abandoned, 1000000);
        folder.write(QStringLiteral("cache/.y.GhIjKl.part"), "y");
        folder.write(QStringLiteral("cache/notes.txt"), "kept");

        // Room for two and a half indexes. If one takes 1000 bytes, the limit is 2500 and the
        // fourth write brings the sum to 4000; removing b leaves 3000, removing c leaves 2000, and
        // a and d remain.
        index.setLimit(size * 5 / 2);
        QVERIFY(index.write(recordings.at(3).content));
        QStringList kept;
        for (const IndexedRecording &recording : recordings) {
            if (QFile::exists(index.indexPath(recording.path)))
                kept << QFileInfo(recording.path).fileName();
        }
        // The extra parentheses keep the macro from taking the comma between the braces as the end
        // of an argument.
        QCOMPARE(kept, (QStringList{"a.xml", "d.xml"}));
        QVERIFY(!QFile::exists(abandoned));
        QVERIFY(QFile::exists(folder.path(QStringLiteral("cache/.y.GhIjKl.part"))));
        QVERIFY(QFile::exists(folder.path(QStringLiteral("cache/notes.txt"))));
    }

    void unwritableFolderOnlyCostsTheIndex_data()
    {
        QTest::addColumn<Blocked>("blocked");
        QTest::newRow("the folder is a file") << Blocked::FolderIsAFile;
        QTest::newRow("the folder lies under a file") << Blocked::FolderUnderAFile;
        QTest::newRow("a read-only folder") << Blocked::ReadOnlyFolder;
        // Even the superuser makes no file there.
        QTest::newRow("a folder of the system's") << Blocked::NoFileCanBeMade;
        QTest::newRow("a limit below the index") << Blocked::LimitTooSmall;
    }

    void unwritableFolderOnlyCostsTheIndex()
    {
        QFETCH(Blocked, blocked);
        TemporaryFolder folder;
        const IndexedRecording recording = IndexedRecording::write(
            folder.path(QStringLiteral("run.xml")), IndexedRecording::sample());
        QString cache = folder.path(QStringLiteral("cache"));
        switch (blocked) {
        case Blocked::FolderIsAFile:
            folder.write(QStringLiteral("cache"), "a file");
            break;
        case Blocked::FolderUnderAFile:
            folder.write(QStringLiteral("cache"), "a file");
            // A path below a plain file cannot be made into a folder, so creating it fails even
            // for the superuser.
            cache += QLatin1String("/index");
            break;
        case Blocked::ReadOnlyFolder:
            // Permission bits do not hold the superuser back, so the write would succeed and the
            // test would fail without cause.
            if (::geteuid() == 0)
                QSKIP("the superuser writes into read-only folders");
            QVERIFY(QDir().mkpath(cache));
            // The folder can still be entered and listed, but no file can be created in it.
            QVERIFY(QFile::setPermissions(cache, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            break;
        case Blocked::NoFileCanBeMade:
            cache = QStringLiteral("/proc/self");
            break;
        case Blocked::LimitTooSmall:
            break;
        }
        RecordingIndex index(cache);
        // The limit is in bytes, and an index of the sample is larger than 100. The folder itself
        // could be written here.
        if (blocked == Blocked::LimitTooSmall)
            index.setLimit(100);
        QVERIFY(!index.write(recording.path, recording.identity, recording.loaded));
        QVERIFY(!index.errorString().isEmpty());
        QVERIFY(!index.read(recording.path));
        // Missing rather than NotUsable: nothing was stored, so there is no damaged file to
        // report.
        QCOMPARE(index.status(), Status::Missing);
        // This folder belongs to the system and has files of its own, so neither the check for
        // emptiness nor the change of permissions below applies to it.
        if (blocked == Blocked::NoFileCanBeMade)
            return;
        if (QFileInfo(cache).isDir())
            QVERIFY(entries(cache).isEmpty());
        // Gives back the right to write, which the read-only case took away, so that the temporary
        // folder can be cleared.
        QFile::setPermissions(cache, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner);
    }

    // Writers of one recording at once, each with its own part file, and a
    // reader meanwhile: every read finds no index or a whole one.
    void concurrentWritersLeaveAWholeIndex()
    {
        TemporaryFolder folder;
        const IndexedRecording recording = IndexedRecording::write(
            folder.path(QStringLiteral("run.xml")), IndexedRecording::sample());
        const QString cache = folder.path(QStringLiteral("cache"));
        // The threads count their failures instead of using the test macros, which just return
        // from the function they stand in; the sum is checked once all threads have ended.
        std::atomic_int failures{0};
        std::atomic_bool writing{true};
        std::vector<std::thread> writers;
        for (int w = 0; w < 4; ++w) {
            // Everything is captured by reference, which holds because the threads are joined
            // before these locals go. Each thread has a RecordingIndex of its own, as the object
            // keeps the status and error of its last call. Four writers with 25 rounds make 100
            // writes to one path.
            writers.emplace_back([&] {
                RecordingIndex index(cache);
                for (int i = 0; i < 25; ++i) {
                    if (!index.write(recording.content))
                        ++failures;
                }
            });
        }
        int reads = 0;
        std::thread reader([&] {
            RecordingIndex index(cache);
            while (writing) {
                // Missing is allowed, since the reader may come before the first index is in
                // place. Stale or NotUsable would mean that it saw a file that was half written or
                // did not fit.
                if (!index.read(recording.path) && index.status() != Status::Missing)
                    ++failures;
                // A plain int is enough: the reader alone changes it, and the main thread looks at
                // it after the join.
                ++reads;
            }
        });
        for (std::thread &writer : writers)
            writer.join();
        // Cleared after the last writer has ended, so the reader runs alongside all of them, and
        // before its own join, which would otherwise wait forever.
        writing = false;
        reader.join();
        QCOMPARE(failures.load(), 0);
        QVERIFY(reads > 0);
        // Whichever writer came last, one index file remains and all part files are gone.
        QCOMPARE(
            entries(cache),
            QStringList{QFileInfo(RecordingIndex(cache).indexPath(recording.path)).fileName()});
        QVERIFY(RecordingIndex(cache).read(recording.path));
    }
};

ORVELLE_TEST_CLASS(TestRecordingIndex)

#include "test_recordingindex.moc"
