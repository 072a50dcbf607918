#ifndef LOADPROGRESS_H
#define LOADPROGRESS_H

#include <QObject>
#include <QPointer>

class QProgressDialog;
class QTimer;
class QWidget;
class RecordingLoader;

// Shows how far a load has come once it has run for half a second, in a
// dialog over the window with a Cancel button (Escape cancels too), and
// takes it down when the load ends. The window stays usable meanwhile.
class LoadProgress : public QObject
{
    Q_OBJECT

public:
    static constexpr int delayMs = 500;

    LoadProgress(RecordingLoader *loader, QWidget *window);

    // Call right after the loader has taken fileName.
    void start(const QString &fileName);

private:
    void show();
    void finish();

    RecordingLoader *loader;
    QWidget *window;
    QTimer *delay;
    QPointer<QProgressDialog> dialog;
};

#endif
