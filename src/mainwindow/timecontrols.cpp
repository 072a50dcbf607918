/*
 * Keeps the slider, time display, rate box and play symbol in step with the clock, and turns the
 * user's slider moves into seeks. Clock signals come in through clockMoved() and clockTicked(),
 * while slider actions go out through seekSlider(). A seek can make the clock report back, so
 * sliderSeeking keeps that report from moving the handle again. Both directions scale by
 * sliderEnd(), which is an estimate while a recording loads.
 */
#include "timecontrols.h"

#include "playback.h"
#include "recordingjob.h"
#include "recordingsession.h"
#include "runopener.h"
#include "runset.h"
#include "spacialandtemporalmapwidget.h"
#include "timesliderstyle.h"

#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTextBrowser>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Six significant digits: 12.3456789 becomes 12.3457, and 1234567 becomes 1.23457e+06.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

TimeControls::TimeControls(Playback *clock, RunSet *runs, RunOpener *opener, const Widgets &widgets,
                           QObject *parent)
    : QObject(parent), clock(clock), runs(runs), opener(opener), slider(widgets.slider),
      timeBox(widgets.timeBox), rateBox(widgets.rateBox), playButton(widgets.playButton),
      stopButton(widgets.stopButton)
{
    // A click on the slider's groove jumps there.
    auto *sliderStyle = new TimeSliderStyle;
    // setStyle() does not take ownership, so the slider is made the parent that deletes the style.
    sliderStyle->setParent(slider);
    slider->setStyle(sliderStyle);
    connect(rateBox, &QSpinBox::valueChanged, clock, &Playback::setRate);
    connect(slider, &QSlider::sliderMoved, this, &TimeControls::seekSlider);
    connect(slider, &QSlider::actionTriggered, this, &TimeControls::sliderActed);
    connect(clock, &Playback::timeChanged, this, &TimeControls::clockMoved);
    connect(clock, &Playback::timeChanged, this, &TimeControls::clockTicked);
    connect(clock, &Playback::timesChanged, this,
            [this] { clockMoved(this->clock->currentTime()); });
    connect(clock, &Playback::playingChanged, this, &TimeControls::showPlaySymbol);
}

int TimeControls::truncated(double value)
{
    if (std::isnan(value))
        return 0;
    // Clamped while still a double, because converting an out-of-range value to int is undefined.
    // 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483646.
    return int(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX - 1)));
}

void TimeControls::firstRunCame()
{
    stopButton->setIcon(stopButton->style()->standardIcon(QStyle::SP_MediaStop));
    showPlaySymbol(clock->isPlaying());
    rateBox->setValue(truncated(clock->rate()));
}

void TimeControls::runsChanged()
{
    slider->setMaximum(clock->times().isEmpty() ? 0 : truncated(clock->times().last()));
    if (runs->isEmpty()) {
        timeBox->clear();
        slider->setValue(0);
        return;
    }
    clockMoved(clock->currentTime());
}

void TimeControls::clockMoved(double time)
{
    if (std::isnan(time)) {
        // A clock without steps: the focused map shows its first frame.
        if (RecordingSession *focused = runs->focused())
            showTime(focused->map()->getShownTime());
        return;
    }
    showTime(time);

    // Setting the value emits no user action, so this does not seek. The
    // handle the user moves stays where it was put.
    if (!sliderSeeking && !slider->isSliderDown()) {
        // The maximum is a truncated time, so the position is scaled rather than copied: with an
        // end of 12.7 and a maximum of 12, time 6.35 lands on 6. An end of 0 would divide by zero
        // and puts the handle at the minimum.
        const qreal last = sliderEnd();
        const qreal range = qreal(slider->maximum()) - slider->minimum();
        slider->setValue(last == 0 ? slider->minimum()
                                   : truncated(slider->minimum() + time / last * range));
    }
}

void TimeControls::clockTicked()
{
    // While the user types a rate, the box is theirs.
    if (clock->isPlaying() && !rateBox->hasFocus())
        rateBox->setValue(truncated(clock->rate()));
}

void TimeControls::seekSlider(int p)
{
    // A slider without span would divide by zero below, and without times there is nothing to seek
    // to.
    const qreal span = qreal(slider->maximum()) - slider->minimum();
    if (span == 0 || clock->times().isEmpty())
        return;
    sliderSeeking = true;
    // Beyond the frames read so far, the clock shows the last of them.
    clock->seek(sliderEnd() * ((p - slider->minimum()) / span));
    sliderSeeking = false;
}

void TimeControls::sliderActed(int action)
{
    // A drag reports itself through sliderMoved.
    if (action == QAbstractSlider::SliderNoAction ||
        (action == QAbstractSlider::SliderMove && slider->isSliderDown()))
        return;
    // actionTriggered comes before the slider's value changes; sliderPosition() already holds the
    // new place.
    seekSlider(slider->sliderPosition());
}

void TimeControls::showTime(double t)
{
    timeBox->setText(number(t) + QStringLiteral(" sec"));
    timeBox->setAlignment(Qt::AlignRight);
}

void TimeControls::showPlaySymbol(bool playing)
{
    playButton->setIcon(
        playButton->style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

void TimeControls::runGrew()
{
    // With the last frame at 10 s and a quarter of the file read, the end is 40, the maximum 40
    // and the loaded share 0.25. An end above 0 also means that times() is not empty, which last()
    // needs.
    const double end = sliderEnd();
    slider->setMaximum(truncated(end));
    slider->setProperty(TimeSliderStyle::loadedProperty,
                        opener->loadingRun() && end > 0 ? clock->times().last() / end : 1.0);
    // Changing a dynamic property does not repaint the slider by itself.
    slider->update();
    // The clock may not have moved, but its time now lies at another share of the longer slider.
    clockMoved(clock->currentTime());
}

double TimeControls::sliderEnd() const
{
    const double last = clock->times().isEmpty() ? 0 : clock->times().last();
    const RecordingSession *loading = opener->loadingRun();
    const RecordingJob *reading = loading ? loading->follower() : nullptr;
    // Without a file being read, or before its first bytes, there is no share to scale by, and
    // dividing by 0 bytes is avoided.
    if (!reading || !reading->isReading() || reading->bytesRead() <= 0)
        return last;
    // Frames are spread evenly enough through a file to tell its end from
    // the share read.
    return std::max(last, last * double(reading->fileSize()) / double(reading->bytesRead()));
}
