#ifndef EMOTIONRANGE_H
#define EMOTIONRANGE_H

#include "emotion.h"

#include <QtGlobal>

#include <cstddef>
#include <iterator>

// The emotions of one agent, side by side in memory, read as a list of
// pointers. It only looks at the agent's emotions: a change to the agent
// may move them, so take it again after one.
class EmotionRange
{
public:
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Emotion *;
        using difference_type = std::ptrdiff_t;
        using pointer = Emotion *const *;
        using reference = Emotion *;

        Iterator() = default;
        explicit Iterator(Emotion *at) : at(at) {}

        Emotion *operator*() const { return at; }
        Iterator &operator++()
        {
            ++at;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++at;
            return before;
        }
        bool operator==(const Iterator &other) const { return at == other.at; }
        bool operator!=(const Iterator &other) const { return at != other.at; }

    private:
        Emotion *at = nullptr;
    };
    using iterator = Iterator;
    using const_iterator = Iterator;
    using value_type = Emotion *;

    EmotionRange() = default;
    EmotionRange(Emotion *first, qsizetype count) : emotions(first), total(count) {}

    Iterator begin() const { return Iterator(emotions); }
    Iterator end() const { return Iterator(emotions + total); }
    qsizetype size() const { return total; }
    qsizetype count() const { return total; }
    bool isEmpty() const { return total == 0; }
    bool empty() const { return total == 0; }

    // Within the range only.
    Emotion *at(qsizetype index) const
    {
        Q_ASSERT(index >= 0 && index < total);
        return emotions + index;
    }
    Emotion *operator[](qsizetype index) const { return at(index); }
    Emotion *first() const { return at(0); }
    Emotion *last() const { return at(total - 1); }
    // Null out of range.
    Emotion *value(qsizetype index) const;

private:
    Emotion *emotions = nullptr;
    qsizetype total = 0;
};

#endif
