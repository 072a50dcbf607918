/*
 * Turns a window of recorded frames into a grid of values and the grid into a small picture that
 * painting stretches over the area. Changes of settings, frame or visibility all lead to refresh,
 * which does nothing while the layer is hidden and recomputes the grid only when the window
 * differs from the one on hand. A change of colour scale skips that step and only recolours the
 * picture from the grid's present values.
 */
#include "heatmaplayer.h"

#include "frame.h"
#include "mappingrawdata.h"
#include "viridiscolormap.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <tuple>

HeatMapLayer::HeatMapLayer(const MappingRawData *data, const QRectF &area) : data(data), area(area)
{
    setVisible(false);
    // Clicks go to the circles above and to the scene, never to the picture.
    setAcceptedMouseButtons(Qt::NoButton);
}

void HeatMapLayer::setSettings(const Settings &newSettings)
{
    settings = newSettings;
    // The measure or cell count may have changed while the window stays the same, so the
    // remembered window is dropped to force a recomputation, at the latest when the layer is next
    // shown.
    computedFirst = -1;
    computedLast = -1;
    refresh();
}

void HeatMapLayer::setScale(const std::optional<std::pair<double, double>> &scale)
{
    if (settings.scale == scale)
        return;
    settings.scale = scale;
    fillImage();
    update();
}

void HeatMapLayer::showFrame(int index)
{
    // Kept even while hidden, so that showing the layer later starts from the current frame.
    shownIndex = index;
    refresh();
}

std::pair<int, int> HeatMapLayer::windowFor(int index) const
{
    const QList<Frame *> &frames = data->getFrames();
    switch (settings.window) {
    case Window::ShownFrame:
        break;
    case Window::LastSeconds: {
        const Frame *shown = frames.value(index);
        if (!shown)
            break;
        // With 10 seconds and a shown frame at 25, frames from time 15 on count, 15 included.
        // Negative seconds act as 0.
        const double oldest = shown->getTime() - std::max(settings.seconds, 0.0);
        int first = index;
        // Stops at the first frame that is too old, so it relies on times never decreasing along
        // the list.
        while (first > 0 && frames.at(first - 1)->getTime() >= oldest)
            --first;
        return {first, index};
    }
    case Window::WholeRecording:
        return {0, int(frames.size()) - 1};
    case Window::FixedFrames:
        return {settings.firstFrame, settings.lastFrame};
    }
    return {index, index};
}

QString HeatMapLayer::getLabel() const
{
    switch (settings.measure.kind) {
    case HeatGrid::Kind::Density:
        break;
    case HeatGrid::Kind::Emotion:
        return QObject::tr("mean %1").arg(settings.measure.emotion);
    case HeatGrid::Kind::Strongest:
        return QObject::tr("share of %1").arg(settings.measure.emotion);
    }
    return QObject::tr("agents per cell");
}

QRectF HeatMapLayer::boundingRect() const
{
    return area;
}

void HeatMapLayer::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!grid.isValid() || image.isNull())
        return;
    painter->save();
    // Cells keep sharp edges at any zoom.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(area, image);
    painter->restore();
}

QVariant HeatMapLayer::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Qt sends this change once visibility has switched, so isVisible() in refresh is already
    // true.
    if (change == ItemVisibleHasChanged && value.toBool())
        refresh();
    return QGraphicsItem::itemChange(change, value);
}

void HeatMapLayer::refresh()
{
    if (!isVisible())
        return;
    const auto [first, last] = windowFor(shownIndex);
    if (first == computedFirst && last == computedLast && grid.isValid())
        return;
    grid.recompute(*data, settings.measure, first, last, settings.cells);
    computedFirst = first;
    computedLast = last;
    fillImage();
    update();
}

void HeatMapLayer::fillImage()
{
    if (!grid.isValid()) {
        image = QImage();
        return;
    }
    const int columns = grid.getColumns();
    const int rows = grid.getRows();
    const std::vector<double> &values = grid.getValues();
    // Starting from 0 keeps 0 within the range: lowest falls below it only for negative values.
    double lowest = 0;
    double highest = 0;
    for (double value : values) {
        if (std::isnan(value))
            continue;
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // Densities run from none to the fullest cell, shares over the whole of
    // 0..1, intensities over 0..1 unless the recording goes beyond it.
    switch (settings.measure.kind) {
    case HeatGrid::Kind::Density:
        ownLow = 0;
        ownHigh = highest > 0 ? highest : 1;
        break;
    case HeatGrid::Kind::Emotion:
        ownLow = lowest;
        ownHigh = std::max(highest, 1.0);
        break;
    case HeatGrid::Kind::Strongest:
        ownLow = 0;
        ownHigh = 1;
        break;
    }
    // A given scale replaces the layer's own ends for colouring only; those stay available through
    // getOwnScale.
    std::tie(low, high) = settings.scale.value_or(std::pair(ownLow, ownHigh));
    if (image.width() != columns || image.height() != rows)
        image = QImage(columns, rows, QImage::Format_ARGB32);
    const double width = high - low;
    // With ends 0 and 4, a value of 1 is looked up at 0.25. Without a positive width the factor is
    // 0, which avoids dividing by zero.
    const double scale = width > 0 ? 1 / width : 0;
    const bool density = settings.measure.kind == HeatGrid::Kind::Density;
    const auto empty = [density](double value) { return density && value == 0; };
    for (int row = 0; row < rows; ++row) {
        // Grid rows count from the bottom, picture rows from the top.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(rows - 1 - row));
        const double *cell = values.data() + std::size_t(row) * std::size_t(columns);
        for (int column = 0; column < columns; ++column)
            line[column] = empty(cell[column]) ? qRgba(0, 0, 0, 0)
                                               : ViridisColorMap::at((cell[column] - low) * scale);
    }
}
