/*
 * Runs the generator program for a small recording and then, if that succeeds, for a large one.
 * The constructor returns only when this is done, and paths and sizes are worked out later from
 * the same temporary folder, which lives as long as the object.
 */
#include "windowbenchrecordings.h"

#include <QFile>
#include <QProcess>

#include <cstdio>

namespace {

bool generate(const QString &path, int frames)
{
    QProcess generator;
    generator.start(QStringLiteral(ORVELLE_GENERATOR),
                    {"--frames", QString::number(frames), "--agents", "100", "--emotions", "5",
                     "--goals", "1", "--beliefs", "1", "--seed", "7", "--dense", "--background", "",
                     "--output", path});
    // Waits without a time limit, as a long recording may take more than the default 30 seconds.
    generator.waitForFinished(-1);
    return generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0;
}

} // namespace

// The folder member is declared before valid and so exists when small() and large() ask it for
// paths here.
WindowBenchRecordings::WindowBenchRecordings(int frames)
    : valid(generate(small(), 45) && generate(large(), frames))
{
    if (!valid)
        std::fprintf(stderr, "could not generate the recordings\n");
}

bool WindowBenchRecordings::isValid() const
{
    return valid;
}

QString WindowBenchRecordings::small() const
{
    return path(QStringLiteral("small.xml"));
}

QString WindowBenchRecordings::large() const
{
    return path(QStringLiteral("large.xml"));
}

double WindowBenchRecordings::largeMegabytes() const
{
    return QFile(large()).size() / 1e6;
}

QString WindowBenchRecordings::path(const QString &name) const
{
    return folder.filePath(name);
}
