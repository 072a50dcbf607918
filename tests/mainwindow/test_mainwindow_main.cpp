#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

int runMainWindowTests(int argc, char **argv);
int runControlTests(int argc, char **argv);
int runOpeningTests(int argc, char **argv);

// The window's form and start-up, its controls over a loaded map, and the
// opening of recordings, in one executable; any failure fails the run.
int main(int argc, char **argv)
{
    // Recent files go to settings of this run only, never the user's.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("OrvelleTests"));
    int failed = runMainWindowTests(argc, argv);
    failed |= runControlTests(argc, argv);
    failed |= runOpeningTests(argc, argv);
    return failed;
}
