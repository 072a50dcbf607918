/*
 * Links a study window to the main window's clock and runs. Clock changes move the plot's time
 * line, and a run requested from the study either moves the clock at once or starts a load. Since
 * nothing here is told when the load ends, a 50 ms timer polls until the run is listed or loading
 * stops.
 */
#include "studylink.h"

#include "orvellemainwindow.h"
#include "playback.h"
#include "recordingsession.h"
#include "study.h"
#include "studyplot.h"
#include "studywindow.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

StudyWindow *StudyLink::open(OrvelleMainWindow *main, const QString &path, QString *error)
{
    const Study study = Study::open(path);
    if (!study.isValid()) {
        if (error)
            *error = study.getError();
        QMessageBox::information(main, QObject::tr("Orvelle"), study.getError());
        return nullptr;
    }
    auto *window = new StudyWindow(study, main);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The link is a child of the window, so it is deleted with it on close and no pointer needs
    // keeping.
    new StudyLink(main, window);
    window->show();
    // Above the main window, which may show only now.
    QTimer::singleShot(0, window, [window] {
        window->raise();
        window->activateWindow();
    });
    return window;
}

StudyLink::StudyLink(OrvelleMainWindow *mainWindow, StudyWindow *study)
    : QObject(study), mainWindow(mainWindow), study(study), waiting(new QTimer(this))
{
    // The window tells of no new run; while it loads, this looks.
    waiting->setInterval(50);
    connect(waiting, &QTimer::timeout, this, &StudyLink::lookForRun);
    Playback *clock = mainWindow->getPlayback();
    StudyPlot *plot = study->plot();
    plot->showTime(clock->currentTime());
    connect(clock, &Playback::timeChanged, plot, [plot](double time) { plot->showTime(time); });
    connect(study, &StudyWindow::runRequested, this, &StudyLink::openRun);
}

void StudyLink::openRun(const QString &file, double time)
{
    // seekIfOpen() also moves the clock when it finds the run; it uses mainWindow, so the null
    // test must come first.
    if (!mainWindow || file.isEmpty() || seekIfOpen(file, time))
        return;
    // Dropped even if the click is then refused, so an earlier request cannot move the clock
    // later.
    pendingFile.clear();
    if (mainWindow->isLoading())
        return;
    pendingFile = file;
    pendingTime = time;
    // It says so itself when four runs are open already.
    mainWindow->openBeside(file);
    mainWindow->raise();
    waiting->start();
}

void StudyLink::lookForRun()
{
    // The run is looked for before isLoading() is asked, so one whose load has just ended still
    // gets its seek.
    if (!mainWindow || pendingFile.isEmpty() || seekIfOpen(pendingFile, pendingTime) ||
        !mainWindow->isLoading()) {
        pendingFile.clear();
        waiting->stop();
    }
}

bool StudyLink::seekIfOpen(const QString &file, double time)
{
    const QString wanted = QFileInfo(file).absoluteFilePath();
    for (RecordingSession *session : mainWindow->getSessions()) {
        if (QFileInfo(session->fileName()).absoluteFilePath() == wanted) {
            mainWindow->getPlayback()->seek(time);
            return true;
        }
    }
    return false;
}
