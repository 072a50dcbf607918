/*
 * Checks how much memory a recording may take and what happens when it needs more. A table of
 * made-up proc and cgroup files is written under a temporary root, and MemoryBudget works out the
 * free room from them. The other tests use the real machine: a huge estimate makes both the whole
 * load and the follower refuse a file, and a builder that throws std::bad_alloc partway makes the
 * reader report a problem. The estimate is shared by the whole process, so a test that replaces it
 * must put it back.
 */
#include "mappingrawdata.h"
#include "memorybudget.h"
#include "recordingbuilder.h"
#include "recordingfollower.h"
#include "recordingloader.h"
#include "recordingwriter.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include "xmlhandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <new>

namespace {

using Files = QMap<QString, QByteArray>;

constexpr qint64 mebibyte = qint64(1) << 20;

// Estimates that much for any file while it lives.
class Estimate
{
public:
    // The size of the file is ignored. The setting is static and outlives this object, so the
    // destructor takes it back, which also happens when a failed QVERIFY returns from the test
    // early.
    explicit Estimate(qint64 bytes)
    {
        MemoryBudget::setEstimate([bytes](qint64) { return bytes; });
    }
    ~Estimate() { MemoryBudget::setEstimate({}); }
};

// The file name is escaped because a path holds characters, such as the dot, that mean something
// else in a pattern. The available megabytes differ from run to run, so any digits match there,
// while the needed ones must be exact.
QString refusalPattern(const QString &fileName, qint64 neededMegabytes)
{
    return QStringLiteral("^Not enough memory to open %1: it needs about %2 MB, and \\d+ MB are "
                          "available\\.$")
        .arg(QRegularExpression::escape(fileName))
        .arg(neededMegabytes);
}

} // namespace

Q_DECLARE_METATYPE(Files)

class TestMemoryBudget : public QObject
{
    Q_OBJECT

private slots:
    void memoryUnder_data();
    void memoryUnder();
    void thisMachineTellsItsMemory();
    void refusedBeforeReading();
    void failedAllocationInTheBuilderIsAProblem();
};

// Keys are paths relative to the root. Room under a limit is the limit less the usage, where
// inactive file pages count as free, and the smallest room found wins. For the parent's limit that
// is 500000000 - (300000000 - 100000000) = 300000000, below the system's 4096000000.
void TestMemoryBudget::memoryUnder_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<qint64>("expected");

    const QByteArray meminfo = "MemTotal:       8000000 kB\nMemFree:  100 kB\n"
                               "MemAvailable:    4000000 kB\n";
    // A kB in meminfo is 1024 bytes. The product, 4096000000, does not fit a 32-bit int, so one
    // factor is 64 bits wide.
    const qint64 system = 4000000 * qint64(1024);
    // -1 means that nothing could be found out, unlike the 0 of the last row, where a limit is
    // known and used up.
    QTest::newRow("nothing known") << Files{} << qint64(-1);
    QTest::newRow("system only") << Files{{"proc/meminfo", meminfo}} << system;
    QTest::newRow("version 2, no limit") << Files{{"proc/meminfo", meminfo},
                                                  {"proc/self/cgroup", "0::/app\n"},
                                                  {"sys/fs/cgroup/app/memory.max", "max\n"},
                                                  {"sys/fs/cgroup/app/memory.current", "1000\n"}}
                                         << system;
    // The parent's limit holds too; the page cache that can go back is room.
    QTest::newRow("version 2, a parent's limit")
        << Files{{"proc/meminfo", meminfo},
                 {"proc/self/cgroup", "0::/app/run\n"},
                 {"sys/fs/cgroup/app/memory.max", "500000000\n"},
                 {"sys/fs/cgroup/app/memory.current", "300000000\n"},
                 {"sys/fs/cgroup/app/memory.stat", "anon 1\ninactive_file 100000000\n"},
                 {"sys/fs/cgroup/app/run/memory.max", "max\n"},
                 {"sys/fs/cgroup/app/run/memory.current", "200000000\n"}}
        << qint64(300000000);
    // Inside a container the group is the mount's own root.
    QTest::newRow("version 2, the group's own root")
        << Files{{"proc/meminfo", meminfo},
                 {"proc/self/cgroup", "0::/\n"},
                 {"sys/fs/cgroup/memory.max", "1000000\n"},
                 {"sys/fs/cgroup/memory.current", "250000\n"}}
        << qint64(750000);
    // The memory controller shares its line with another one, and that line is not the first.
    // 2000000000 - (1500000000 - 500000000) leaves 1000000000, less than the system has.
    QTest::newRow("version 1")
        << Files{{"proc/meminfo", meminfo},
                 {"proc/self/cgroup", "9:pids:/\n4:memory,foo:/box\n0::/\n"},
                 {"sys/fs/cgroup/memory/box/memory.limit_in_bytes", "2000000000\n"},
                 {"sys/fs/cgroup/memory/box/memory.usage_in_bytes", "1500000000\n"},
                 {"sys/fs/cgroup/memory/box/memory.stat", "total_inactive_file 500000000\n"}}
        << qint64(1000000000);
    // The limit is 2^63 - 4096. Even less the usage it is far above the system's amount, so the
    // system's is the smaller and wins.
    QTest::newRow("version 1, a number that means no limit")
        << Files{{"proc/meminfo", meminfo},
                 {"proc/self/cgroup", "4:memory:/box\n"},
                 {"sys/fs/cgroup/memory/box/memory.limit_in_bytes", "9223372036854771712\n"},
                 {"sys/fs/cgroup/memory/box/memory.usage_in_bytes", "1500000000\n"}}
        << system;
    // Nothing exists under the group's own path, so the files at the controller's root count: 3000
    // - 1000. There is no meminfo here, so the limit alone decides.
    QTest::newRow("version 1, the group's path not mounted")
        << Files{{"proc/self/cgroup", "4:memory:/elsewhere/box\n"},
                 {"sys/fs/cgroup/memory/memory.limit_in_bytes", "3000\n"},
                 {"sys/fs/cgroup/memory/memory.usage_in_bytes", "1000\n"}}
        << qint64(2000);
    // 1000 - 5000 is held at 0; a negative result could be taken for an unknown amount.
    QTest::newRow("over the limit leaves none")
        << Files{{"proc/meminfo", meminfo},
                 {"proc/self/cgroup", "0::/app\n"},
                 {"sys/fs/cgroup/app/memory.max", "1000\n"},
                 {"sys/fs/cgroup/app/memory.current", "5000\n"}}
        << qint64(0);
}

void TestMemoryBudget::memoryUnder()
{
    QFETCH(Files, files);
    QFETCH(qint64, expected);
    TemporaryFolder root;
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        // The keys have several levels, so the directories above a file are made before it is
        // written.
        QVERIFY(QDir().mkpath(QFileInfo(root.path(file.key())).path()));
        root.write(file.key(), file.value());
    }
    QCOMPARE(MemoryBudget::memoryUnder(root.path(QString())), expected);
}

void TestMemoryBudget::thisMachineTellsItsMemory()
{
    // Every Linux tells its available memory; a test run leaves room for a
    // recording of a megabyte.
    QVERIFY(MemoryBudget::available() > MemoryBudget::neededFor(mebibyte));
    QCOMPARE(
        MemoryBudget::check(QStringLiteral(ORVELLE_SOURCE_DIR "/tests/loading/format_example.xml")),
        std::nullopt);
}

void TestMemoryBudget::refusedBeforeReading()
{
    TemporaryFolder folder;
    const QString file = folder.write(QStringLiteral("run.xml"), RecordingWriter::grid(5, 2));
    // Declared before the follower and so destroyed after it: the estimate holds for as long as
    // the follower lives. In the message 2^50 bytes become 1073741824 MB.
    const Estimate huge(qint64(1) << 50);
    const QRegularExpression refusal(refusalPattern(file, (qint64(1) << 50) / mebibyte));

    const LoadResult whole = RecordingLoader::loadNow(file);
    QVERIFY(!whole.model);
    QVERIFY(whole.problem);
    QVERIFY2(refusal.match(whole.problem->text).hasMatch(), qPrintable(whole.problem->text));

    // Shown while it loads: refused before the first frame.
    RecordingFollower follower(file, RecordingFollower::Mode::Load);
    // The spies are connected before the start, so that no signal can be missed.
    QSignalSpy ready(&follower, &RecordingFollower::modelReady);
    QSignalSpy ended(&follower, &RecordingFollower::ended);
    follower.start();
    QVERIFY(ended.wait(5000));
    QCOMPARE(follower.state(), RecordingFollower::State::Failed);
    QCOMPARE(ready.size(), 0);
    QVERIFY(follower.problem());
    QVERIFY2(refusal.match(follower.problem()->text).hasMatch(),
             qPrintable(follower.problem()->text));
}

void TestMemoryBudget::failedAllocationInTheBuilderIsAProblem()
{
    // An allocation that fails in the builder, in the middle of the file.
    class Starved : public RecordingBuilder
    {
    public:
        // Calls recorded before the failure can be dropped, which is what the empty list is
        // checked for below.
        bool canDiscard() const override { return true; }
        void discard() override { calls.clear(); }
        void beginAgent(const QString &, const QString &) override
        {
            // The file must hold at least seven agents, or nothing is thrown and the read
            // completes.
            if (++agents == 7)
                throw std::bad_alloc();
        }
        int agents = 0;
    };
    TemporaryFolder folder;
    const QString file = folder.write(QStringLiteral("run.xml"), RecordingWriter::grid(5, 2));
    // Both ways into the reader must turn the exception into a problem: bytes fed by the caller,
    // and a file the reader opens itself.
    for (bool fed : {false, true}) {
        Starved builder;
        XMLHandler reader(file);
        bool complete = false;
        if (fed) {
            QFile bytes(file);
            QVERIFY(bytes.open(QIODevice::ReadOnly));
            reader.begin(&builder);
            complete =
                reader.feed(bytes.readAll().constData(), int(bytes.size())) && reader.finish();
        } else {
            complete = reader.parse(&builder);
        }
        QVERIFY(!complete);
        QVERIFY(builder.calls.isEmpty());
        // Only the start is compared, since the sizes that follow depend on the file and the
        // machine.
        QVERIFY2(reader.getProblem().text.startsWith(
                     QStringLiteral("Not enough memory to open %1: memory ran out while reading "
                                    "it (it needs about ")
                         .arg(file)),
                 qPrintable(reader.getProblem().text));
    }
}

ORVELLE_TEST_CLASS(TestMemoryBudget)

#include "test_memorybudget.moc"
