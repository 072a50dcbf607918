#ifndef LOADPROGRESS_H
#define LOADPROGRESS_H

#include <QObject>
#include <QPointer>

class QProgressDialog;
class QTimer;
class QWidget;
class RecordingJob;

// Shows how far a load has come once it has run for half a second, in a
// dialog over the window with a Cancel button (Escape cancels too), and
// takes it down when the load ends. The window stays usable meanwhile.
class LoadProgress : public QObject
{
    Q_OBJECT

public:
    static constexpr int delayMs = 500;

    explicit LoadProgress(QWidget *window);

    // Call right after the job started.
    void start(RecordingJob *job);

private:
    void show();
    void finish();

    QPointer<RecordingJob> job;
    QWidget *window;
    QTimer *delay;
    QPointer<QProgressDialog> dialog;
};

#endif
