/*
 * Sorts circle indices into grid cells so that a point is tested against the circles near it. All
 * cells share one flat array, cellEntries, and cellStarts tells where each cell's part begins.
 * Only indices are kept, so topmostAt must get the same circles as the last build, and any change
 * to them needs a new build.
 */
#include "circlegrid.h"

#include <algorithm>
#include <cmath>

namespace {

// At most this many grid cells along each axis.
constexpr int MaxCells = 256;

} // namespace

void CircleGrid::build(const QRectF &area, qreal circleDiameter,
                       const std::vector<CircleRasteriser::Circle> &circles)
{
    diameter = circleDiameter;
    // Cells as large as a circle, so that one touches at most four, and no
    // more of them than a fixed number per axis.
    reach = area.adjusted(-diameter, -diameter, diameter, diameter);
    // A diameter of 4 over an area 1000 wide gives a reach of 1008 and, as 1008 / 256 is below 4,
    // cells of 4 in 252 columns. The tiny minimum prevents a division by zero.
    cellSize = std::max({diameter, reach.width() / MaxCells, reach.height() / MaxCells, 1e-9});
    columns = std::clamp(int(std::ceil(reach.width() / cellSize)), 1, MaxCells + 1);
    rows = std::clamp(int(std::ceil(reach.height() / cellSize)), 1, MaxCells + 1);
    const std::size_t cells = std::size_t(columns) * std::size_t(rows);
    cellStarts.assign(cells + 1, 0);
    outside.clear();

    // Two passes: count per cell, then fill in drawing order.
    auto eachCell = [&](const CircleRasteriser::Circle &circle, auto &&visit) {
        // Covers the circle's bounding square: one cell wide and starting at 2.5, it enters
        // columns 2 and 3. Truncating equals rounding down here, as inGrid has ruled out negative
        // values.
        const qreal left = (circle.x - reach.left()) / cellSize;
        const qreal top = (circle.y - reach.top()) / cellSize;
        const qreal right = left + diameter / cellSize;
        const qreal bottom = top + diameter / cellSize;
        for (int row = int(top); row <= int(bottom) && row < rows; ++row) {
            for (int column = int(left); column <= int(right) && column < columns; ++column)
                visit(std::size_t(row) * std::size_t(columns) + std::size_t(column));
        }
    };
    // Coordinates that are not numbers fail these comparisons, so they never become a cell number.
    auto inGrid = [&](const CircleRasteriser::Circle &circle) {
        return circle.x >= reach.left() && circle.y >= reach.top() &&
               circle.x + diameter <= reach.right() && circle.y + diameter <= reach.bottom();
    };
    for (std::size_t i = 0; i < circles.size(); ++i) {
        const CircleRasteriser::Circle &circle = circles[i];
        if (qAlpha(circle.color) == 0)
            continue;
        if (!inGrid(circle)) {
            outside.push_back(std::uint32_t(i));
            continue;
        }
        // Counted one place further on, so that summing turns counts into starts: 2, 0, 3 become
        // 0, 2, 2, 5.
        eachCell(circle, [&](std::size_t cell) { ++cellStarts[cell + 1]; });
    }
    for (std::size_t cell = 0; cell < cells; ++cell)
        cellStarts[cell + 1] += cellStarts[cell];
    cellEntries.assign(cellStarts[cells], 0);
    // The next free place per cell, copied so that the starts survive. The second pass must pick
    // exactly the circles counted, or entries would run into the next cell.
    std::vector<std::uint32_t> filled(cellStarts.begin(), cellStarts.end() - 1);
    for (std::size_t i = 0; i < circles.size(); ++i) {
        const CircleRasteriser::Circle &circle = circles[i];
        if (qAlpha(circle.color) == 0 || !inGrid(circle))
            continue;
        eachCell(circle, [&](std::size_t cell) { cellEntries[filled[cell]++] = std::uint32_t(i); });
    }
}

std::int64_t CircleGrid::topmostAt(const QPointF &point,
                                   const std::vector<CircleRasteriser::Circle> &circles) const
{
    // The highest index drawn last, so it is the one on top.
    std::int64_t best = -1;
    // Indices were added in rising order, so the first hit from the back is the highest.
    for (auto it = outside.rbegin(); it != outside.rend(); ++it) {
        if (hits(circles[*it], point)) {
            best = *it;
            break;
        }
    }
    // Rounded down and compared before any conversion to an integer: a point at -0.5 gives -1 and
    // is left out, where truncating would give cell 0.
    const qreal column = std::floor((point.x() - reach.left()) / cellSize);
    const qreal row = std::floor((point.y() - reach.top()) / cellSize);
    if (column >= 0 && row >= 0 && column < columns && row < rows) {
        const std::size_t cell = std::size_t(row) * std::size_t(columns) + std::size_t(column);
        for (std::uint32_t i = cellStarts[cell + 1]; i > cellStarts[cell]; --i) {
            const std::uint32_t index = cellEntries[i - 1];
            // Entries in a cell rise too, so all that remain lie below the hit already found.
            if (std::int64_t(index) <= best)
                break;
            if (hits(circles[index], point)) {
                best = index;
                break;
            }
        }
    }
    return best;
}

bool CircleGrid::hits(const CircleRasteriser::Circle &circle, const QPointF &point) const
{
    // A circle's x and y are its corner, hence the added radius. The rim counts as inside: with
    // diameter 4 at (10, 10), point (14, 12) hits and (14, 14) does not.
    const qreal radius = diameter / 2;
    const qreal dx = point.x() - (circle.x + radius);
    const qreal dy = point.y() - (circle.y + radius);
    return dx * dx + dy * dy <= radius * radius;
}
