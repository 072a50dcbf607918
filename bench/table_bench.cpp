// Measures Export Table and orvelle-render --table: every table into one
// SQLite database against the five tables as CSV, from one load of a
// generated recording, in the same run: the writers alone, and the two
// orvelle-render commands with their load.
#include "mappingrawdata.h"
#include "recordingloader.h"
#include "tablewriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Takes its list by value, so the sort leaves the caller's list in round order. It needs at least
// one value. With an even count the two middle values are averaged: {1, 2, 3, 4} has middle 2 and
// gives (2 + 3) / 2 = 2.5. The five and three rounds below give index 2 and index 1.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool generate(const QString &path)
{
    QProcess generator;
    generator.start(QStringLiteral(ORVELLE_GENERATOR),
                    {"--frames", "1500", "--agents", "100", "--emotions", "8", "--goals", "2",
                     "--beliefs", "2", "--seed", "3", "--dense", "--background", "", "--output",
                     path});
    // A wait of -1 has no time limit; the default of 30 seconds could cut a long run short.
    generator.waitForFinished(-1);
    return generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0;
}

// Seconds an orvelle-render command takes, or a negative number when it
// failed.
double timedCommand(const QString &folder, const QStringList &arguments)
{
    QProcess render;
    // The relative names after -o in the arguments land in this folder, next to the files the
    // writers made.
    render.setWorkingDirectory(folder);
    QElapsedTimer timer;
    // Started before the process is, so the figure includes starting the program and loading the
    // recording, not only the writing.
    timer.start();
    render.start(QStringLiteral(ORVELLE_RENDER), arguments);
    render.waitForFinished(-1);
    if (render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0) {
        std::fprintf(stderr, "orvelle-render %s failed\n", qPrintable(arguments.join(' ')));
        return -1;
    }
    return timer.nsecsElapsed() / 1e9;
}

// Seconds to write the tables, or a negative number when one failed; of
// them, the seconds after the last frame's rows (a database's indexes and
// its commit) go to afterRows.
double timedWrite(const MappingRawData &model, const QString &recording,
                  const QList<QPair<TableWriter::Kind, QString>> &tables,
                  double *afterRows = nullptr)
{
    // One clock runs over the whole list of tables, so five CSV files give one sum to set against
    // the single database.
    QElapsedTimer timer;
    timer.start();
    const qint64 frames = model.getFrames().size();
    qint64 rowsDone = -1;
    for (const auto &[kind, file] : tables) {
        TableWriter writer(model, recording);
        // The time is noted each time the progress reaches the last frame, so a later call or a
        // later table replaces an earlier one. What remains after it is the work that follows the
        // rows of the last table written.
        writer.setProgress([&](qint64 done, qint64) {
            if (done == frames)
                rowsDone = timer.nsecsElapsed();
            return true;
        });
        if (!writer.write(kind, file)) {
            std::fprintf(stderr, "%s\n", qPrintable(writer.errorString()));
            return -1;
        }
    }
    const qint64 elapsed = timer.nsecsElapsed();
    // With 3.0 s in all and the last rows done at 2.4 s, this gives 0.6. If the progress never
    // reached the last frame, rowsDone is still -1 and the share is 0.
    if (afterRows)
        *afterRows = rowsDone < 0 ? 0 : (elapsed - rowsDone) / 1e9;
    return elapsed / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Holds the recording and every output, and is removed with them when main returns, on the
    // failing paths too.
    QTemporaryDir folder;
    const QString recording = folder.filePath(QStringLiteral("tables.xml"));
    if (!generate(recording)) {
        std::fprintf(stderr, "could not generate %s\n", qPrintable(recording));
        return 1;
    }
    // Loaded once, before any timing, so that timedWrite measures the writers without the load.
    LoadResult loaded = RecordingLoader::loadNow(recording);
    if (!loaded.isClean()) {
        std::fprintf(stderr, "the generated recording did not load\n");
        return 1;
    }
    using Kind = TableWriter::Kind;
    const auto in = [&folder](const char *name) { return folder.filePath(QLatin1String(name)); };
    const QList<QPair<Kind, QString>> csv{{Kind::Agents, in("agents.csv")},
                                          {Kind::Emotions, in("emotions.csv")},
                                          {Kind::Goals, in("goals.csv")},
                                          {Kind::Beliefs, in("beliefs.csv")},
                                          {Kind::Frames, in("frames.csv")}};
    const QList<QPair<Kind, QString>> database{{Kind::All, in("all.sqlite")}};
    // The two take turns, so that a busier moment of the machine hits both.
    QList<double> csvSeconds, databaseSeconds, ratios, indexShares;
    for (int round = 0; round < 5; ++round) {
        csvSeconds << timedWrite(*loaded.model, recording, csv);
        double indexSeconds = 0;
        databaseSeconds << timedWrite(*loaded.model, recording, database, &indexSeconds);
        indexShares << indexSeconds / databaseSeconds.last();
        // A failed write is -1, and a ratio made from it would spoil the median, so the run ends
        // before one is added.
        if (csvSeconds.last() < 0 || databaseSeconds.last() < 0)
            return 1;
        // The ratio is taken within a round, and the median over those. It need not equal the
        // quotient of the printed seconds: CSV times 1, 2, 4 against database times 1.5, 2, 6 give
        // a median ratio of 1.5, while both median times are 2.
        ratios << databaseSeconds.last() / csvSeconds.last();
    }
    QList<double> csvCommand, databaseCommand, commandRatios;
    // All five tables go into one command, so that the CSV side starts the program once, as the
    // database side does.
    const QStringList csvTasks{
        recording,      "--table", "agents", "-o", "agents.csv", "--table", "emotions", "-o",
        "emotions.csv", "--table", "goals",  "-o", "goals.csv",  "--table", "beliefs",  "-o",
        "beliefs.csv",  "--table", "frames", "-o", "frames.csv"};
    const QStringList databaseTask{recording, "--table", "all", "-o", "all.sqlite"};
    for (int round = 0; round < 3; ++round) {
        csvCommand << timedCommand(folder.path(), csvTasks);
        databaseCommand << timedCommand(folder.path(), databaseTask);
        if (csvCommand.last() < 0 || databaseCommand.last() < 0)
            return 1;
        commandRatios << databaseCommand.last() / csvCommand.last();
    }
    // The commands wrote to the same names in the same folder as the writers, so the sizes are
    // those of the files as the last command round left them.
    qint64 csvBytes = 0;
    for (const auto &table : csv)
        csvBytes += QFileInfo(table.second).size();
    std::printf("| measurement | median | notes |\n|---|---|---|\n");
    std::printf("| Every table into one SQLite database against the five tables as CSV, %.1f MB "
                "recording | %.2f x | %.2f s against %.2f s from one load; database %.1f MB, "
                "CSV %.1f MB (target <= 1.5 x); the indexes and the commit take %.0f %% of "
                "the database's time |\n",
                QFileInfo(recording).size() / 1e6, median(ratios), median(databaseSeconds),
                median(csvSeconds), QFileInfo(database.first().second).size() / 1e6, csvBytes / 1e6,
                100 * median(indexShares));
    std::printf("| orvelle-render --table all -o FILE.sqlite against the five tables as CSV in "
                "one command, the same recording | %.2f x | %.2f s against %.2f s, each with "
                "its load |\n",
                median(commandRatios), median(databaseCommand), median(csvCommand));
    return 0;
}
