#include "emotion.h"

Emotion::Emotion(const QString &name, double intensity) : name(name), intensity(intensity) {}
