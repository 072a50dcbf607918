#include "orvellemainwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    OrvelleMainWindow window;
    window.showMaximized();
    if (window.startFailed)
        return window.startCancelled ? 0 : 1;
    return app.exec();
}
