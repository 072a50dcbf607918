#ifndef TIMECONTROLS_H
#define TIMECONTROLS_H

#include <QObject>

class Playback;
class QPushButton;
class QSlider;
class QSpinBox;
class QTextBrowser;
class RunOpener;
class RunSet;

// The window's time controls as they follow the clock: the slider (a click
// on its groove jumps there; its end stands for the expected end while a
// recording loads), the current time, the rate box and the play symbol.
// Every user move of the slider seeks; the program's own do not.
class TimeControls : public QObject
{
    Q_OBJECT

public:
    struct Widgets
    {
        QSlider *slider;
        QTextBrowser *timeBox;
        QSpinBox *rateBox;
        QPushButton *playButton;
        QPushButton *stopButton;
    };

    TimeControls(Playback *clock, RunSet *runs, RunOpener *opener, const Widgets &widgets,
                 QObject *parent = nullptr);

    // A time from the file turned into a whole number toward zero; it stays
    // defined for any time (not a number gives 0) and leaves room to add one.
    static int truncated(double value);

    // Seeks to a place of the slider.
    void seekSlider(int position);
    // The controls show their state once there is something to play.
    void firstRunCame();
    void runsChanged();
    // Slider and time after frames joined a run.
    void runGrew();

private:
    void clockMoved(double time);
    void clockTicked();
    void sliderActed(int action);
    // Writes a time in seconds into the current-time display.
    void showTime(double t);
    void showPlaySymbol(bool playing);
    // The time the slider's end stands for: the last frame's, or while a
    // recording loads the time its end is expected at.
    double sliderEnd() const;

    Playback *clock;
    RunSet *runs;
    RunOpener *opener;
    QSlider *slider;
    QTextBrowser *timeBox;
    QSpinBox *rateBox;
    QPushButton *playButton;
    QPushButton *stopButton;
    // Set while a move of the slider seeks, so the handle stays put.
    bool sliderSeeking = false;
};

#endif
