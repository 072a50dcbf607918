#ifndef CIRCLEGRID_H
#define CIRCLEGRID_H

#include "circlerasteriser.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <vector>

// Finds the topmost circle at a point among many: a grid over an area holds
// per cell the circles touching it, in drawing order, so a point looks at a
// few circles, not all of them. Circles outside the area are looked at one
// by one.
class CircleGrid
{
public:
    // Indexes the visible circles of the given diameter over the area (and
    // a diameter around it).
    void build(const QRectF &area, qreal diameter,
               const std::vector<CircleRasteriser::Circle> &circles);
    // The index of the topmost visible circle the point lies in, among the
    // circles it was built from; -1 if none.
    std::int64_t topmostAt(const QPointF &point,
                           const std::vector<CircleRasteriser::Circle> &circles) const;

private:
    bool hits(const CircleRasteriser::Circle &circle, const QPointF &point) const;

    QRectF reach;
    qreal diameter = 0;
    qreal cellSize = 1;
    int columns = 0;
    int rows = 0;
    std::vector<std::uint32_t> cellStarts;
    std::vector<std::uint32_t> cellEntries;
    std::vector<std::uint32_t> outside;
};

#endif
