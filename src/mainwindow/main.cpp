#include "orvellemainwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Where remembered choices (the legend's visibility) are kept.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvelle"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvelle"));
    OrvelleMainWindow window;
    window.showMaximized();
    if (window.startFailed)
        return window.startCancelled ? 0 : 1;
    return app.exec();
}
