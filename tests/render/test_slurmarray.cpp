// orvelle-render under a real Slurm of one node on this machine: the
// documented job array over a folder of runs and the merge that waits for
// it, against the same work done here with --each.
#include "localslurm.h"
#include "recordingwriter.h"
#include "testclasses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int runCount = 8;
constexpr int taskCount = 4;

QString runName(int i)
{
    return QStringLiteral("run%1").arg(i);
}

QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject readJson(const QString &fileName)
{
    return QJsonDocument::fromJson(contents(fileName)).object();
}

// Each input's status in a task's manifest, by its run.
QHash<QString, QString> statuses(const QString &manifest)
{
    QHash<QString, QString> result;
    for (const QJsonValue &entry : readJson(manifest).value(QStringLiteral("inputs")).toArray())
        result.insert(QFileInfo(entry[QStringLiteral("path")].toString()).baseName(),
                      entry[QStringLiteral("status")].toString());
    return result;
}

int render(const QStringList &arguments, QString *errors)
{
    QProcess process;
    process.start(QStringLiteral(ORVELLE_RENDER), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(2000);
        return -1;
    }
    *errors = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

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
        const QString array = submit({}, false);
        QVERIFY(!array.isEmpty());
        QString output;
        const int merged =
            slurm->command("sbatch",
                           {"--wait", "--dependency=afterok:" + array, "--kill-on-invalid-dep=yes",
                            "--mem=200M", "--export=ALL,ORVELLE_RENDER=" ORVELLE_RENDER,
                            "--chdir=" + folder.path(), "--output=" + folder.filePath("merge.log"),
                            script("merge.sbatch"), folder.filePath("out")},
                           &output, 180000);
        QVERIFY2(merged == 0, qPrintable(output + contents(folder.filePath("merge.log"))));

        for (int i = 0; i < runCount; ++i) {
            const QString table = runName(i) + ".frames.csv.gz";
            QCOMPARE(contents(folder.filePath("out/tables/" + table)),
                     contents(folder.filePath("local/" + table)));
        }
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
        QVERIFY(written.isValid());
        QVERIFY(QFile::remove(lost));
        QVERIFY(!submit({}, true).isEmpty());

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

private:
    QString script(const QString &name) const
    {
        return QStringLiteral(ORVELLE_SOURCE_DIR "/scripts/slurm/") + name;
    }

    // Submits the documented array over the runs; its job id, or nothing
    // when it failed. With wait, returns once every task has ended.
    QString submit(const QStringList &extra, bool wait)
    {
        QStringList arguments{"--parsable", QStringLiteral("--array=0-%1").arg(taskCount - 1),
                              "--chdir=" + folder.path(),
                              // The scripts ask for what a real sweep needs.
                              "--mem=200M", "--output=" + folder.filePath("task-%a.log"),
                              "--export=ALL,ORVELLE_RENDER=" ORVELLE_RENDER};
        if (wait)
            arguments << "--wait";
        arguments << extra << script("tables.sbatch") << folder.filePath("runs")
                  << folder.filePath("out");
        QString output;
        const int status = slurm->command("sbatch", arguments, &output, 180000);
        if (status != 0) {
            qWarning("sbatch: %s %s", qPrintable(output),
                     contents(folder.filePath("task-0.log")).constData());
            return QString();
        }
        return output.trimmed().section(QLatin1Char(';'), 0, 0);
    }

    QTemporaryDir folder;
    std::unique_ptr<LocalSlurm> slurm;
};

ORVELLE_TEST_CLASS(TestSlurmArray)

#include "test_slurmarray.moc"
