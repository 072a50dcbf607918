#include "interruptcleanup.h"
#include "orvellemainwindow.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstring>

namespace {

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Plays back emotion maps: recordings of multi-agent simulations."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("The recording to open; up to four are shown side by side on one clock. "
                       "Without any, emotional_map.xml in the working directory is opened, or "
                       "else a file is asked for."),
        QStringLiteral("[FILE...]"));
    parser.addOption(QCommandLineOption(
        QStringLiteral("follow"),
        QStringLiteral("Shows a recording that a simulation is still writing, and adds its "
                       "frames as they are written."),
        QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("study"),
        QStringLiteral("Opens a study in a window of its own: a folder whose subfolders of "
                       "recordings are its conditions, or a manifest (.csv) with a \"file\" "
                       "column and parameter columns."),
        QStringLiteral("DIR|MANIFEST.csv")));
}

// Answers --help and --version without a display: a GUI application would
// abort before it could print them when no display can be reached. Returns
// when the command line asks for the window.
void answerWithoutDisplay(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    describe(parser);
    // Errors wait for the full parse, which also knows the toolkit's options.
    parser.parse(app.arguments());
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orvelle"));
    QCoreApplication::setApplicationName(QStringLiteral("orvelle"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVELLE_VERSION));
    // Everything after "--" is a recording, whatever its name: the toolkit,
    // which takes its own options (-platform, -reverse, -stylesheet) out of
    // what it is handed, sees only the arguments before it.
    int toolkitArguments = 1;
    while (toolkitArguments < argc && std::strcmp(argv[toolkitArguments], "--") != 0)
        ++toolkitArguments;
    QStringList afterToolkit;
    for (int i = toolkitArguments; i < argc; ++i)
        afterToolkit << QString::fromLocal8Bit(argv[i]);
    answerWithoutDisplay(argc, argv);

    // SIGINT and SIGTERM end the viewer at once, whatever a reading thread
    // waits for, and leave no part of an export behind.
    InterruptCleanup::install();
    QApplication app(toolkitArguments, argv);
    QCommandLineParser parser;
    describe(parser);
    parser.process(app.arguments() + afterToolkit);
    const QStringList files = parser.positionalArguments();
    if (files.size() > OrvelleMainWindow::maximumRuns) {
        std::fprintf(stderr, "orvelle: %d recordings at most\n%s", OrvelleMainWindow::maximumRuns,
                     qUtf8Printable(parser.helpText()));
        return 1;
    }
    const QString followed = parser.value(QStringLiteral("follow"));
    const QString file = followed.isEmpty() ? files.value(0) : followed;
    const QString study = parser.value(QStringLiteral("study"));
    if (!study.isEmpty()) {
        // Opened before the window shows, so that the window asks for no file.
        OrvelleMainWindow window(files);
        QString problem;
        if (!window.openStudy(study, &problem)) {
            std::fprintf(stderr, "orvelle: %s\n", qUtf8Printable(problem));
            return 1;
        }
        window.showMaximized();
        const int status = app.exec();
        window.leaveRecordingToExit();
        return status;
    }

    OrvelleMainWindow window(followed.isEmpty() ? files : QStringList{});
    if (!followed.isEmpty())
        window.followRecording(followed);
    window.showMaximized();
    const StartOutcome start = window.startOutcome();
    if (start.failed) {
        // A script that named the file learns why it did not open.
        if (!start.cancelled && !file.isEmpty())
            std::fprintf(stderr, "orvelle: %s: %s\n", qUtf8Printable(file),
                         qUtf8Printable(start.problem));
        return start.cancelled ? 0 : 1;
    }
    const int status = app.exec();
    window.leaveRecordingToExit();
    return status;
}
