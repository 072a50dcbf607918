#ifndef FRAMEARRAYS_H
#define FRAMEARRAYS_H

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

class Frame;

// The drawing-relevant part of every frame in a few flat arrays: per agent
// row its number, position as float and strongest emotion with its
// intensity. The map, the heat map and the aggregates read these instead of
// walking millions of objects. Rows keep the frame's order, so a later row
// is drawn above an earlier one.
class FrameArrays
{
public:
    // The emotion index of an agent without emotions.
    static constexpr std::uint16_t NoEmotion = 0xffff;

    // One frame's rows; the pointers stay valid until the arrays change.
    struct Rows
    {
        const std::int32_t *numbers = nullptr;
        const float *x = nullptr;
        const float *y = nullptr;
        const std::uint16_t *emotion = nullptr;
        const float *intensity = nullptr;
        std::size_t count = 0;
    };

    // The arrays whole, as an index keeps them: where each frame's rows
    // start (one more than the frames, from 0 to the row count) and every
    // row's columns, with the emotion names the rows point into.
    struct Columns
    {
        std::vector<std::size_t> starts{0};
        std::vector<std::int32_t> numbers;
        std::vector<float> x;
        std::vector<float> y;
        std::vector<std::uint16_t> emotion;
        std::vector<float> intensity;
        QStringList names;
    };

    FrameArrays() = default;
    // Arrays made of columns read back; columns that do not fit together
    // (lengths, starts out of order, an emotion past the names) give none.
    explicit FrameArrays(Columns columns);

    // Appends the frame's agents as the next frame.
    void appendFrame(const Frame &frame);
    void clear();
    // Gives back the room the arrays grew into but do not use.
    void squeeze();
    // Room for that many frames and rows, so that the arrays of a recording
    // known to grow that far are not moved while it does.
    void reserve(std::size_t frameTotal, std::size_t rowTotal);

    int frameCount() const { return int(starts.size()) - 1; }
    std::size_t rowCount() const { return numbers.size(); }
    // Empty rows for an index out of range.
    Rows frame(int index) const;
    // Every row of every frame in one run, and where each frame's start.
    Rows allRows() const;
    const std::vector<std::size_t> &frameStarts() const { return starts; }
    // Emotion names by index, in order of first appearance.
    const QStringList &emotionNames() const { return names; }
    std::size_t bytes() const;

private:
    std::uint16_t emotionIndex(const QString &name);

    std::vector<std::size_t> starts{0};
    std::vector<std::int32_t> numbers;
    std::vector<float> xs;
    std::vector<float> ys;
    std::vector<std::uint16_t> emotions;
    std::vector<float> intensities;
    QStringList names;
    QHash<QString, std::uint16_t> indexes;
    // The last name looked up: names repeat in runs.
    std::uint16_t lastIndex = NoEmotion;
};

#endif
