/*
 * Merges the value ranges of the maps that currently show a valid heat map into one range and
 * hands the result to the whole set, hidden maps included. setMaps subscribes to each map's change
 * signal, so a change in one map runs relink for all of them.
 */
#include "heatscalelink.h"

#include "heatmaplayer.h"
#include "spacialandtemporalmapwidget.h"

#include <algorithm>
#include <optional>
#include <utility>

HeatScaleLink::HeatScaleLink(QObject *parent) : QObject(parent) {}

void HeatScaleLink::setMaps(const QList<SpacialAndTemporalMapWidget *> &shown)
{
    // A map kept from one set to the next would otherwise be connected twice, and one dropped from
    // the set would still trigger relink.
    for (const QPointer<SpacialAndTemporalMapWidget> &map : std::as_const(maps)) {
        if (map)
            disconnect(map, nullptr, this, nullptr);
    }
    maps.clear();
    for (SpacialAndTemporalMapWidget *map : shown) {
        maps << map;
        connect(map, &SpacialAndTemporalMapWidget::heatMapChanged, this, &HeatScaleLink::relink);
    }
    relink();
}

void HeatScaleLink::setShared(bool share)
{
    shared = share;
    relink();
}

void HeatScaleLink::relink()
{
    std::optional<std::pair<double, double>> common;
    int showing = 0;
    for (const QPointer<SpacialAndTemporalMapWidget> &map : std::as_const(maps)) {
        if (!map || !map->isHeatMapVisible() || !map->getHeatMapLayer().getGrid().isValid())
            continue;
        ++showing;
        // The first showing map gives the range and later ones widen it: 0 to 2 and 1 to 5 give 0
        // to 5.
        const auto [low, high] = map->getHeatMapLayer().getOwnScale();
        common = common ? std::pair(std::min(common->first, low), std::max(common->second, high))
                        : std::pair(low, high);
    }
    // One map alone keeps its own scale: there is nothing to compare it with.
    if (!shared || showing < 2)
        common.reset();
    for (const QPointer<SpacialAndTemporalMapWidget> &map : std::as_const(maps)) {
        if (map)
            map->setHeatMapScale(common);
    }
}
