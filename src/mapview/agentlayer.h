#ifndef AGENTLAYER_H
#define AGENTLAYER_H

#include <QGraphicsItem>
#include <QImage>
#include <QRgb>
#include <QThreadPool>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Every agent circle of the frame on screen in one item. On the screen and
// in raster pictures each circle is its colour laid through a small picture
// of its coverage, drawn once per size and sub-pixel offset, into one
// picture of the frame, from the topmost circle down so that what is hidden
// costs no blending, on both cores for large frames; on vector devices
// (SVG, PDF, printer) it is a real ellipse. Later agents cover earlier
// ones. Clicks and hover find the topmost circle through a grid of the
// positions, made when first needed after the agents change.
class AgentLayer : public QGraphicsItem
{
public:
    // One circle: its top-left corner in scene coordinates, its colour (a
    // transparent one hides it) and the agent's number.
    struct Circle
    {
        float x = 0;
        float y = 0;
        QRgb color = 0;
        int number = -1;
    };

    // area: the scene rectangle the circles belong to.
    AgentLayer(const QRectF &area, qreal diameter);

    // The frame's circles, in the frame's order.
    void setCircles(std::vector<Circle> circles);
    // Small circles that a later one covers on exactly the same place are
    // skipped unless this is switched off.
    void setSkippingCovered(bool on);
    const std::vector<Circle> &getCircles() const { return circles; }
    qreal getDiameter() const { return diameter; }
    // Number of the topmost visible circle at a scene point; -1 if none.
    int agentAt(const QPointF &scenePoint) const;
    // The circle of an agent number; null when it is not in the frame.
    const Circle *circleOf(int number) const;
    // How many pictures of circles are kept: one per sub-pixel offset at
    // most, whatever the colours.
    std::size_t cachedSprites() const;

    QRectF boundingRect() const override;
    bool contains(const QPointF &point) const override;
    bool collidesWithPath(const QPainterPath &path,
                          Qt::ItemSelectionMode mode = Qt::IntersectsItemShape) const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void paintEllipses(QPainter *painter, const QRectF &exposed) const;
    void paintSprites(QPainter *painter, const QRectF &exposed);
    // Lays every circle into the frame's picture of the device pixels clip.
    void layFrame(const QTransform &toDevice, const QRect &clip);
    const QImage &mask(qreal deviceDiameter, int phase);
    // Runs the parts of the work on this thread and, when it comes in time,
    // on the helper.
    void share(const std::function<void(int)> &work);
    void help();
    void buildGrid() const;
    bool hits(const Circle &circle, const QPointF &point) const;

    QRectF area;
    qreal diameter;
    // The area and every circle, drawn or not.
    QRectF bounds;
    std::vector<Circle> circles;
    // The frame's circles as the device shows them, laid over its picture
    // in one go.
    QImage frame;
    // Whether the frame's picture shows the circles as they are, laid for
    // this transformation to the device and from this corner.
    bool frameKept = false;
    QTransform keptTransform;
    QPoint keptCorner;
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
    // The second core's one thread, kept between frames; last, so that it
    // is done before what it works on goes.
    QThreadPool helper;
    qreal spriteDiameter = -1;
    bool skippingCovered = true;
    // Which sub-pixel places are taken, per device pixel, while skipping
    // circles that a later one covers exactly.
    std::vector<std::uint64_t> covered;
    // The grid: per cell the indexes of the visible circles touching it, in
    // drawing order; circles outside the grid are searched one by one.
    mutable bool gridReady = false;
    mutable qreal cellSize = 1;
    mutable int columns = 0;
    mutable int rows = 0;
    mutable std::vector<std::uint32_t> cellStarts;
    mutable std::vector<std::uint32_t> cellEntries;
    mutable std::vector<std::uint32_t> outside;
};

#endif
