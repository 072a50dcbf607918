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
// map's own drawing is the one on screen and in the movie; the frame's time
// is written in its top left corner unless told not to.
class MapMovie
{
public:
    // Told how many frames are done out of how many; false cancels.
    using Progress = std::function<bool(int done, int total)>;
    // Draws frame index into target; the legend beside it when asked.
    using DrawFrame =
        std::function<void(int index, QPainter *painter, const QRectF &target, bool withLegend)>;

    // The time of frame index, asked once it is drawn, in seconds.
    using TimeOf = std::function<double(int index)>;

    MapMovie(int frameCount, DrawFrame drawFrame, TimeOf timeOf);

    // Whether each frame shows its time; on at first.
    void setTimeStamp(bool shown) { stamped = shown; }
    // Writes "t = 12.5 s" in the top left corner of target, on a pale box
    // that keeps it legible over any map.
    static void drawTimeStamp(QPainter *painter, const QRectF &target, double time);

    // Frames first to last (indices into the recording), drawn at the
    // encoder's frame size. The encoder must be started; it is finished
    // here. False when cancelled or when the encoder failed (its
    // errorString() says why); the movie is then not written.
    bool write(VideoEncoder &encoder, const QSize &size, int first, int last, bool withLegend,
               const Progress &progress = {});
    bool wasCancelled() const { return cancelled; }

private:
    DrawFrame drawFrame;
    TimeOf timeOf;
    int frameCount;
    bool stamped = true;
    bool cancelled = false;
};

#endif
