/*
 * Holds one copy of the display settings and spreads changes to the observed maps by signal.
 * observe brings a map up to date and then connects it; hidden emotions and the legend are
 * connected both ways, so a change made in one map reaches the others. The early return on an
 * unchanged value, found in every setter but setPalette, is what ends that round trip.
 */
#include "mapviewsettings.h"

#include "spacialandtemporalmapwidget.h"

namespace {

// Compares field by field. A field added to the settings has to be added here too, or
// setHeatSettings would drop a change in that field alone.
bool sameHeat(const HeatMapLayer::Settings &one, const HeatMapLayer::Settings &other)
{
    return one.measure.kind == other.measure.kind && one.measure.emotion == other.measure.emotion &&
           one.cells == other.cells && one.window == other.window && one.seconds == other.seconds &&
           one.firstFrame == other.firstFrame && one.lastFrame == other.lastFrame &&
           one.scale == other.scale;
}

} // namespace

MapViewSettings::MapViewSettings(QObject *parent) : QObject(parent) {}

void MapViewSettings::observe(SpacialAndTemporalMapWidget *map)
{
    // The first map observed decides the legend's state, unless setLegendVisible was called
    // before.
    if (!legendKnown) {
        legendKnown = true;
        legend = map->isLegendVisible();
    }
    // Before the first run's colours are known the map keeps its own.
    if (!colours.names().isEmpty())
        map->setEmotionPalette(colours);
    for (const QString &emotion : std::as_const(hidden))
        map->setEmotionHidden(emotion, true);
    map->setHeatMapVisible(heatMap);
    map->setHeatMapSettings(heat);
    map->setAgentsVisible(!agentsHidden);
    map->setTrailSeconds(trail);
    map->setLegendVisible(legend);
    connect(this, &MapViewSettings::paletteChanged, map,
            &SpacialAndTemporalMapWidget::setEmotionPalette);
    connect(this, &MapViewSettings::emotionHiddenChanged, map,
            &SpacialAndTemporalMapWidget::setEmotionHidden);
    connect(this, &MapViewSettings::heatMapVisibleChanged, map,
            &SpacialAndTemporalMapWidget::setHeatMapVisible);
    connect(this, &MapViewSettings::heatSettingsChanged, map,
            &SpacialAndTemporalMapWidget::setHeatMapSettings);
    // The map is also the context object, so the connection goes when the map is destroyed and the
    // captured pointer is not used after that. The sense is turned round: hiding true means
    // visible false.
    connect(this, &MapViewSettings::agentsHiddenChanged, map,
            [map](bool hide) { map->setAgentsVisible(!hide); });
    connect(this, &MapViewSettings::trailSecondsChanged, map,
            &SpacialAndTemporalMapWidget::setTrailSeconds);
    connect(this, &MapViewSettings::legendVisibleChanged, map,
            &SpacialAndTemporalMapWidget::setLegendVisible);
    // The links back from the map come last, so signals it sends while taking over the state above
    // do not return here.
    connect(map, &SpacialAndTemporalMapWidget::emotionHiddenChanged, this,
            &MapViewSettings::setEmotionHidden);
    connect(map, &SpacialAndTemporalMapWidget::legendVisibleChanged, this,
            &MapViewSettings::setLegendVisible);
}

void MapViewSettings::setPalette(const EmotionPalette &palette)
{
    // Sent on without a comparison, so setting an equal palette again still reaches the maps.
    colours = palette;
    emit paletteChanged(colours);
}

void MapViewSettings::setEmotionHidden(const QString &emotion, bool hide)
{
    // True when the emotion is already in the state asked for, either hidden or shown.
    if (hide == hidden.contains(emotion))
        return;
    if (hide)
        hidden.insert(emotion);
    else
        hidden.remove(emotion);
    emit emotionHiddenChanged(emotion, hide);
}

void MapViewSettings::toggleEmotion(const QString &emotion)
{
    setEmotionHidden(emotion, !hidden.contains(emotion));
}

void MapViewSettings::setHeatMapVisible(bool visible)
{
    if (visible == heatMap)
        return;
    heatMap = visible;
    emit heatMapVisibleChanged(visible);
}

void MapViewSettings::setHeatSettings(const HeatMapLayer::Settings &settings)
{
    if (sameHeat(settings, heat))
        return;
    heat = settings;
    emit heatSettingsChanged(heat);
}

void MapViewSettings::setAgentsHidden(bool hide)
{
    if (hide == agentsHidden)
        return;
    agentsHidden = hide;
    emit agentsHiddenChanged(hide);
}

void MapViewSettings::setTrailSeconds(int seconds)
{
    if (seconds == trail)
        return;
    trail = seconds;
    emit trailSecondsChanged(seconds);
}

void MapViewSettings::setLegendVisible(bool visible)
{
    // Set before the early return, so a choice that equals the current value still keeps the first
    // map from overriding it.
    legendKnown = true;
    if (visible == legend)
        return;
    legend = visible;
    emit legendVisibleChanged(visible);
}

void MapViewSettings::setLinked(bool on)
{
    if (on == linked)
        return;
    linked = on;
    emit linkedChanged(on);
}
