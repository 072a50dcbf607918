#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

int runMainWindowTests(int argc, char **argv);
int runControlTests(int argc, char **argv);

// The window's form and start-up, and its controls over a loaded map, in one
// executable; any failure fails the run.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Remembered choices go to a folder of the run's own.
    QTemporaryDir settings;
    QCoreApplication::setOrganizationName(QStringLiteral("OrvelleMainWindowTest"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    int failed = runMainWindowTests(argc, argv);
    failed |= runControlTests(argc, argv);
    return failed;
}
