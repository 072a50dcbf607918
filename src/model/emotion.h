#ifndef EMOTION_H
#define EMOTION_H

#include <QString>
#include <QtGlobal>

// One named emotion of one agent at one instant. A recording holds millions
// of these, so an emotion is a name pointer and an intensity: a loaded
// recording keeps each name once and its emotions point at it. An emotion
// made from a text owns a copy of it instead; the pointer's lowest bit tells
// the two apart.
class Emotion
{
public:
    // Owns its name.
    Emotion(QString name, double intensity);
    // Points at a name kept elsewhere, which must outlive the emotion and
    // every copy of it.
    static Emotion withSharedName(const QString *name, double intensity)
    {
        return Emotion(quintptr(name), intensity);
    }
    // A loaded recording copies and destroys millions of emotions with
    // shared names: those paths stay inline.
    Emotion(const Emotion &other)
        : name(other.name & owned ? copyOf(other.name) : other.name), intensity(other.intensity)
    {
    }
    Emotion(Emotion &&other) noexcept : name(other.name), intensity(other.intensity)
    {
        other.name = quintptr(&noName);
    }
    Emotion &operator=(const Emotion &other);
    Emotion &operator=(Emotion &&other) noexcept;
    ~Emotion()
    {
        if (name & owned)
            release();
    }

    const QString &getName() const { return *reinterpret_cast<const QString *>(name & ~owned); }
    double getIntensity() const { return intensity; }
    // Whether the name is the emotion's own copy, not a shared one.
    bool ownsName() const { return name & owned; }

private:
    static constexpr quintptr owned = 1;

    Emotion(quintptr name, double intensity) : name(name), intensity(intensity) {}
    // A copy of an owned name.
    static quintptr copyOf(quintptr name);
    // What a moved-from emotion is named: it stays readable.
    static const QString noName;
    // Frees an owned name.
    void release();

    quintptr name;
    double intensity;
};

#endif
