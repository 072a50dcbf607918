#ifndef MAPMOVIE_H
#define MAPMOVIE_H

#include <QSize>

#include <functional>

class SpacialAndTemporalMapWidget;
class VideoEncoder;

// Draws a run of the map's frames, one after the other, and hands each to a
// video encoder: the window's Export Video and orvelle-render both make
// their movies here, with the map's own drawing.
class MapMovie
{
public:
    // Told how many frames are done out of how many; false cancels.
    using Progress = std::function<bool(int done, int total)>;

    MapMovie(SpacialAndTemporalMapWidget *map, int frameCount);

    // Frames first to last (indices into the recording), drawn at the
    // encoder's frame size. The encoder must be started; it is finished
    // here. False when cancelled or when the encoder failed (its
    // errorString() says why); the movie is then not written.
    bool write(VideoEncoder &encoder, const QSize &size, int first, int last, bool withLegend,
               const Progress &progress = {});
    bool wasCancelled() const { return cancelled; }

private:
    void showFrame(int index);

    SpacialAndTemporalMapWidget *map;
    int frameCount;
    bool cancelled = false;
};

#endif
