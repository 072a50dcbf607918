/*
 * Sums the agents of a window of frames into cells and turns the sums into one number per cell.
 * recompute checks its input and fixes extent, columns and rows first, because cellOf reads all
 * three for every agent it places. The sums then gather in values and counts, either from the
 * frame arrays in addRows or agent by agent where a group or an intensity is asked for, and finish
 * divides them. Cells lie row after row in both vectors, so the index is row × columns + column
 * everywhere. Bad input goes through fail, which leaves a grid without columns.
 */
#include "heatgrid.h"

#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "framearrays.h"
#include "groupexpression.h"
#include "mappingrawdata.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Extents are divided by later, so zero, negative, infinite and not-a-number sizes are all refused
// here.
bool usableExtent(double extent)
{
    return std::isfinite(extent) && extent > 0;
}

// The first emotion of that name counts, and null means the agent has none; the comparison
// respects case.
const Emotion *emotionNamed(const Agent &agent, const QString &name)
{
    for (const Emotion *emotion : agent.getEmotions()) {
        if (emotion->getName() == name)
            return emotion;
    }
    return nullptr;
}

} // namespace

// *measure is written only on success. The name is everything after the prefix, further colons
// included, and a prefix with nothing behind it is refused.
bool HeatGrid::parseMeasure(const QString &text, Measure *measure, QString *error)
{
    const QLatin1String emotionPrefix("emotion:");
    const QLatin1String strongestPrefix("strongest:");
    Measure read;
    if (text == QLatin1String("density")) {
        read.kind = Kind::Density;
    } else if (text.startsWith(emotionPrefix) && text.size() > emotionPrefix.size()) {
        read.kind = Kind::Emotion;
        read.emotion = text.mid(emotionPrefix.size());
    } else if (text.startsWith(strongestPrefix) && text.size() > strongestPrefix.size()) {
        read.kind = Kind::Strongest;
        read.emotion = text.mid(strongestPrefix.size());
    } else {
        if (error)
            *error = QStringLiteral("unknown heat map value '%1': use density, emotion:NAME or "
                                    "strongest:NAME")
                         .arg(text);
        return false;
    }
    *measure = read;
    return true;
}

HeatGrid HeatGrid::compute(const MappingRawData &data, const Measure &measure, int firstFrame,
                           int lastFrame, int cells, const GroupExpression *group)
{
    HeatGrid grid;
    grid.recompute(data, measure, firstFrame, lastFrame, cells, group);
    return grid;
}

void HeatGrid::recompute(const MappingRawData &data, const Measure &measure, int firstFrame,
                         int lastFrame, int cells, const GroupExpression *group)
{
    // A reused grid may still carry the reason of an earlier failure, and isValid() needs it
    // empty.
    error.clear();
    if (cells < MinimumCells || cells > MaximumCells) {
        fail(QStringLiteral("the number of cells must be from %1 to %2, not %3")
                 .arg(MinimumCells)
                 .arg(MaximumCells)
                 .arg(cells));
        return;
    }
    extent = data.getUpperRight() - data.getLowerLeft();
    if (!usableExtent(extent.x()) || !usableExtent(extent.y())) {
        fail(QStringLiteral("the area has no width or no height, so no heat map"));
        return;
    }
    const QList<Frame *> &frames = data.getFrames();
    if (firstFrame < 0 || lastFrame >= frames.size() || firstFrame > lastFrame) {
        fail(QStringLiteral("the heat map's window holds no frame"));
        return;
    }

    const bool wide = extent.x() >= extent.y();
    const double shortSide = wide ? extent.y() : extent.x();
    const double longSide = wide ? extent.x() : extent.y();
    // An area 30 wide and 10 high with 40 cells gives 40 × 10 / 30 = 13.3, so 13 rows under 40
    // columns. In a very narrow area the rounding can reach 0, which would leave no cells, hence
    // the minimum of 1.
    const int across = std::max(1, int(std::lround(cells * (shortSide / longSide))));
    columns = wide ? cells : across;
    rows = wide ? across : cells;

    // Per cell the values add up first: agents for density, intensities or
    // strongest hits for the others, which also count their agent-frames.
    // On a large grid, faulting in fresh memory costs more than the counting,
    // so the buffers of the last computation are reused.
    const std::size_t size = std::size_t(columns) * std::size_t(rows);
    // assign zeroes each cell, so nothing of the previous computation leaks into the new sums.
    values.assign(size, 0);
    if (measure.kind != Kind::Density)
        counts.assign(size, 0);
    // Density and the strongest emotion over every agent need only the
    // positions and strongest emotions the map draws, which a model opened
    // from its index holds alone.
    if (!group && measure.kind != Kind::Emotion) {
        addRows(data.getFrameArrays(), measure, firstFrame, lastFrame);
        finish(measure, firstFrame, lastFrame);
        return;
    }
    for (int f = firstFrame; f <= lastFrame; ++f) {
        for (const Agent *agent : frames.at(f)->getAgents()) {
            int column = 0;
            int row = 0;
            if (!cellOf(agent->getPosition(), &column, &row))
                continue;
            if (group && !group->matches(*agent))
                continue;
            const std::size_t cell = std::size_t(row) * std::size_t(columns) + column;
            switch (measure.kind) {
            case Kind::Density:
                values[cell] += 1;
                break;
            case Kind::Emotion:
                // An agent without the emotion, or with an intensity that is not a number, adds to
                // neither the sum nor the count; a single NaN added would turn the whole cell's
                // mean into NaN.
                if (const Emotion *emotion = emotionNamed(*agent, measure.emotion);
                    emotion && !std::isnan(emotion->getIntensity())) {
                    ++counts[cell];
                    values[cell] += emotion->getIntensity();
                }
                break;
            case Kind::Strongest: {
                // Counted before looking at the emotion, so agents without any still enlarge the
                // divisor: one hit among four agents is 0.25.
                ++counts[cell];
                const Emotion *strongest = agent->getDominantEmotion();
                if (strongest && strongest->getName() == measure.emotion)
                    values[cell] += 1;
                break;
            }
            }
        }
    }
    finish(measure, firstFrame, lastFrame);
}

void HeatGrid::addRows(const FrameArrays &arrays, const Measure &measure, int firstFrame,
                       int lastFrame)
{
    // Resolved once, so that the loop compares integers instead of strings. A name the arrays do
    // not know gives -1, and the check for strongest >= 0 below keeps that from matching a row:
    // the agents are still counted and the share is 0.
    const int strongest = int(arrays.emotionNames().indexOf(measure.emotion));
    for (int f = firstFrame; f <= lastFrame; ++f) {
        const FrameArrays::Rows frame = arrays.frame(f);
        for (std::size_t i = 0; i < frame.count; ++i) {
            int column = 0;
            int row = 0;
            if (!cellOf(QPointF(frame.x[i], frame.y[i]), &column, &row))
                continue;
            const std::size_t cell = std::size_t(row) * std::size_t(columns) + column;
            if (measure.kind == Kind::Density) {
                values[cell] += 1;
                continue;
            }
            ++counts[cell];
            if (strongest >= 0 && frame.emotion[i] == strongest)
                values[cell] += 1;
        }
    }
}

void HeatGrid::finish(const Measure &measure, int firstFrame, int lastFrame)
{
    const std::size_t size = values.size();
    if (measure.kind == Kind::Density) {
        // Both ends belong to the window, so frames 3 to 5 divide by 3. recompute has refused a
        // window whose first frame lies after its last, so this is at least 1.
        const double frameCount = lastFrame - firstFrame + 1;
        for (double &value : values)
            value /= frameCount;
    } else {
        // Not a number rather than 0 keeps a cell nobody entered apart from one whose share or
        // mean really is 0; hasValue() relies on it.
        const double nothing = std::numeric_limits<double>::quiet_NaN();
        for (std::size_t cell = 0; cell < size; ++cell)
            values[cell] = counts[cell] > 0 ? values[cell] / counts[cell] : nothing;
    }
}

// The range check also covers a failed grid: with no columns each request is outside, and the
// emptied vector is never indexed.
double HeatGrid::valueAt(int column, int row) const
{
    if (column < 0 || column >= columns || row < 0 || row >= rows)
        return std::numeric_limits<double>::quiet_NaN();
    return values[std::size_t(row) * std::size_t(columns) + column];
}

bool HeatGrid::hasValue(int column, int row) const
{
    return !std::isnan(valueAt(column, row));
}

// Positions are measured from 0, not from the area's lower left corner. With an extent of 10 and
// 40 columns, x = 2.5 falls in column 10, while x = 10 computes to 40 and is pulled back to 39.
// Both outputs stay untouched when the result is false.
bool HeatGrid::cellOf(const QPointF &position, int *column, int *row) const
{
    const double x = position.x();
    const double y = position.y();
    // Written so that a coordinate that is not a number is outside too.
    if (columns <= 0 || !(x >= 0 && x <= extent.x() && y >= 0 && y <= extent.y()))
        return false;
    // The map places a circle at position / extent × scene size; the same
    // product here puts an agent on a border in the cell above or right of it.
    *column = std::min(int(std::floor(x / extent.x() * columns)), columns - 1);
    *row = std::min(int(std::floor(y / extent.y() * rows)), rows - 1);
    return true;
}

void HeatGrid::fail(const QString &reason)
{
    error = reason;
    // Without columns, isValid() is false and both cellOf() and valueAt() turn down each request.
    columns = 0;
    rows = 0;
    values.clear();
}
