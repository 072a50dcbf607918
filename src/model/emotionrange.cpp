/*
 * Looks up an emotion by an index that may be out of range, unlike at.
 */
#include "emotionrange.h"

Emotion *EmotionRange::value(qsizetype index) const
{
    return index >= 0 && index < total ? emotions + index : nullptr;
}
