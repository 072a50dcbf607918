#ifndef MAPMOVIE_H
#define MAPMOVIE_H

#include <QRectF>
#include <QSize>

#include <functional>

class QPainter;
class VideoEncoder;

// Draws a run of frames, one after the other, and hands each to a video
// encoder: the window's Export Video and orvelle-render both make their
// movies here. The picture of a frame comes from the caller, so that the
// map's own drawing is the one on screen and in the movie.
class MapMovie
{
public:
    // Told how many frames are done out of how many; false cancels.
    using Progress = std::function<bool(int done, int total)>;
    // Draws frame index into target; the legend beside it when asked.
    using DrawFrame =
        std::function<void(int index, QPainter *painter, const QRectF &target, bool withLegend)>;

    MapMovie(int frameCount, DrawFrame drawFrame);

    // Frames first to last (indices into the recording), drawn at the
    // encoder's frame size. The encoder must be started; it is finished
    // here. False when cancelled or when the encoder failed (its
    // errorString() says why); the movie is then not written.
    bool write(VideoEncoder &encoder, const QSize &size, int first, int last, bool withLegend,
               const Progress &progress = {});
    bool wasCancelled() const { return cancelled; }

private:
    DrawFrame drawFrame;
    int frameCount;
    bool cancelled = false;
};

#endif
