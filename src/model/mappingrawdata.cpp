/*
 * Owns the frames and derives three things from them on demand: flat arrays, aggregates and the
 * palette, which itself needs the aggregates' names. Each has its own mutex, so const getters
 * called from several threads build it once. The aggregates and the palette are rebuilt when their
 * ready flag is down, while the arrays catch up by comparing frame counts. The mutexes cover
 * building, not later reading through a returned reference.
 */
#include "mappingrawdata.h"

#include "frame.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <utility>

MappingRawData::MappingRawData(const QPointF &lowerLeft, const QPointF &upperRight)
    : lowerLeft(lowerLeft), upperRight(upperRight), backgroundImage(QLatin1String(""))
{
    emotionColors.insert(QStringLiteral("happy"), QColor(255, 0, 0));
    emotionColors.insert(QStringLiteral("unhappy"), QColor(0, 0, 255));
    emotionColors.insert(QStringLiteral("fear"), QColor(122, 27, 224));
    emotionColors.insert(QStringLiteral("hope"), QColor(0, 255, 0));
    emotionColors.insert(QStringLiteral("surprise"), QColor(255, 255, 0));
    emotionColors.insert(QStringLiteral("disappointed"), QColor(0, 255, 255));
    emotionColors.insert(QStringLiteral("relieved"), QColor(255, 0, 255));
}

MappingRawData::~MappingRawData()
{
    // Runs before the members are destroyed, so the arena and the shared texts still exist while
    // the frames go.
    qDeleteAll(frames);
}

QVector<double> MappingRawData::frameTimes() const
{
    QVector<double> times;
    times.reserve(frames.size());
    for (const Frame *frame : frames)
        times.append(frame->getTime());
    return times;
}

void MappingRawData::addFrame(Frame *frame)
{
    // The model owns the frame from here on. The arrays need no flag, as getFrameArrays sees that
    // the list has grown.
    frames.append(frame);
    paletteReady = false;
    aggregatesReady = false;
}

void MappingRawData::setEmotionColor(const QString &emotion, const QColor &color)
{
    emotionColors.insert(emotion, color);
    paletteReady = false;
}

EmotionPalette MappingRawData::getEmotionPalette() const
{
    // Stays held while getAggregates takes its own mutex, so the order is palette first, then
    // aggregates; taking them the other way round elsewhere could deadlock.
    const QMutexLocker locker(&paletteMutex);
    if (paletteReady)
        return palette;
    // The aggregates list the names in order of first appearance.
    palette = EmotionPalette(emotionColors, getAggregates().emotions());
    paletteReady = true;
    return palette;
}

const FrameArrays &MappingRawData::getFrameArrays() const
{
    const QMutexLocker locker(&arraysMutex);
    // A recording that grows (followed, or shown while it loads) adds only
    // its new frames; one built whole is packed tight.
    const bool whole = arrays.frameCount() == 0 || arrays.frameCount() > frames.size();
    if (arrays.frameCount() > frames.size())
        arrays.clear();
    if (arrays.frameCount() < frames.size()) {
        // With 100 frames in the arrays and 103 in the model, only frames 100 to 102 are appended.
        // Equal counts pass as current, so a frame altered in place goes unnoticed until
        // refreshFrameArrays runs.
        for (qsizetype i = arrays.frameCount(); i < frames.size(); ++i)
            arrays.appendFrame(*frames.at(i));
        if (whole)
            arrays.squeeze();
    }
    return arrays;
}

void MappingRawData::reserveFrameArrays(std::size_t frames, std::size_t rows)
{
    // Here frames is the parameter, an expected total, and hides the member list.
    const QMutexLocker locker(&arraysMutex);
    arrays.reserve(frames, rows);
}

void MappingRawData::refreshFrameArrays()
{
    const QMutexLocker locker(&arraysMutex);
    // The frames of a compact model have nothing to make the arrays of.
    if (compact)
        return;
    arrays.clear();
    for (const Frame *frame : frames)
        arrays.appendFrame(*frame);
    arrays.squeeze();
}

const FrameAggregates &MappingRawData::getAggregates() const
{
    const QMutexLocker locker(&aggregatesMutex);
    if (!aggregatesReady) {
        // Unlike the arrays, this counts every frame again, even after a single one was added.
        aggregates = FrameAggregates(frames);
        aggregatesReady = true;
    }
    return aggregates;
}

void MappingRawData::adoptAggregates(FrameAggregates counted)
{
    const QMutexLocker locker(&aggregatesMutex);
    aggregates = std::move(counted);
    aggregatesReady = true;
    // The palette is built from the aggregates' names, which may have changed with them.
    paletteReady = false;
}

// Must follow the last addFrame: that call lowers the aggregates' flag, and a recount would find
// no agents in these frames.
void MappingRawData::adoptCompact(FrameArrays compactArrays, FrameAggregates counted)
{
    {
        const QMutexLocker locker(&arraysMutex);
        arrays = std::move(compactArrays);
    }
    adoptAggregates(std::move(counted));
    compact = true;
}

bool MappingRawData::nextFrame()
{
    // The cursor may stop one past the last frame, where getCurrentFrame gives null. With 3 frames
    // and the cursor at 0, the calls return true, true, false, and it then stays at 3.
    if (frameCursor < frames.size())
        ++frameCursor;
    return frameCursor < frames.size();
}

void MappingRawData::seekFrame(double fraction)
{
    // Out-of-range and not-a-number fractions land on the nearest frame that
    // exists, so the cursor is always valid afterwards.
    if (std::isnan(fraction) || fraction < 0.0)
        fraction = 0.0;
    if (fraction > 1.0)
        fraction = 1.0;
    if (frames.isEmpty()) {
        frameCursor = 0;
        return;
    }
    // The fraction is cut down, not rounded: with 11 frames, 0.55 gives 5.5 and lands on frame 5,
    // and only 1.0 reaches frame 10.
    frameCursor = static_cast<int>((frames.size() - 1) * fraction);
}

void MappingRawData::setFrameCursor(int index)
{
    // Without frames the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    frameCursor = frames.isEmpty() ? 0 : std::clamp(index, 0, int(frames.size()) - 1);
}

Frame *MappingRawData::getCurrentFrame() const
{
    // Also catches the cursor resting at 0 in a model without frames.
    if (frameCursor < 0 || frameCursor >= frames.size())
        return nullptr;
    return frames.at(frameCursor);
}

Frame *MappingRawData::getLastFrame() const
{
    return frames.isEmpty() ? nullptr : frames.last();
}
