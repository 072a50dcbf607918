// orvelle-render in a job array: the slice each task takes, what --resume
// leaves alone, and the manifest each process writes.
#include "csvrecords.h"
#include "recordingwriter.h"
#include "renderprocess.h"
#include "shard.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <sqlite3.h>

namespace {

using Run = RenderProcess;

// The SLURM variables of the surrounding shell are removed first, so that a test run inside a job
// array sees only the array it describes itself. The variables given are inserted afterwards,
// since the removal would otherwise take them out too.
Run run(const QStringList &arguments, const QHash<QString, QString> &variables = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_MIN", "SLURM_ARRAY_TASK_COUNT"})
        environment.remove(QLatin1String(name));
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    return RenderProcess::finish(RenderProcess::start(arguments, environment));
}

// The names are relative while the tests look up results with folder.path, so the process has to
// work inside the temporary folder. Position i holds run i, which lets a test compute the expected
// shard of a name from its index.
QStringList runs(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("run%1.xml").arg(i);
    return names;
}

// The number of frames cycles through 2, 3 and 4 with three agents each, so neighbouring
// recordings differ in length: run0 has 2 frames, run1 has 3, run2 has 4 and run3 has 2 again.
void writeRuns(const TemporaryFolder &folder, int count)
{
    for (int i = 0; i < count; ++i)
        folder.write(QStringLiteral("run%1.xml").arg(i), RecordingWriter::grid(2 + i % 3, 3));
}

// A file that is missing or isn't JSON gives an empty object, so the caller's comparisons fail on
// absent keys instead of needing a check of their own.
QJsonObject readJson(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Each input's status in a manifest, by its path.
QHash<QString, QString> statuses(const QJsonObject &manifest)
{
    // The hash drops the order of the inputs and folds a repeated path into one entry. Tests that
    // care about order or number therefore read the array itself or check the size.
    QHash<QString, QString> result;
    for (const QJsonValue &entry : manifest.value(QStringLiteral("inputs")).toArray())
        result.insert(entry[QStringLiteral("path")].toString(),
                      entry[QStringLiteral("status")].toString());
    return result;
}

// A new QFileInfo for each call reads the time from the disk again, where a kept one could return
// the time it had cached before a rerun.
qint64 modified(const QString &fileName)
{
    return QFileInfo(fileName).lastModified().toMSecsSinceEpoch();
}

// Two runs whose emotions differ, and a third like the first.
void writeMixedRuns(const TemporaryFolder &folder)
{
    folder.write("calm.xml", RecordingWriter::fromFrameLines(
                                 {"0: a happy=0.5 | b happy=1", "1: a happy=0.25 | b happy=0"}));
    // The emotions here share nothing with those of calm.xml, so a merged frames table needs
    // columns that no single input has. The frame numbers also jump from 0 to 2.
    folder.write("afraid.xml",
                 RecordingWriter::fromFrameLines({"0: a fear=1 surprise=0.5", "2: a fear=0"}));
    folder.write("again.xml", RecordingWriter::fromFrameLines({"0: x happy=0.75"}));
}

// Merged rows are expected in this order, with the odd one in the middle, so its columns have to
// be added after the first input and left empty again for the third.
QStringList mixedRuns()
{
    return {"calm.xml", "afraid.xml", "again.xml"};
}

// Gives the first column of the first row, or -1 if the query can't be prepared or has no row. A
// missing table thus can't be mistaken for an empty one, which counts 0.
qint64 count(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    qint64 result = -1;
    // The step is reached only when the preparation succeeded. If it failed, the statement is
    // still null, which sqlite3_finalize accepts, so one finalize serves both paths.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        result = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return result;
}

} // namespace

class TestCluster : public QObject
{
    Q_OBJECT

private slots:
    // The numbers in "taken" are positions in runs(files). Shard K/N takes position K and each Nth
    // one after it: 2/3 of 8 files gives 2 and 5, as the next, 8, is past the end.
    void shardArithmetic_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<int>("files");
        QTest::addColumn<QList<int>>("taken");
        QTest::newRow("first of three") << "0/3" << QStringList() << 8 << QList<int>{0, 3, 6};
        QTest::newRow("last of three") << "2/3" << QStringList() << 8 << QList<int>{2, 5};
        QTest::newRow("one of one") << "0/1" << QStringList() << 3 << QList<int>{0, 1, 2};
        // A shard beyond the last file is valid and simply empty, so an array larger than the list
        // of inputs doesn't make its surplus tasks fail.
        QTest::newRow("more shards than files") << "5/6" << QStringList() << 3 << QList<int>{};
        // Without SLURM_ARRAY_TASK_MIN the task numbers count from 0, so task 1 of 4 is slice 1/4
        // and takes files 1 and 5.
        QTest::newRow("slurm from 0")
            << "slurm" << QStringList{"SLURM_ARRAY_TASK_ID=1", "SLURM_ARRAY_TASK_COUNT=4"} << 8
            << QList<int>{1, 5};
        // The slice is the task number less the lowest one: 4 - 1 = 3, which gives slice 3/4 and
        // files 3 and 7. Used unshifted, task 4 would lie outside four slices.
        QTest::newRow("slurm from 1")
            << "slurm"
            << QStringList{"SLURM_ARRAY_TASK_ID=4", "SLURM_ARRAY_TASK_MIN=1",
                           "SLURM_ARRAY_TASK_COUNT=4"}
            << 8 << QList<int>{3, 7};
    }

    void shardArithmetic()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, variables);
        QFETCH(int, files);
        QFETCH(QList<int>, taken);
        // Default-constructed, this environment is empty rather than a copy of the system's, so
        // only the row's variables reach Shard::parse.
        QProcessEnvironment environment;
        // The split is at the first equals sign: section 0 to 0 is the name, and everything from
        // section 1 on is the value, even if it contains another equals sign.
        for (const QString &variable : variables)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        QString error;
        const std::optional<Shard> shard = Shard::parse(text, environment, &error);
        // QVERIFY2 returns from the test on failure, so the optional is not dereferenced below
        // when parsing gave nothing.
        QVERIFY2(shard, qPrintable(error));
        QStringList expected;
        for (int i : taken)
            expected << runs(files).at(i);
        QCOMPARE(shard->pick(runs(files)), expected);
    }

    // The message is a part of the expected error text, not the whole of it, because the test
    // looks for it with contains.
    void badShards_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("message");
        const QString needs = QStringLiteral("--shard needs K/N");
        // Indexes count from 0, so the last slice of four is 3/4 and 4/4 is already one too far.
        QTest::newRow("index past the count") << "4/4" << QStringList() << needs;
        QTest::newRow("negative") << "-1/3" << QStringList() << needs;
        QTest::newRow("no shards") << "1/0" << QStringList() << needs;
        QTest::newRow("not a slice") << "x" << QStringList() << needs;
        QTest::newRow("spaces") << " 1/3" << QStringList() << needs;
        QTest::newRow("no array") << "slurm" << QStringList()
                                  << "--shard slurm needs SLURM_ARRAY_TASK_ID";
        QTest::newRow("no count")
            << "slurm" << QStringList{"SLURM_ARRAY_TASK_ID=1"}
            << "--shard slurm needs SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT";
        // With two tasks counted from 0 the slices are 0 and 1, so task 2 has none. Both variables
        // are present and are numbers; only their combination is wrong.
        QTest::newRow("task outside the array")
            << "slurm" << QStringList{"SLURM_ARRAY_TASK_ID=2", "SLURM_ARRAY_TASK_COUNT=2"}
            << "is no slice";
    }

    void badShards()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, variables);
        QFETCH(QString, message);
        TemporaryFolder folder;
        writeRuns(folder, 2);
        QHash<QString, QString> environment;
        for (const QString &variable : variables)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        // The shard text is an argument of its own, so "-1/3" has to be read as the value of
        // --shard and not as another option for the expected message to appear.
        const Run result = run({"--each", "--table", "agents", "-o", "{name}.csv", "--shard", text,
                                "run0.xml", "run1.xml"},
                               environment);
        QCOMPARE(result.status, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // The inputs are valid recordings, so a table here would mean that work had begun before
        // the shard was refused.
        QVERIFY(!QFile::exists(folder.path("run0.csv")));
    }

    // Every file is taken by exactly one shard, whatever the task and
    // however many processes each shard runs.
    void shardsCoverEveryFileOnce_data()
    {
        // "written" is the pattern of each recording's output, with %1 for its base name. It is
        // empty for indexes, whose files are counted in the cache folder instead.
        QTest::addColumn<QStringList>("task");
        QTest::addColumn<QString>("jobs");
        QTest::addColumn<QString>("written");
        QTest::newRow("tables") << QStringList{"--table", "agents", "-o", "{name}.csv"} << "1"
                                << "%1.csv";
        QTest::newRow("tables with jobs")
            << QStringList{"--table", "agents", "-o", "{name}.csv"} << "2"
            << "%1.csv";
        QTest::newRow("indexes with jobs")
            << QStringList{"--index", "--cache-dir", "cache"} << "2" << QString();
    }

    void shardsCoverEveryFileOnce()
    {
        QFETCH(QStringList, task);
        QFETCH(QString, jobs);
        QFETCH(QString, written);
        TemporaryFolder folder;
        writeRuns(folder, 7);
        // Counts how often each input turns up over all three shards. A file left out makes the
        // hash too small, and one taken twice gets a count of 2.
        QHash<QString, int> taken;
        // Seven files over three shards split unevenly: shard 0 takes 0, 3 and 6, shard 1 takes 1
        // and 4, shard 2 takes 2 and 5. The shards run one after another in the same folder, so
        // each needs a manifest name of its own.
        for (int shard = 0; shard < 3; ++shard) {
            const QString manifest = QStringLiteral("shard%1.json").arg(shard);
            const Run result =
                run(QStringList{"--each", "--jobs", jobs, "--shard",
                                QStringLiteral("%1/3").arg(shard), "--manifest", manifest} +
                    task + runs(7));
            QCOMPARE(result.err, QString());
            QCOMPARE(result.status, 0);
            const QJsonObject read = readJson(folder.path(manifest));
            QCOMPARE(read["shard"]["index"].toInt(), shard);
            QCOMPARE(read["shard"]["count"].toInt(), 3);
            // In the order given, whichever process did each.
            QStringList paths;
            for (const QJsonValue &entry : read["inputs"].toArray())
                paths << entry["path"].toString();
            const Shard slice{shard, 3};
            QCOMPARE(paths, slice.pick(runs(7)));
            const QHash<QString, QString> done = statuses(read);
            for (auto it = done.cbegin(); it != done.cend(); ++it) {
                QCOMPARE(it.value(), QStringLiteral("done"));
                // A path that isn't among the inputs fails here too: indexOf gives -1, and -1 % 3
                // is -1 in C++, which equals no shard.
                QCOMPARE(runs(7).indexOf(it.key()) % 3, shard);
                ++taken[it.key()];
            }
        }
        QCOMPARE(taken.size(), 7);
        for (const QString &name : runs(7)) {
            QCOMPARE(taken.value(name), 1);
            if (!written.isEmpty())
                QVERIFY(QFile::exists(folder.path(written.arg(QFileInfo(name).baseName()))));
        }
        // Each recording must have one index file of its own. Two recordings sharing a name in the
        // cache would leave fewer than 7.
        if (written.isEmpty())
            QCOMPARE(QDir(folder.path("cache")).entryList({"*.oidx"}, QDir::Files).size(), 7);
    }

    void resumeDoesOnlyWhatIsMissingOrOld_data()
    {
        QTest::addColumn<QString>("jobs");
        QTest::newRow("one process") << "1";
        QTest::newRow("jobs") << "2";
    }

    // Runs the same command three times: in an empty folder, with everything up to date, and after
    // one output is removed and one recording made newer. The manifest tells what was decided, and
    // the file times show whether it was really so.
    void resumeDoesOnlyWhatIsMissingOrOld()
    {
        QFETCH(QString, jobs);
        TemporaryFolder folder;
        writeRuns(folder, 4);
        // Each -o belongs to the task before it, so each recording has two outputs. That lets the
        // test remove one of them and leave the other in place.
        const QStringList command = QStringList{"--each",     "--jobs",
                                                jobs,         "--resume",
                                                "--manifest", "m.json",
                                                "--table",    "agents",
                                                "-o",         "{name}.csv",
                                                "--plot",     "average",
                                                "-o",         "{name}-average.csv"} +
                                    runs(4);
        // --resume is already given on this first run, where no outputs exist, so it must not skip
        // anything or fail for want of them.
        QCOMPARE(run(command).status, 0);
        const QHash<QString, QString> first = statuses(readJson(folder.path("m.json")));
        QCOMPARE(first.size(), 4);
        for (const QString &status : first)
            QCOMPARE(status, QStringLiteral("done"));
        QHash<QString, qint64> before;
        for (const QString &file : QDir(folder.path(".")).entryList({"*.csv"}, QDir::Files))
            before.insert(file, modified(folder.path(file)));
        // Four recordings with two outputs each make 8 files. The check also keeps the later loop
        // over this hash from passing because it is empty.
        QCOMPARE(before.size(), 8);

        // Everything in place: nothing is written again.
        QTest::qWait(20);
        // The short wait before this run matters: a file rewritten within the same millisecond as
        // before would have an equal time and look untouched.
        QCOMPARE(run(command).status, 0);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(modified(folder.path(it.key())), it.value());
        for (const QString &status : statuses(readJson(folder.path("m.json"))))
            QCOMPARE(status, QStringLiteral("skipped"));

        // One output gone, one recording changed since its outputs.
        QVERIFY(QFile::remove(folder.path("run1-average.csv")));
        // setFileTime needs the file open, and ReadWrite keeps its contents, where WriteOnly alone
        // would empty the recording.
        QFile changed(folder.path("run2.xml"));
        QVERIFY(changed.open(QIODevice::ReadWrite));
        // Five seconds ahead puts the recording clearly after its outputs, even on a file system
        // that stores coarse times.
        QVERIFY(changed.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                    QFileDevice::FileModificationTime));
        changed.close();
        QCOMPARE(run(command).status, 0);
        const QHash<QString, QString> third = statuses(readJson(folder.path("m.json")));
        QCOMPARE(third.value("run0.xml"), QStringLiteral("skipped"));
        // The status belongs to the input as a whole: one missing output is enough to make it
        // "done" rather than "skipped", though run1.csv was still there.
        QCOMPARE(third.value("run1.xml"), QStringLiteral("done"));
        QCOMPARE(third.value("run2.xml"), QStringLiteral("done"));
        QCOMPARE(third.value("run3.xml"), QStringLiteral("skipped"));
        QVERIFY(QFile::exists(folder.path("run1-average.csv")));
        QCOMPARE(modified(folder.path("run0.csv")), before.value("run0.csv"));
        QVERIFY(modified(folder.path("run2.csv")) != before.value("run2.csv"));
        // Looks for ".part" anywhere in a name, among hidden files as well, which entryList leaves
        // out unless asked. No partly written output may remain after the three runs.
        QCOMPARE(
            QDir(folder.path(".")).entryList(QDir::Files | QDir::Hidden).filter(".part").size(), 0);
    }

    // The broken recording stands between two good ones, so the test also shows that a failure
    // neither stops the inputs after it nor shifts their place in the manifest.
    void manifestDescribesInputsAndOutputs()
    {
        TemporaryFolder folder;
        writeRuns(folder, 2);
        folder.write("broken.xml", "<not a recording");
        // The folder "out" isn't made beforehand, so the run has to create it for the manifest.
        // The "--" ends the options, and what follows is taken as input.
        const Run result = run({"--each", "--manifest", "out/m.json", "--table", "agents", "-o",
                                "{name}.csv.gz", "--table", "all", "-o", "{name}.sqlite", "--",
                                "run0.xml", "broken.xml", "run1.xml"});
        QCOMPARE(result.status, 1);
        const QJsonObject manifest = readJson(folder.path("out/m.json"));
        QVERIFY(!manifest["version"].toString().isEmpty());
        QVERIFY(manifest["commandLine"].toArray().contains(QStringLiteral("--manifest")));
        const QDateTime started =
            QDateTime::fromString(manifest["started"].toString(), Qt::ISODateWithMs);
        const QDateTime ended =
            QDateTime::fromString(manifest["ended"].toString(), Qt::ISODateWithMs);
        // Equal times are allowed, because a short run may begin and end within the same
        // millisecond.
        QVERIFY(started.isValid() && ended.isValid() && started <= ended);
        // The key is left out altogether when --shard isn't given, so a reader can tell an
        // unsharded run from shard 0 of 1.
        QVERIFY(!manifest.contains("shard"));
        const QJsonArray inputs = manifest["inputs"].toArray();
        QCOMPARE(inputs.size(), 3);

        const QJsonObject first = inputs.at(0).toObject();
        QCOMPARE(first["path"].toString(), QStringLiteral("run0.xml"));
        QCOMPARE(first["status"].toString(), QStringLiteral("done"));
        QCOMPARE(first["size"].toInteger(), QFileInfo(folder.path("run0.xml")).size());
        // Compared for equality, so the manifest must keep the milliseconds: a time cut to whole
        // seconds would differ from the file's own whenever that has a fraction.
        QCOMPARE(QDateTime::fromString(first["mtime"].toString(), Qt::ISODateWithMs),
                 QFileInfo(folder.path("run0.xml")).lastModified());
        QVERIFY(first["seconds"].toDouble() > 0);
        const QJsonArray outputs = first["outputs"].toArray();
        QCOMPARE(outputs.size(), 2);
        QCOMPARE(outputs.at(0)["path"].toString(), QStringLiteral("run0.csv.gz"));
        // The size is that of the compressed file on disk, not of the text inside it.
        QCOMPARE(outputs.at(0)["bytes"].toInteger(), QFileInfo(folder.path("run0.csv.gz")).size());
        // Two frames of three agents.
        QCOMPARE(outputs.at(0)["rows"].toInt(), 6);
        // For a database "rows" is an object with a count for each table, while for a single table
        // it is a plain number.
        QCOMPARE(outputs.at(1)["rows"]["agents"].toInt(), 6);

        const QJsonObject broken = inputs.at(1).toObject();
        QCOMPARE(broken["status"].toString(), QStringLiteral("failed"));
        QVERIFY2(broken["message"].toString().contains("broken.xml"),
                 qPrintable(broken["message"].toString()));
        // An output that wasn't finished must not claim a size. The check also holds if the list
        // of outputs is empty, since at(0) then gives an undefined value and toObject() an empty
        // object.
        QVERIFY(!broken["outputs"].toArray().at(0).toObject().contains("bytes"));
        QCOMPARE(inputs.at(2)["status"].toString(), QStringLiteral("done"));
        // Hidden files are listed too, so a temporary file left beside the manifest would show up
        // here.
        QCOMPARE(QDir(folder.path("out")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"m.json"});
    }

    // Every merged row is an input's row under its run, in the inputs'
    // order, with the union of their columns.
    void mergedTablesHoldEveryRunsRows_data()
    {
        // "suffix" is the format of the tables to be joined and "output" the name of the result.
        // The two may differ in compression, as in the row that joins .csv.gz files into a plain
        // .csv.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("output");
        QTest::newRow("agents") << "agents"
                                << ".csv"
                                << "all.csv";
        QTest::newRow("frames, whose emotions differ") << "frames"
                                                       << ".csv"
                                                       << "all.csv";
        QTest::newRow("compressed into plain") << "frames"
                                               << ".csv.gz"
                                               << "all.csv";
        QTest::newRow("compressed") << "emotions"
                                    << ".csv.gz"
                                    << "all.csv.gz";
    }

    // Works out the expected table from the inputs themselves: it reads each one in turn and walks
    // the merged rows beside it, so no cell values need to be written down here.
    void mergedTablesHoldEveryRunsRows()
    {
        QFETCH(QString, table);
        QFETCH(QString, suffix);
        QFETCH(QString, output);
        TemporaryFolder folder;
        writeMixedRuns(folder);
        QVERIFY(QDir().mkpath(folder.path("tables")));
        QCOMPARE(run(QStringList{"--each", "--table", table, "-o", "tables/{name}" + suffix} +
                     mixedRuns())
                     .status,
                 0);
        // The names follow the {name} pattern used above: calm.xml becomes tables/calm.csv, or
        // tables/calm.csv.gz when the suffix is compressed.
        QStringList inputs;
        for (const QString &name : mixedRuns())
            inputs << "tables/" + QFileInfo(name).baseName() + suffix;
        const Run merged = run(QStringList{"--merge"} + inputs + QStringList{"-o", output});
        QCOMPARE(merged.err, QString());
        QCOMPARE(merged.status, 0);

        QString error;
        const std::optional<CsvRecords> all = CsvRecords::read(folder.path(output), &error);
        QVERIFY2(all, qPrintable(error));
        const QStringList columns = all->names();
        QCOMPARE(columns.first(), QStringLiteral("run"));
        // The run comes first, then each column in the order in which it first appears among the
        // inputs. The comparison at the end thus checks the order as well as the set.
        QStringList expectedColumns{"run"};
        // Counts through the merged rows and isn't reset between inputs, so rows that are out of
        // order, missing or surplus come to light.
        qsizetype row = 0;
        for (const QString &input : std::as_const(inputs)) {
            const std::optional<CsvRecords> own = CsvRecords::read(folder.path(input), &error);
            QVERIFY2(own, qPrintable(error));
            // An input without rows would let the loop below pass without comparing anything.
            QVERIFY(!own->rows.isEmpty());
            const QStringList names = own->names();
            for (const QString &name : names) {
                if (!expectedColumns.contains(name))
                    expectedColumns << name;
            }
            for (const QList<QByteArray> &ownRow : own->rows) {
                // Checked before at(), which must not be called past the end. A merged table that
                // is too short then fails the test instead of aborting it.
                QVERIFY(row < all->rows.size());
                const QList<QByteArray> &mergedRow = all->rows.at(row++);
                QCOMPARE(mergedRow.size(), columns.size());
                // baseName stops at the first dot, so calm.csv.gz gives "calm" just as calm.csv
                // does. The run is compared without quotes, whereas the other cells are compared
                // byte for byte.
                QCOMPARE(CsvRecords::unquoted(mergedRow.first()), QFileInfo(input).baseName());
                for (qsizetype c = 1; c < columns.size(); ++c) {
                    // Cells are matched by column name, since a column may sit elsewhere in the
                    // input. One the input lacks gives -1 and must be empty in the merged row,
                    // such as mean:fear for the frames of calm.
                    const qsizetype from = names.indexOf(columns.at(c));
                    QCOMPARE(mergedRow.at(c), from < 0 ? QByteArray() : ownRow.at(from));
                }
            }
        }
        // All inputs are used up here, so anything left over in the merged table would be a row
        // that belongs to none of them.
        QCOMPARE(row, all->rows.size());
        QCOMPARE(columns, expectedColumns);
        // Fear comes only from afraid and happy only from the other two, so finding both shows
        // that the columns really come from different inputs.
        if (table == QLatin1String("frames"))
            QVERIFY(columns.contains("mean:fear") && columns.contains("mean:happy"));
    }

    void mergedDatabaseHoldsEveryRun()
    {
        TemporaryFolder folder;
        writeMixedRuns(folder);
        QCOMPARE(run(QStringList{"--each", "--table", "all", "-o", "{name}.sqlite"} + mixedRuns())
                     .status,
                 0);
        QVERIFY(QDir().mkpath(folder.path("out")));
        const Run merged = run(
            {"--merge", "calm.sqlite", "afraid.sqlite", "again.sqlite", "-o", "out/all.sqlite"});
        QCOMPARE(merged.err, QString());
        QCOMPARE(merged.status, 0);

        sqlite3 *db = nullptr;
        // Opened for reading only, so that SQLite reports a missing result instead of creating an
        // empty database in its place.
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(folder.path("out/all.sqlite")).constData(), &db,
                                 SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        QCOMPARE(count(db, "SELECT count(*) FROM runs"), 3);
        // The run is the input's name without its suffix, and the file is the input as it was
        // given on the command line.
        QCOMPARE(count(db, "SELECT count(*) FROM runs WHERE run = 'afraid' AND file = "
                           "'afraid.sqlite'"),
                 1);
        // Every table of the inputs, each input's rows under its run.
        sqlite3 *calm = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(folder.path("calm.sqlite")).constData(), &calm,
                                 SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        for (const char *table : {"agents", "emotions", "frames"}) {
            const qint64 own = count(calm, QStringLiteral("SELECT count(*) FROM %1").arg(table));
            // Being above 0 rules out both an empty table and the -1 of a failed query. Two failed
            // queries would otherwise compare equal below.
            QVERIFY(own > 0);
            QCOMPARE(
                count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE run = 'calm'").arg(table)),
                own);
            // A row without a run could not be traced to its input, and the counts by run would
            // not reveal it.
            QCOMPARE(
                count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE run IS NULL").arg(table)),
                0);
        }
        sqlite3_close(calm);
        // The frames of a run without fear have no fear.
        QCOMPARE(
            count(db,
                  "SELECT count(*) FROM frames WHERE run = 'calm' AND \"mean:fear\" IS NOT NULL"),
            0);
        // The counterpart of the check above: the fear values of afraid must have arrived, or
        // their absence from calm would prove nothing. The column name is in double quotes because
        // of its colon.
        QVERIFY(count(db, "SELECT count(*) FROM frames WHERE run = 'afraid' AND \"mean:fear\" IS "
                          "NOT NULL") > 0);
        sqlite3_close(db);
    }

    void badMerges_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("one input") << QStringList{"--merge", "a.csv", "-o", "all.csv"}
                                   << "--merge needs at least two tables to join, not 1";
        QTest::newRow("a table and a database")
            << QStringList{"--merge", "a.csv", "b.sqlite", "-o", "all.csv"}
            << "--merge takes tables of one kind: a.csv is a CSV table, b.sqlite is a database";
        // Runs are named after the file alone, without its folder, so both inputs would be run "a"
        // and their rows could not be told apart.
        QTest::newRow("same names in different folders")
            << QStringList{"--merge", "one/a.csv", "two/a.csv", "-o", "all.csv"}
            << "one/a.csv and two/a.csv would both be run 'a'";
        QTest::newRow("no output")
            << QStringList{"--merge", "a.csv", "b.csv"} << "--merge needs -o FILE";
        QTest::newRow("tables into a database")
            << QStringList{"--merge", "a.csv", "b.csv", "-o", "all.sqlite"}
            << "all.sqlite: tables of a CSV table join into a .csv or .csv.gz table";
        QTest::newRow("unknown kind") << QStringList{"--merge", "a.csv", "b.txt", "-o", "all.csv"}
                                      << "b.txt: unknown table format";
    }

    // b.sqlite and b.txt are never written, so the rows that use them show that the kind of an
    // input is judged by its name, before the file is needed.
    void badMerges()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        TemporaryFolder folder;
        for (const char *name : {"a.csv", "b.csv", "one/a.csv", "two/a.csv"})
            folder.write(QLatin1String(name), "x\n1\n");
        const Run result = run(arguments);
        QCOMPARE(result.status, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QVERIFY(!QFile::exists(folder.path("all.csv")));
    }

    // Both recordings go into a single picture here, so there is no output for each input whose
    // age could decide whether to skip it.
    void resumeNeedsRecordingsOneByOne()
    {
        TemporaryFolder folder;
        writeRuns(folder, 2);
        const Run result =
            run({"--resume", "--time", "0", "-o", "both.png", "run0.xml", "run1.xml"});
        QCOMPARE(result.status, 2);
        QVERIFY2(result.err.contains("--resume needs --each"), qPrintable(result.err));
    }

    // A folder already has the manifest's name, so the file could not be put there. The run must
    // refuse with status 2, as for other bad arguments, even though the recording is valid.
    void aManifestThatIsAFolderIsRefused()
    {
        TemporaryFolder folder;
        writeRuns(folder, 1);
        QVERIFY(QDir().mkpath(folder.path("m.json")));
        const Run result = run({"--each", "--manifest", "m.json", "--check", "run0.xml"});
        QCOMPARE(result.status, 2);
        QVERIFY2(result.err.contains("--manifest needs a file name"), qPrintable(result.err));
    }
};

ORVELLE_TEST_CLASS(TestCluster)

#include "test_cluster.moc"
