#ifndef LOADBAR_H
#define LOADBAR_H

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class RecordingJob;

// How far a recording shown while it loads has been read, in the navigation
// row instead of a dialog over the window, with Cancel, which keeps what was
// read. After a cancel it says how far the recording goes. A followed file
// not there yet is waited for here, with Cancel.
class LoadBar : public QWidget
{
    Q_OBJECT

public:
    explicit LoadBar(QWidget *parent = nullptr);

    // Shows the reading's progress until it ends.
    void watch(RecordingJob *job);
    // A followed file that is not there yet is waited for.
    void showWaiting(const QString &fileName);
    // The recording was cut short by Cancel at that time.
    void showCancelledAt(double time);
    // Nothing is loading: the bar goes.
    void clear();

signals:
    void cancelRequested();

private:
    void showProgress();

    QProgressBar *bar;
    QPushButton *cancelButton;
    QLabel *caption;
    QTimer *timer;
    QPointer<RecordingJob> watched;
};

#endif
