/*
 * Keeps the agents of all frames in parallel columns: entry i of every column belongs to the same
 * agent, and starts cuts the columns into frames. Rows come in one frame at a time through
 * appendFrame, or whole through the constructor, which checks them first. Readers get raw pointers
 * into the columns from frame and allRows, so appending, clearing or squeezing can leave earlier
 * Rows dangling.
 */
#include "framearrays.h"

#include "agent.h"
#include "emotion.h"
#include "frame.h"

#include <cmath>
#include <limits>

namespace {

// A finite position too large for a float stays finite, so that it still
// reads as far away rather than as a position that is not a number.
float positionFloat(double value)
{
    // C++ leaves the cast of a finite double beyond float's range undefined, so such values are
    // clamped first: -1e300 becomes about -3.4e38. Infinity and NaN take the plain cast.
    constexpr double Largest = std::numeric_limits<float>::max();
    if (std::isfinite(value) && std::abs(value) > Largest)
        return float(std::copysign(Largest, value));
    return float(value);
}

} // namespace

FrameArrays::FrameArrays(Columns columns)
{
    const std::size_t rows = columns.numbers.size();
    // The empty test comes first because front and back need an element.
    bool fits = !columns.starts.empty() && columns.starts.front() == 0 &&
                columns.starts.back() == rows && columns.x.size() == rows &&
                columns.y.size() == rows && columns.emotion.size() == rows &&
                columns.intensity.size() == rows && columns.names.size() < NoEmotion;
    // With the ends fixed at 0 and the row count, starts that never fall keep each frame inside
    // the columns. Equal neighbours are a frame without agents: 0, 2, 2, 5 gives frames of 2, 0
    // and 3 rows.
    for (std::size_t i = 1; fits && i < columns.starts.size(); ++i)
        fits = columns.starts[i - 1] <= columns.starts[i];
    for (std::size_t i = 0; fits && i < rows; ++i)
        fits = columns.emotion[i] == NoEmotion || columns.emotion[i] < columns.names.size();
    // Nothing has been moved yet, so the object keeps its defaults and counts zero frames.
    if (!fits)
        return;
    starts = std::move(columns.starts);
    numbers = std::move(columns.numbers);
    xs = std::move(columns.x);
    ys = std::move(columns.y);
    emotions = std::move(columns.emotion);
    intensities = std::move(columns.intensity);
    names = std::move(columns.names);
    // The lookup table is not among the columns; it is rebuilt so that frames appended later reuse
    // the indexes of these names.
    for (qsizetype i = 0; i < names.size(); ++i)
        indexes.insert(names.at(i), std::uint16_t(i));
}

void FrameArrays::appendFrame(const Frame &frame)
{
    for (const Agent *agent : frame.getAgents()) {
        numbers.push_back(agent->getNumber());
        xs.push_back(positionFloat(agent->getPosition().x()));
        ys.push_back(positionFloat(agent->getPosition().y()));
        const Emotion *dominant = agent->getDominantEmotion();
        emotions.push_back(dominant ? emotionIndex(dominant->getName()) : NoEmotion);
        intensities.push_back(dominant ? float(dominant->getIntensity()) : 0.0f);
    }
    // Pushed after the rows, this is the frame's end and the next one's start. A frame without
    // agents repeats the previous value and still counts as a frame.
    starts.push_back(numbers.size());
}

void FrameArrays::clear()
{
    *this = FrameArrays();
}

void FrameArrays::squeeze()
{
    starts.shrink_to_fit();
    numbers.shrink_to_fit();
    xs.shrink_to_fit();
    ys.shrink_to_fit();
    emotions.shrink_to_fit();
    intensities.shrink_to_fit();
}

void FrameArrays::reserve(std::size_t frameTotal, std::size_t rowTotal)
{
    starts.reserve(frameTotal + 1);
    numbers.reserve(rowTotal);
    xs.reserve(rowTotal);
    ys.reserve(rowTotal);
    emotions.reserve(rowTotal);
    intensities.reserve(rowTotal);
}

FrameArrays::Rows FrameArrays::frame(int index) const
{
    if (index < 0 || index >= frameCount())
        return Rows();
    const std::size_t start = starts[std::size_t(index)];
    Rows rows;
    // The entry at index + 1 exists even for the last frame, since starts holds one more than the
    // frames.
    rows.count = starts[std::size_t(index) + 1] - start;
    rows.numbers = numbers.data() + start;
    rows.x = xs.data() + start;
    rows.y = ys.data() + start;
    rows.emotion = emotions.data() + start;
    rows.intensity = intensities.data() + start;
    return rows;
}

FrameArrays::Rows FrameArrays::allRows() const
{
    Rows rows;
    rows.count = numbers.size();
    rows.numbers = numbers.data();
    rows.x = xs.data();
    rows.y = ys.data();
    rows.emotion = emotions.data();
    rows.intensity = intensities.data();
    return rows;
}

// Counts capacity rather than size, so reserved room shows up here and squeeze lowers the figure.
// The names and their lookup table are left out.
std::size_t FrameArrays::bytes() const
{
    return starts.capacity() * sizeof(std::size_t) + numbers.capacity() * sizeof(std::int32_t) +
           (xs.capacity() + ys.capacity() + intensities.capacity()) * sizeof(float) +
           emotions.capacity() * sizeof(std::uint16_t);
}

std::uint16_t FrameArrays::emotionIndex(const QString &name)
{
    // A run of the same name is answered by one string comparison, without hashing. NoEmotion
    // means nothing has been looked up yet, so it must not reach names.at.
    if (lastIndex != NoEmotion && names.at(lastIndex) == name)
        return lastIndex;
    auto found = indexes.constFind(name);
    if (found == indexes.constEnd()) {
        // Past the table's room further names share its last index, which
        // no real recording reaches.
        if (names.size() >= NoEmotion - 1)
            return NoEmotion - 1;
        names.append(name);
        found = indexes.insert(name, std::uint16_t(names.size() - 1));
    }
    lastIndex = found.value();
    return lastIndex;
}
