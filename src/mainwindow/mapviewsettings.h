#ifndef MAPVIEWSETTINGS_H
#define MAPVIEWSETTINGS_H

#include "emotionpalette.h"

#include <QObject>
#include <QSet>
#include <QString>

class SpacialAndTemporalMapWidget;

// What every open map shows alike: one colour table, the emotions the
// legend hides, whether the heat map is on, the selected agent's trail,
// whether the legend shows, and whether zoom and Fit act on every map
// together. Each map observes it; a change made on one map (a click in its
// legend) goes through here to all of them. The heat map's measure and the
// hidden circles are the heat-map panel's, which applies them to every map.
class MapViewSettings : public QObject
{
    Q_OBJECT

public:
    explicit MapViewSettings(QObject *parent = nullptr);

    // The map takes every setting now and follows them from here on; what
    // its own legend changes comes back here.
    void observe(SpacialAndTemporalMapWidget *map);

    const EmotionPalette &palette() const { return colours; }
    bool isEmotionHidden(const QString &emotion) const { return hidden.contains(emotion); }
    bool isHeatMapVisible() const { return heatMap; }
    int trailSeconds() const { return trail; }
    bool isLegendVisible() const { return legend; }
    bool isLinked() const { return linked; }

signals:
    void paletteChanged(const EmotionPalette &palette);
    void emotionHiddenChanged(const QString &emotion, bool hidden);
    void heatMapVisibleChanged(bool visible);
    void trailSecondsChanged(int seconds);
    void legendVisibleChanged(bool visible);
    void linkedChanged(bool linked);

public slots:
    void setPalette(const EmotionPalette &palette);
    void setEmotionHidden(const QString &emotion, bool hidden);
    void toggleEmotion(const QString &emotion);
    void setHeatMapVisible(bool visible);
    void setTrailSeconds(int seconds);
    void setLegendVisible(bool visible);
    void setLinked(bool linked);

private:
    EmotionPalette colours;
    QSet<QString> hidden;
    bool heatMap = false;
    int trail = 0;
    bool legend = true;
    // The legend's first state is the one the maps remember.
    bool legendKnown = false;
    bool linked = false;
};

#endif
