#include "testclasses.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

// The main of every test executable that holds several test classes; one
// that defines its own main (QTEST_MAIN) keeps it.
int main(int argc, char **argv)
{
    // Settings go to a folder of this run only, never the user's.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    // The reader's boxes and the windows are real widgets.
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("OrvelleTests"));
    // The widget dialogs are the ones a test can find and answer.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    return TestClasses::run(argc, argv);
}
