#ifndef VIDEOEXPORT_H
#define VIDEOEXPORT_H

#include "mapmovie.h"

#include <QList>
#include <QObject>

class Playback;
class QWidget;
class RecordingSession;
class SpacialAndTemporalMapWidget;

// The window's Export Video: asks whether to export the whole recording or
// from the current time to the end, asks for the file, then writes the
// movie with the map's own drawing behind a progress dialog whose Cancel
// leaves no file. Several runs make one movie of them side by side, as the
// screen shows them and as orvelle-render makes it of several files: one
// frame per step of the clock. Problems are told in a warning box.
class VideoExport : public QObject
{
    Q_OBJECT

public:
    explicit VideoExport(QWidget *window);

    // Frames per second of the movie: the map's playback speed at start.
    static constexpr int framesPerSecond = 2;

    void exportVideo(SpacialAndTemporalMapWidget *map, int frameCount);
    // The runs on screen in the grid's order, on the clock that plays them.
    void exportRuns(const QList<RecordingSession *> &runs, const Playback *clock);

private:
    // Asks for the range and the file, then writes the frames of size
    // through draw, each stamped with its time: all of them, or from the
    // shown one on.
    void exportMovie(int frameCount, int shown, double shownTime, const QSize &size,
                     bool withLegend, const MapMovie::DrawFrame &draw,
                     const MapMovie::TimeOf &timeOf);

    QWidget *window;
};

#endif
