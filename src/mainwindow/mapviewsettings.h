#ifndef MAPVIEWSETTINGS_H
#define MAPVIEWSETTINGS_H

#include "emotionpalette.h"
#include "heatmaplayer.h"

#include <QObject>
#include <QSet>
#include <QString>

class SpacialAndTemporalMapWidget;

// What every open map shows alike: one colour table, the emotions the
// legend hides, whether the heat map is on and what it measures (cells,
// frames), whether the circles are hidden, the selected agent's trail,
// whether the legend shows, and whether zoom and Fit act on every map
// together. Each map observes it; a change made on one map (a click in its
// legend) or in the heat-map panel goes through here to all of them.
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
    // Each map works its heat map out from its own recording with these.
    const HeatMapLayer::Settings &heatSettings() const { return heat; }
    bool areAgentsHidden() const { return agentsHidden; }
    int trailSeconds() const { return trail; }
    bool isLegendVisible() const { return legend; }
    bool isLinked() const { return linked; }

signals:
    void paletteChanged(const EmotionPalette &palette);
    void emotionHiddenChanged(const QString &emotion, bool hidden);
    void heatMapVisibleChanged(bool visible);
    void heatSettingsChanged(const HeatMapLayer::Settings &settings);
    void agentsHiddenChanged(bool hidden);
    void trailSecondsChanged(int seconds);
    void legendVisibleChanged(bool visible);
    void linkedChanged(bool linked);

public slots:
    void setPalette(const EmotionPalette &palette);
    void setEmotionHidden(const QString &emotion, bool hidden);
    void toggleEmotion(const QString &emotion);
    void setHeatMapVisible(bool visible);
    // Settings equal to those in force change nothing: no grid is worked out again.
    void setHeatSettings(const HeatMapLayer::Settings &settings);
    void setAgentsHidden(bool hidden);
    void setTrailSeconds(int seconds);
    void setLegendVisible(bool visible);
    void setLinked(bool linked);

private:
    EmotionPalette colours;
    QSet<QString> hidden;
    bool heatMap = false;
    HeatMapLayer::Settings heat;
    bool agentsHidden = false;
    int trail = 0;
    bool legend = true;
    // The legend's first state is the one the maps remember.
    bool legendKnown = false;
    bool linked = false;
};

#endif
