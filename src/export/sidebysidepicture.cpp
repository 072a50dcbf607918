/*
 * Places each run's map in a grid cell that RunLayout picks, with a caption strip on top of the
 * map. canvasSize() and draw() reckon with the same cell size, so the white ground fits the grid.
 */
#include "sidebysidepicture.h"

#include "runlayout.h"

#include <QPainter>

QSize SideBySidePicture::canvasSize(int runs, const QSize &mapSize)
{
    return QSize(RunLayout::columns(runs) * mapSize.width(),
                 RunLayout::rows(runs) * (mapSize.height() + captionHeight));
}

void SideBySidePicture::draw(QPainter &painter, const QStringList &captions, const QSize &mapSize,
                             const DrawRun &drawRun)
{
    const int runs = int(captions.size());
    painter.fillRect(QRect(QPoint(0, 0), canvasSize(runs, mapSize)), Qt::white);
    QFont font = painter.font();
    // Two thirds of the strip: 16 pixels of its 24.
    font.setPixelSize(captionHeight * 2 / 3);
    for (int run = 0; run < runs; ++run) {
        const QPointF corner(RunLayout::columnOf(run, runs) * mapSize.width(),
                             RunLayout::rowOf(run, runs) * (mapSize.height() + captionHeight));
        // Caption and map are each saved and restored, so this pen and font do not reach drawRun,
        // nor its changes the next run.
        painter.save();
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(corner, QSizeF(mapSize.width(), captionHeight)),
                         Qt::AlignCenter | Qt::TextSingleLine, captions.at(run));
        painter.restore();
        painter.save();
        drawRun(run, &painter, QRectF(corner + QPointF(0, captionHeight), mapSize));
        painter.restore();
    }
}
