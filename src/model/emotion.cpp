#include "emotion.h"

Emotion::Emotion(QString name, double intensity) : name(std::move(name)), intensity(intensity) {}
