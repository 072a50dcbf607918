#ifndef SIDEBYSIDEPICTURE_H
#define SIDEBYSIDEPICTURE_H

#include <QRectF>
#include <QSize>
#include <QStringList>

#include <functional>

class QPainter;

// Several runs' maps in one picture, as the window shows them side by side
// and orvelle-render draws them: in RunLayout's grid, each map at one size
// under a strip that holds its caption. The maps draw themselves through a
// callback, so that the picture is the map's own drawing.
class SideBySidePicture
{
public:
    // The strip above each map that holds its caption.
    static constexpr int captionHeight = 24;

    // Draws run's map into target.
    using DrawRun = std::function<void(int run, QPainter *painter, const QRectF &target)>;

    // The size of the whole picture for that many maps of that size.
    static QSize canvasSize(int runs, const QSize &mapSize);
    // The picture of one map per caption on white, from the painter's origin.
    static void draw(QPainter &painter, const QStringList &captions, const QSize &mapSize,
                     const DrawRun &drawRun);
};

#endif
