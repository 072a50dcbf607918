#ifndef EMOTIONPALETTE_H
#define EMOTIONPALETTE_H

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

// The colour of every emotion of a recording, one owner for the map, its
// legend and the plots alike. A name the file's colour table gives keeps
// that colour. The others get colours of their own: hues spread evenly
// round the circle, turned to keep away from the table colours in use, and
// handed out in order of first appearance so that a recording always shows
// the same colours. Past ten names the hues come in up to four tiers of
// lightness and saturation, so that forty names still tell apart.
class EmotionPalette
{
public:
    EmotionPalette() = default;
    // names: the recording's emotions in order of first appearance.
    EmotionPalette(const QHash<QString, QColor> &table, const QStringList &names);

    // The recording's emotions in order of first appearance.
    const QStringList &names() const { return emotionNames; }
    // Invalid for a name neither in the recording nor in the table.
    QColor color(const QString &name) const { return colors.value(name); }

    // How different two colours look: the distance in CIE L*a*b* (about 2
    // is just noticeable, 10 plainly different).
    static double difference(const QColor &a, const QColor &b);

private:
    QStringList emotionNames;
    QHash<QString, QColor> colors;
};

#endif
