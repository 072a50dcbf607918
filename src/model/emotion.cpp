#include "emotion.h"

static_assert(alignof(QString) > 1, "the lowest bit of a name pointer is free");

namespace {
// What a moved-from emotion is named: it stays readable.
const QString noName;
} // namespace

Emotion::Emotion(QString name, double intensity)
    : name(quintptr(new QString(std::move(name))) | owned), intensity(intensity)
{
}

Emotion Emotion::withSharedName(const QString *name, double intensity)
{
    return Emotion(quintptr(name), intensity);
}

Emotion::Emotion(const Emotion &other) : name(copyOf(other.name)), intensity(other.intensity) {}

Emotion::Emotion(Emotion &&other) noexcept : name(other.name), intensity(other.intensity)
{
    other.name = quintptr(&noName);
}

Emotion &Emotion::operator=(const Emotion &other)
{
    if (this != &other) {
        const quintptr copied = copyOf(other.name);
        release();
        name = copied;
        intensity = other.intensity;
    }
    return *this;
}

Emotion &Emotion::operator=(Emotion &&other) noexcept
{
    if (this != &other) {
        release();
        name = other.name;
        intensity = other.intensity;
        other.name = quintptr(&noName);
    }
    return *this;
}

Emotion::~Emotion()
{
    release();
}

quintptr Emotion::copyOf(quintptr name)
{
    if (!(name & owned))
        return name;
    return quintptr(new QString(*reinterpret_cast<const QString *>(name & ~owned))) | owned;
}

void Emotion::release()
{
    if (name & owned)
        delete reinterpret_cast<QString *>(name & ~owned);
}
