#ifndef EMOTION_H
#define EMOTION_H

#include <QString>

// One named emotion of one agent at one instant. A recording holds millions
// of these, so an emotion is a plain pair and not a QObject: the object
// overhead alone would more than double the model's size.
class Emotion
{
public:
    Emotion(QString name, double intensity);

    const QString &getName() const { return name; }
    double getIntensity() const { return intensity; }

private:
    QString name;
    double intensity;
};

#endif
