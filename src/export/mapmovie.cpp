/*
 * Paints the chosen frames in turn into a single reused image, passes each to the encoder and then
 * reports progress.
 */
#include "mapmovie.h"

#include "videoencoder.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <utility>

MapMovie::MapMovie(int frameCount, DrawFrame drawFrame)
    : drawFrame(std::move(drawFrame)), frameCount(frameCount)
{
}

bool MapMovie::write(VideoEncoder &encoder, const QSize &size, int first, int last, bool withLegend,
                     const Progress &progress)
{
    cancelled = false;
    // Needs a recording of at least one frame. With 100 frames, -5 to 250 becomes 0 to 99, and 60
    // to 20 becomes frame 60 alone.
    first = std::clamp(first, 0, frameCount - 1);
    last = std::clamp(last, first, frameCount - 1);
    const int total = last - first + 1;
    // One image for every frame, in the pixel format the encoder pipes on.
    QImage image(size, QImage::Format_RGB32);
    const QRectF target(QPointF(0, 0), size);
    for (int index = first; index <= last; ++index) {
        image.fill(Qt::white);
        {
            // Its scope ends the painting before the image is handed on.
            QPainter painter(&image);
            drawFrame(index, &painter, target, withLegend);
        }
        if (!encoder.addFrame(image))
            return false;
        // Asked after the last frame too, so a false there still cancels the movie.
        if (progress && !progress(index - first + 1, total)) {
            cancelled = true;
            encoder.cancel();
            return false;
        }
    }
    return encoder.finish();
}
