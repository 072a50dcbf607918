// orvelle-render under a real Slurm of one node on this machine: the
// documented job array over a folder of runs and the merge that waits for
// it, against the same work done here with --each.
#include "localslurm.h"
#include "recordingwriter.h"
#include "testclasses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

// Eight runs over four tasks give each task two: task 1 takes run1 and run5. A test below names
// run2 and run5, so runCount must stay above 5. With single digits the names also sort by text as
// by number; run10 would come before run2.
constexpr int runCount = 8;
constexpr int taskCount = 4;

QString runName(int i)
{
    return QStringLiteral("run%1").arg(i);
}

// A file that can't be opened gives the same empty array as an empty one, so two missing files
// compare equal.
QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing or malformed file gives an empty object, and lookups in it then give 0 or empty text
// instead of an error.
QJsonObject readJson(const QString &fileName)
{
    return QJsonDocument::fromJson(contents(fileName)).object();
}

// Each input's status in a task's manifest, by its run.
QHash<QString, QString> statuses(const QString &manifest)
{
    QHash<QString, QString> result;
    // baseName() cuts at the first dot, so a path ending in run3.xml is filed under run3, the name
    // runName(3) gives.
    for (const QJsonValue &entry : readJson(manifest).value(QStringLiteral("inputs")).toArray())
        result.insert(QFileInfo(entry[QStringLiteral("path")].toString()).baseName(),
                      entry[QStringLiteral("status")].toString());
    return result;
}

// Runs the renderer to its end and returns its exit code, or -1 when it didn't start, crashed or
// took over 60 seconds. In the timeout case errors is left as it was.
int render(const QStringList &arguments, QString *errors)
{
    QProcess process;
    process.start(QStringLiteral(ORVELLE_RENDER), arguments);
    if (!process.waitForFinished(60000)) {
        // The killed process is waited for, so that the QProcess isn't destroyed with its child
        // still running.
        process.kill();
        process.waitForFinished(2000);
        return -1;
    }
    *errors = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

// The tests share one output folder, out, and depend on Qt Test running the slots in the order
// they are declared: the first fills out, the second takes one table away, the third clears the
// tables but keeps the indexes.
class TestSlurmArray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        slurm = std::make_unique<LocalSlurm>(folder.filePath("slurm"));
        if (!slurm->start())
            QSKIP(qPrintable("no Slurm on this machine: " + slurm->reason()));
        QVERIFY(QDir().mkpath(folder.filePath("runs")));
        for (int i = 0; i < runCount; ++i) {
            QFile file(folder.filePath("runs/" + runName(i) + ".xml"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The two arguments repeat only after six runs: run0 and run6 both get (2, 3), while
            // run5 gets (4, 4). Neighbouring runs thus differ, and a table filed under its
            // neighbour's name would show.
            file.write(RecordingWriter::grid(2 + i % 3, 3 + i % 2));
        }
        // The same work on this machine, one process.
        QVERIFY(QDir().mkpath(folder.filePath("local")));
        QStringList recordings;
        for (int i = 0; i < runCount; ++i)
            recordings << folder.filePath("runs/" + runName(i) + ".xml");
        QString errors;
        QCOMPARE(render(QStringList{"--each", "--quiet", "--table", "frames", "-o",
                                    folder.filePath("local/{name}.frames.csv.gz"), "--"} +
                            recordings,
                        &errors),
                 0);
        QStringList tables;
        for (int i = 0; i < runCount; ++i)
            tables << folder.filePath("local/" + runName(i) + ".frames.csv.gz");
        QCOMPARE(render(QStringList{"--merge", "-o", folder.filePath("local/frames.csv.gz"), "--"} +
                            tables,
                        &errors),
                 0);
    }

    void cleanupTestCase() { slurm.reset(); }

    void arrayAndMergeEqualTheLocalRun()
    {
        const QString array = submit(false);
        QVERIFY(!array.isEmpty());
        QString output;
        // The array may still be running here, which is what puts the dependency to use. afterok
        // holds the merge until the array's tasks have all exited with 0; if one fails,
        // kill-on-invalid-dep cancels the merge instead of leaving it pending until ended() gives
        // up.
        const int submitted = slurm->command(
            "sbatch",
            {"--parsable", "--dependency=afterok:" + array, "--kill-on-invalid-dep=yes",
             "--mem=200M", "--export=ALL,ORVELLE_RENDER=" ORVELLE_RENDER,
             "--chdir=" + folder.path(), "--output=" + folder.filePath("merge.log"),
             script("merge.sbatch"), folder.filePath("out")},
            &output);
        QVERIFY2(submitted == 0, qPrintable(output));
        QVERIFY2(ended(output.trimmed()), qPrintable(contents(folder.filePath("merge.log"))));

        for (int i = 0; i < runCount; ++i) {
            const QString table = runName(i) + ".frames.csv.gz";
            // The compressed bytes are compared, so the renderer must write the same gzip stream
            // on both paths; a time stamp in the header would break this.
            QCOMPARE(contents(folder.filePath("out/tables/" + table)),
                     contents(folder.filePath("local/" + table)));
        }
        // Two missing merged tables would pass the comparison that follows, so the file is first
        // shown to have content.
        QVERIFY(!contents(folder.filePath("out/frames.csv.gz")).isEmpty());
        QCOMPARE(contents(folder.filePath("out/frames.csv.gz")),
                 contents(folder.filePath("local/frames.csv.gz")));
        QCOMPARE(QDir(folder.filePath("out/index")).entryList({"*.oidx"}, QDir::Files).size(),
                 runCount);

        // Task K of the array took the runs K, K + 4, ..., and said so.
        for (int task = 0; task < taskCount; ++task) {
            const QString manifest =
                folder.filePath(QStringLiteral("out/manifests/task-%1.json").arg(task));
            const QJsonObject read = readJson(manifest);
            QCOMPARE(read["shard"]["index"].toInt(), task);
            // A missing manifest reads as index 0, which would pass for task 0; the count of 4
            // catches it.
            QCOMPARE(read["shard"]["count"].toInt(), taskCount);
            QHash<QString, QString> expected;
            for (int i = task; i < runCount; i += taskCount)
                expected.insert(runName(i), QStringLiteral("done"));
            QCOMPARE(statuses(manifest), expected);
        }
    }

    void aSecondArrayDoesOnlyWhatIsMissing()
    {
        const QString kept = folder.filePath("out/tables/run2.frames.csv.gz");
        const QString lost = folder.filePath("out/tables/run5.frames.csv.gz");
        const QDateTime written = QFileInfo(kept).lastModified();
        // Two invalid times are equal, so without this a missing table would count as untouched.
        QVERIFY(written.isValid());
        QVERIFY(QFile::remove(lost));
        // run5 belongs to task 1, as 5 % 4 = 1. That task should report run1 skipped and run5
        // done, and the other three only skipped runs. The results are read at once, hence the
        // wait.
        QVERIFY(!submit(true).isEmpty());

        QCOMPARE(QFileInfo(kept).lastModified(), written);
        QCOMPARE(contents(lost), contents(folder.filePath("local/run5.frames.csv.gz")));
        for (int task = 0; task < taskCount; ++task) {
            const QHash<QString, QString> found =
                statuses(folder.filePath(QStringLiteral("out/manifests/task-%1.json").arg(task)));
            for (int i = task; i < runCount; i += taskCount)
                QCOMPARE(found.value(runName(i)),
                         i == 5 ? QStringLiteral("done") : QStringLiteral("skipped"));
        }
    }

    // A task cancelled while it runs leaves its runs to the next array.
    void anArrayAfterACancelledOneFinishesTheWork()
    {
        QDir tables(folder.filePath("out/tables"));
        for (const QString &table : tables.entryList(QDir::Files))
            QVERIFY(tables.remove(table));
        // Each task indexes its runs, then waits to be cancelled.
        const QString stalling = folder.filePath("stalling.sh");
        QFile wrapper(stalling);
        QVERIFY(wrapper.open(QIODevice::WriteOnly));
        // The script passes its arguments on unchanged and leaves its mark, such as stalled-0,
        // only after the renderer has returned. The long sleep then keeps the task alive for
        // scancel to end.
        wrapper.write("#!/bin/sh\n\"" ORVELLE_RENDER "\" \"$@\"\nstatus=$?\n"
                      "touch \"$STALLED-$SLURM_ARRAY_TASK_ID\"\nsleep 120\nexit $status\n");
        // Closing flushes the script to disk before a task runs it.
        wrapper.close();
        wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString stalled = folder.filePath("stalled");
        const QString array = submit(stalling, {"STALLED=" + stalled}, false);
        QVERIFY(!array.isEmpty());
        // Task 0's mark is enough, since scancel is given the id of the whole array.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(stalled + "-0"), 60000);
        QString output;
        QCOMPARE(slurm->command("scancel", {array}, &output), 0);
        // A failing squeue also counts as gone, because Slurm rejects the id of a job it has
        // already forgotten. The next array must not start while a cancelled task could still
        // write to out.
        QTRY_VERIFY_WITH_TIMEOUT(slurm->command("squeue", {"-h", "-j", array}, &output) != 0 ||
                                     output.trimmed().isEmpty(),
                                 60000);
        // Hidden files are listed too, so a partial table under a dot name would also fail the
        // test.
        QCOMPARE(tables.entryList(QDir::Files | QDir::Hidden), QStringList());

        QVERIFY(!submit(QStringLiteral(ORVELLE_RENDER), {}, true).isEmpty());
        for (int i = 0; i < runCount; ++i) {
            const QString table = runName(i) + ".frames.csv.gz";
            QCOMPARE(contents(tables.filePath(table)), contents(folder.filePath("local/" + table)));
        }
        for (int task = 0; task < taskCount; ++task) {
            const QString name = QStringLiteral("out/manifests/%1-%2.json");
            // The indexes of the earlier tests are still in out/index, so the index step has
            // nothing to do, while the deleted tables must be made again.
            for (const QString &status : statuses(folder.filePath(name.arg("index").arg(task))))
                QCOMPARE(status, QStringLiteral("skipped"));
            for (const QString &status : statuses(folder.filePath(name.arg("task").arg(task))))
                QCOMPARE(status, QStringLiteral("done"));
        }
    }

private:
    QString script(const QString &name) const
    {
        return QStringLiteral(ORVELLE_SOURCE_DIR "/scripts/slurm/") + name;
    }

    // Submits the documented array over the runs; its job id, or nothing
    // when it failed. With wait, returns once every task has ended.
    QString submit(bool wait) { return submit(QStringLiteral(ORVELLE_RENDER), {}, wait); }

    // The array with render as the program and more variables for it.
    QString submit(const QString &render, const QStringList &variables, bool wait)
    {
        // The array is numbered from 0, so four tasks are 0-3, and Slurm puts that number in place
        // of %a in the log's name. Commas separate the entries of --export, so no value may
        // contain one.
        QStringList arguments{"--parsable", QStringLiteral("--array=0-%1").arg(taskCount - 1),
                              "--chdir=" + folder.path(),
                              // The scripts ask for what a real sweep needs.
                              "--mem=200M", "--output=" + folder.filePath("task-%a.log"),
                              "--export=" +
                                  (QStringList{"ALL", "ORVELLE_RENDER=" + render} + variables)
                                      .join(QLatin1Char(','))};
        // sbatch hands whatever follows the script's name to the script, so its own options must
        // come before this.
        arguments << script("tables.sbatch") << folder.filePath("runs") << folder.filePath("out");
        QString output;
        const int status = slurm->command("sbatch", arguments, &output);
        // --parsable prints the job id, followed by a semicolon and the cluster's name if there is
        // one: "12;c1" gives 12.
        const QString job = output.trimmed().section(QLatin1Char(';'), 0, 0);
        // ended() is asked only when waiting; otherwise the caller gets the id of a job that may
        // not have started.
        if (status != 0 || (wait && !ended(job))) {
            qWarning("sbatch: %s %s", qPrintable(output),
                     contents(folder.filePath("task-0.log")).constData());
            return QString();
        }
        return job;
    }

    // Waits, a little at a time, until no task of the job is left; whether
    // every task completed well.
    bool ended(const QString &job) const
    {
        QString output;
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            // A failing squeue isn't taken for an empty queue here; it is asked again until the
            // deadline.
            if (slurm->command("squeue", {"-h", "-j", job}, &output) == 0 &&
                output.trimmed().isEmpty())
                break;
            QThread::msleep(100);
        }
        // After a timeout this is reached too, and the tasks still running then fail the test for
        // COMPLETED. With -o each record takes one line, so the lines can be judged one by one.
        if (slurm->command("scontrol", {"-o", "show", "job", job}, &output) != 0)
            return false;
        const QStringList tasks = output.trimmed().split(QLatin1Char('\n'));
        // Empty output splits into one empty line, which fails the test, so no records never means
        // success.
        return std::all_of(tasks.cbegin(), tasks.cend(), [](const QString &task) {
            return task.contains(QLatin1String("JobState=COMPLETED")) &&
                   task.contains(QLatin1String("ExitCode=0:0"));
        });
    }

    QTemporaryDir folder;
    // Declared after folder and so destroyed before it, since Slurm was started in a directory
    // inside that folder.
    std::unique_ptr<LocalSlurm> slurm;
};

ORVELLE_TEST_CLASS(TestSlurmArray)

#include "test_slurmarray.moc"
