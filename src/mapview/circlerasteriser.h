#ifndef CIRCLERASTERISER_H
#define CIRCLERASTERISER_H

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRgb>
#include <QThreadPool>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Lays filled circles into a picture, without a painter per circle: each
// circle is its colour laid through a small picture of its coverage, drawn
// once per size and sub-pixel offset, from the topmost circle down so that
// what is hidden costs no blending, on two cores for large frames. Later
// circles cover earlier ones; a circle lands within a sixteenth of a pixel
// of where an antialiased ellipse would be, and its pixels are those of the
// ellipse within a step of rounding.
class CircleRasteriser
{
public:
    // One circle: its top-left corner, its colour (a transparent one is not
    // drawn) and a number it carries for its owner.
    struct Circle
    {
        float x = 0;
        float y = 0;
        QRgb color = 0;
        int number = -1;
    };

    // Circles at most this many pixels wide are laid; larger ones are
    // better drawn as ellipses.
    static constexpr qreal largestDiameter = 96;

    CircleRasteriser();
    ~CircleRasteriser();
    CircleRasteriser(const CircleRasteriser &) = delete;
    CircleRasteriser &operator=(const CircleRasteriser &) = delete;

    // Lays the circles under what picture (premultiplied ARGB) already
    // shows: on a transparent picture, the circles alone. A circle's corner
    // lands at corner * scale + offset in pixels of a device of which the
    // picture shows the part from topLeft on; its diameter is diameter *
    // scale pixels, from more than 0 to largestDiameter.
    void lay(QImage &picture, const QPoint &topLeft, const std::vector<Circle> &circles,
             qreal diameter, qreal scale, const QPointF &offset);
    // Small circles that a later one covers on exactly the same place are
    // skipped unless this is switched off: only their rims would differ.
    void setSkippingCovered(bool on) { skippingCovered = on; }
    // How many pictures of circles are kept: one per sub-pixel offset at
    // most, whatever the colours.
    std::size_t cachedSprites() const;

private:
    const QImage &mask(qreal deviceDiameter, int phase);
    // Runs the parts of the work on this thread and, when it comes in time,
    // on the helper.
    void share(const std::function<void(int)> &work);
    void help();

    // The coverage of a circle at each sub-pixel offset.
    std::vector<QImage> masks;
    // Per offset and row of its picture: the columns the circle touches,
    // and those it covers fully (a circle is convex, so they are one run).
    struct RowSpan
    {
        std::int16_t begin = 0;
        std::int16_t end = 0;
        std::int16_t innerBegin = 0;
        std::int16_t innerEnd = 0;
        // The columns touched, one bit each, for circles up to 64 wide.
        std::uint64_t columns = 0;
    };
    std::vector<std::vector<RowSpan>> spans;
    // Where each circle of the frame lands on its picture and with which
    // coverage (none when it is not drawn), kept from frame to frame to
    // spare the allocation.
    struct Stamp
    {
        int x;
        int y;
        const uchar *coverage;
        const RowSpan *spans;
        QRgb color;
        // Whether it lies across no side of the picture.
        bool inside;
    };
    std::vector<Stamp> stamps;
    // Per row of the frame's picture, a bit per pixel already opaque.
    std::vector<std::uint64_t> opaque;
    // The work of the frame being drawn, shared with the helper.
    struct Sharing
    {
        std::mutex mutex;
        std::condition_variable finished;
        const std::function<void(int)> *work = nullptr;
        int next = 0;
        bool open = false;
        bool asked = false;
        int helping = 0;
    };
    Sharing sharing;
    qreal spriteDiameter = -1;
    bool skippingCovered = true;
    // Which sub-pixel places are taken, per device pixel, while skipping
    // circles that a later one covers exactly.
    std::vector<std::uint64_t> covered;
    // The second core's one thread, kept between frames; last, so that it
    // is done before what it works on goes.
    QThreadPool helper;
};

#endif
