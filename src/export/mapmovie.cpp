/*
 * Renders a range of frames one at a time into a single image and passes each to a video encoder.
 * The caller's functions supply the picture and its time; the loop draws, stamps, encodes and then
 * reports progress, which can stop the movie.
 */
#include "mapmovie.h"

#include "videoencoder.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <utility>

MapMovie::MapMovie(int frameCount, DrawFrame drawFrame, TimeOf timeOf)
    : drawFrame(std::move(drawFrame)), timeOf(std::move(timeOf)), frameCount(frameCount)
{
}

void MapMovie::drawTimeStamp(QPainter *painter, const QRectF &target, double time)
{
    const QString text =
        QCoreApplication::translate("MapMovie", "t = %1 s").arg(QString::number(time, 'g', 6));
    painter->save();
    QFont font = painter->font();
    // Legible in a small movie, never a banner in a large one.
    font.setPixelSize(std::clamp(int(target.height() / 22), 9, 28));
    // A target 440 high gives 20 pixels and a margin of 5; heights of 100 and 1080 are held at 9
    // and 28.
    painter->setFont(font);
    const QFontMetricsF metrics(font);
    const qreal margin = std::max<qreal>(2, font.pixelSize() / 4.0);
    const QRectF box(
        target.topLeft() + QPointF(margin, margin),
        QSizeF(metrics.horizontalAdvance(text) + 2 * margin, metrics.height() + margin));
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 210));
    painter->drawRect(box);
    painter->setPen(Qt::black);
    painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter->restore();
}

bool MapMovie::write(VideoEncoder &encoder, const QSize &size, int first, int last, bool withLegend,
                     const Progress &progress)
{
    cancelled = false;
    // With 100 frames, 90 to 500 becomes 90 to 99. The recording must have at least one frame,
    // since std::clamp needs a low bound no greater than the high one.
    first = std::clamp(first, 0, frameCount - 1);
    last = std::clamp(last, first, frameCount - 1);
    const int total = last - first + 1;
    // One image for every frame, in the pixel format the encoder pipes on.
    QImage image(size, QImage::Format_RGB32);
    const QRectF target(QPointF(0, 0), size);
    for (int index = first; index <= last; ++index) {
        image.fill(Qt::white);
        {
            // The painter must be gone before the encoder reads the image, hence the block of its
            // own.
            QPainter painter(&image);
            drawFrame(index, &painter, target, withLegend);
            if (stamped && timeOf)
                drawTimeStamp(&painter, target, timeOf(index));
        }
        if (!encoder.addFrame(image))
            return false;
        if (progress && !progress(index - first + 1, total)) {
            cancelled = true;
            encoder.cancel();
            return false;
        }
    }
    return encoder.finish();
}
