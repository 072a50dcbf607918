/*
 * Handles names that are either owned or shared, told apart by the pointer's lowest bit. That bit
 * must be masked off before the pointer is used or deleted.
 */
#include "emotion.h"

static_assert(alignof(QString) > 1, "the lowest bit of a name pointer is free");

const QString Emotion::noName;

Emotion::Emotion(QString name, double intensity)
    : name(quintptr(new QString(std::move(name))) | owned), intensity(intensity)
{
}

Emotion &Emotion::operator=(const Emotion &other)
{
    if (this != &other) {
        // The copy is made before the old name is released, so a failed allocation leaves this
        // emotion intact.
        const quintptr copied = other.name & owned ? copyOf(other.name) : other.name;
        if (name & owned)
            release();
        name = copied;
        intensity = other.intensity;
    }
    return *this;
}

Emotion &Emotion::operator=(Emotion &&other) noexcept
{
    if (this != &other) {
        if (name & owned)
            release();
        name = other.name;
        intensity = other.intensity;
        // An untagged pointer, so the moved-from emotion's destructor frees nothing.
        other.name = quintptr(&noName);
    }
    return *this;
}

quintptr Emotion::copyOf(quintptr name)
{
    return quintptr(new QString(*reinterpret_cast<const QString *>(name & ~owned))) | owned;
}

void Emotion::release()
{
    delete reinterpret_cast<QString *>(name & ~owned);
}
