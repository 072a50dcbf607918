#ifndef VIDEOEXPORT_H
#define VIDEOEXPORT_H

#include <QObject>

class QWidget;
class SpacialAndTemporalMapWidget;

// The window's Export Video: asks whether to export the whole recording or
// from the current time to the end, asks for the file, then writes the
// movie with the map's own drawing behind a progress dialog whose Cancel
// leaves no file. Problems are told in a warning box.
class VideoExport : public QObject
{
    Q_OBJECT

public:
    explicit VideoExport(QWidget *window);

    // Frames per second of the movie: the map's playback speed at start.
    static constexpr int framesPerSecond = 2;

public slots:
    void exportVideo(SpacialAndTemporalMapWidget *map, int frameCount);

private:
    QWidget *window;
};

#endif
