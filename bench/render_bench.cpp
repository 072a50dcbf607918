// Measures orvelle-render's command forms against each other, as ratios
// from the same run: --each over ten recordings with two jobs against one,
// several tasks in one command against the slowest of them alone, and on a
// recording of about 200 MB a first picture and every task run again from
// the index against a whole read. Indexes are kept in a folder of the run's
// own; the rows that measure reading are run without them.
// Where the system shares the processors between sessions rather than
// processes (Linux's autogroup), a command's processes together get one
// session's share of a busy machine, whatever --jobs says; the same work as
// two commands in sessions of their own shows what two shares would give.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int recordings = 10;
constexpr int rounds = 3;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Agents (100 by default) with 5 emotions, a goal and a belief in 900
// frames: about 20 MB per 100 agents.
bool generate(const QString &path, int seed, int agents = 100)
{
    QProcess generator;
    generator.start(QStringLiteral(ORVELLE_GENERATOR),
                    {"--frames", "900", "--agents", QString::number(agents), "--emotions", "5",
                     "--goals", "1", "--beliefs", "1", "--seed", QString::number(seed), "--dense",
                     "--step", "0.5", "--background", "", "--output", path});
    generator.waitForFinished(-1);
    return generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0;
}

// Processor seconds of every child process waited for so far, and theirs.
double childrenCpu()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall-clock seconds of one orvelle-render command, and in *cpu its
// processor seconds with its children's; exits on failure.
double timed(const QString &folder, const QStringList &arguments, double *cpu = nullptr)
{
    const double cpuBefore = childrenCpu();
    QProcess render;
    render.setWorkingDirectory(folder);
    render.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    render.start(QStringLiteral(ORVELLE_RENDER), arguments + QStringList{"--quiet"});
    render.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (cpu)
        *cpu = childrenCpu() - cpuBefore;
    if (render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0) {
        std::fprintf(stderr, "orvelle-render %s failed\n", qPrintable(arguments.join(' ')));
        std::exit(1);
    }
    return seconds;
}

// Wall-clock seconds of several orvelle-render commands started at once,
// each in a session of its own; exits on failure.
double timedApart(const QString &folder, const QList<QStringList> &commands)
{
    std::vector<std::unique_ptr<QProcess>> renders;
    QElapsedTimer timer;
    timer.start();
    for (const QStringList &arguments : commands) {
        renders.push_back(std::make_unique<QProcess>());
        QProcess &render = *renders.back();
        render.setWorkingDirectory(folder);
        render.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        render.setChildProcessModifier([] { setsid(); });
        render.start(QStringLiteral(ORVELLE_RENDER), arguments + QStringList{"--quiet"});
    }
    for (const auto &render : renders) {
        render->waitForFinished(-1);
        if (render->exitStatus() != QProcess::NormalExit || render->exitCode() != 0) {
            std::fprintf(stderr, "orvelle-render %s failed\n",
                         qPrintable(render->arguments().join(' ')));
            std::exit(1);
        }
    }
    return timer.nsecsElapsed() / 1e9;
}

// The system's load average over the last minute.
double loadAverage()
{
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    // The programs run keep their indexes here, not in the user's cache.
    qputenv("XDG_CACHE_HOME", folder.filePath(QStringLiteral("user-cache")).toLocal8Bit());
    QStringList files;
    for (int seed = 1; seed <= recordings; ++seed) {
        const QString path = folder.filePath(QStringLiteral("run%1.xml").arg(seed));
        if (!generate(path, seed)) {
            std::fprintf(stderr, "could not generate %s\n", qPrintable(path));
            return 1;
        }
        files << path;
    }
    const double megabytes = QFileInfo(files.first()).size() / 1e6;
    std::printf("| measurement | median | notes |\n|---|---|---|\n");

    // The same tasks on each file, one process at a time and two at once,
    // the two forms taking turns so that a busier moment hits both.
    const QStringList eachTasks{"--no-cache", "--time",     "100",
                                "-o",         "{name}.png", "--table",
                                "frames",     "-o",         "{name}-frames.csv"};
    QStringList halves[2];
    for (qsizetype i = 0; i < files.size(); ++i)
        halves[i % 2] << files.at(i);
    QList<double> one, two, apart, eachRatios, cpuRatios, apartRatios;
    const double loadBefore = loadAverage();
    for (int round = 0; round < rounds; ++round) {
        double cpuOne = 0;
        double cpuTwo = 0;
        one << timed(folder.path(),
                     QStringList{"--each"} + files + QStringList{"--jobs", "1"} + eachTasks,
                     &cpuOne);
        two << timed(folder.path(),
                     QStringList{"--each"} + files + QStringList{"--jobs", "2"} + eachTasks,
                     &cpuTwo);
        apart << timedApart(folder.path(), {QStringList{"--each"} + halves[0] + eachTasks,
                                            QStringList{"--each"} + halves[1] + eachTasks});
        eachRatios << two.last() / one.last();
        cpuRatios << cpuTwo / cpuOne;
        apartRatios << apart.last() / one.last();
    }
    std::printf("| --each over %d recordings of %.1f MB, --jobs 2 against --jobs 1 | %.2f x | "
                "wall clock %.2f s against %.2f s; processor time %.2f x; a picture and the "
                "frames table of each; load average %.1f to %.1f (target <= 0.65 x) |\n",
                recordings, megabytes, median(eachRatios), median(two), median(one),
                median(cpuRatios), loadBefore, loadAverage());
    std::printf("| the same work as two --each commands in sessions of their own, against "
                "--jobs 1 | %.2f x | wall clock %.2f s: what two shares of the machine give |\n",
                median(apartRatios), median(apart));
    std::fflush(stdout);

    // Several tasks from one load against each of them alone.
    const QList<QStringList> tasks{{"--time", "100", "-o", "map.png"},
                                   {"--plot", "average", "-o", "average.csv"},
                                   {"--table", "frames", "-o", "frames.csv"},
                                   {"--table", "emotions", "-o", "emotions.csv.gz"}};
    QStringList all{files.first(), "--no-cache"};
    for (const QStringList &task : tasks)
        all += task;
    QList<double> together;
    QList<QList<double>> alone(tasks.size());
    for (int round = 0; round < rounds; ++round) {
        together << timed(folder.path(), all);
        for (qsizetype i = 0; i < tasks.size(); ++i)
            alone[i] << timed(folder.path(),
                              QStringList{files.first(), "--no-cache"} + tasks.at(i));
    }
    double slowest = 0;
    QStringList each;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        slowest = std::max(slowest, median(alone.at(i)));
        each << QStringLiteral("%1 %2 %3 s")
                    .arg(tasks.at(i).at(0), tasks.at(i).at(1))
                    .arg(median(alone.at(i)), 0, 'f', 2);
    }
    std::printf("| %lld tasks in one command against the slowest alone, %.1f MB | %.2f x | "
                "%.2f s together; alone: %s (target <= 1.2 x) |\n",
                static_cast<long long>(tasks.size()), megabytes, median(together) / slowest,
                median(together), qPrintable(each.join(QLatin1String(", "))));
    std::fflush(stdout);

    // Keeping a recording's index against only reading it.
    QList<double> indexed, checked;
    const QString cache = folder.filePath(QStringLiteral("cache"));
    for (int round = 0; round < rounds; ++round) {
        checked << timed(folder.path(), {files.first(), "--check", "--no-cache"});
        indexed << timed(folder.path(), {files.first(), "--index", "--cache-dir", cache});
    }
    qint64 indexBytes = 0;
    for (const QFileInfo &entry : QDir(cache).entryInfoList(QDir::Files))
        indexBytes += entry.size();
    std::printf("| --index against --check, %.1f MB | %.2f x | %.2f s against %.2f s; the "
                "index takes %.1f MB |\n",
                megabytes, median(indexed) / median(checked), median(indexed), median(checked),
                indexBytes / 1e6);
    std::fflush(stdout);

    // A large recording: a picture the first time, and each task again with
    // the index, against reading it whole.
    const QString large = folder.filePath(QStringLiteral("large.xml"));
    if (!generate(large, 1, 1000)) {
        std::fprintf(stderr, "could not generate %s\n", qPrintable(large));
        return 1;
    }
    const double largeMegabytes = QFileInfo(large).size() / 1e6;
    const QString largeCache = folder.filePath(QStringLiteral("large-cache"));
    QList<double> whole, firstPicture;
    for (int round = 0; round < rounds; ++round) {
        whole << timed(folder.path(), {large, "--check", "--no-cache"});
        firstPicture << timed(folder.path(),
                              {large, "--time", "1", "-o", "first.png", "--no-cache"});
    }
    std::printf("| --time 1 the first time against a whole read, %.1f MB | %.3f x | %.3f s "
                "against %.2f s (target <= 0.05 x) |\n",
                largeMegabytes, median(firstPicture) / median(whole), median(firstPicture),
                median(whole));
    timed(folder.path(), {large, "--index", "--cache-dir", largeCache});
    const QList<QStringList> again{
        {"--time", "1", "-o", "again.png"},
        {"--time", "300", "--legend", "-o", "again-legend.png"},
        {"--video", "again.mp4", "--from", "0", "--to", "5"},
        {"--plot", "average", "-o", "again-average.csv"},
        {"--plot", "shares", "-o", "again-shares.png"},
        {"--heatmap", "density", "--from", "0", "--to", "450", "-o", "again-heat.png"},
        {"--table", "frames", "-o", "again-frames.csv"}};
    for (const QStringList &task : again) {
        QList<double> fromIndex;
        for (int round = 0; round < rounds; ++round)
            fromIndex << timed(folder.path(), QStringList{large, "--cache-dir", largeCache} + task);
        const bool movie = task.first() == QLatin1String("--video");
        std::printf(
            "| %s again with the index against a whole read, %.1f MB | %.3f x | %.3f s "
            "against %.2f s%s (target <= 0.05 x) |\n",
            qPrintable(movie ? QStringLiteral("--video of 11 frames") : task.mid(0, 2).join(' ')),
            largeMegabytes, median(fromIndex) / median(whole), median(fromIndex), median(whole),
            movie ? "; encoding the frames is most of it" : "");
    }
    return 0;
}
