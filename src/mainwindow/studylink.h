#ifndef STUDYLINK_H
#define STUDYLINK_H

#include <QObject>
#include <QPointer>
#include <QString>

class OrvelleMainWindow;
class QTimer;
class StudyWindow;

// Ties a study window to the main window: the study shows a line at the
// clock's time, and a run clicked in the study opens beside the runs on
// screen (within their limit) at the clicked time, or the clock goes there
// when it is open already.
class StudyLink : public QObject
{
    Q_OBJECT

public:
    // Opens the study at path (a folder or a manifest) in a window of its
    // own linked to main; null, after a box that says why, when the study
    // cannot be made (*error holds the reason on one line).
    static StudyWindow *open(OrvelleMainWindow *main, const QString &path,
                             QString *error = nullptr);

    StudyLink(OrvelleMainWindow *mainWindow, StudyWindow *study);

    // The run of file at time, beside the others.
    void openRun(const QString &file, double time);

private:
    // Once the run asked for is open, the clock goes to its time; a load
    // that ended without it gives up.
    void lookForRun();
    bool seekIfOpen(const QString &file, double time);

    QPointer<OrvelleMainWindow> mainWindow;
    QPointer<StudyWindow> study;
    QTimer *waiting;
    QString pendingFile;
    double pendingTime = 0;
};

#endif
