#ifndef HEATMAPLAYER_H
#define HEATMAPLAYER_H

#include "heatgrid.h"

#include <QGraphicsItem>
#include <QImage>
#include <QString>

#include <optional>
#include <utility>

class MappingRawData;

// The heat map under the agent circles: a grid of values over the area,
// worked out from the recording for a window of frames around the frame on
// screen and drawn as one picture, one pixel per cell, stretched over the
// area with the viridis scale. Cells without a value stay transparent, and
// so do the cells of a density map where nobody is: the background shows
// through them.
class HeatMapLayer : public QGraphicsItem
{
public:
    // Which frames the values come from, seen from the frame on screen.
    enum class Window
    {
        ShownFrame,
        LastSeconds,
        WholeRecording,
        // The frames firstFrame to lastFrame, whatever is on screen.
        FixedFrames
    };
    struct Settings
    {
        HeatGrid::Measure measure;
        int cells = HeatGrid::DefaultCells;
        Window window = Window::ShownFrame;
        // For LastSeconds: frames no older than this before the one on screen.
        double seconds = 10;
        int firstFrame = 0;
        int lastFrame = 0;
        // The values the ends of the colour scale stand for, as maps side by
        // side share one; empty for the ends the layer's own values take.
        std::optional<std::pair<double, double>> scale;
    };

    // Covers area, the scene rectangle the map draws the recording's area in.
    // Starts hidden.
    HeatMapLayer(const MappingRawData *data, const QRectF &area);

    Settings getSettings() const { return settings; }
    void setSettings(const Settings &settings);
    // Only the ends of the colour scale change: the values stay as worked out.
    void setScale(const std::optional<std::pair<double, double>> &scale);
    // Follows the map's time; the values are only worked out while visible.
    void showFrame(int index);

    // The first and last frame of the window for the frame at index.
    std::pair<int, int> windowFor(int index) const;
    const HeatGrid &getGrid() const { return grid; }
    // One pixel per cell, the top row of the picture the area's top row.
    const QImage &getImage() const { return image; }
    // The values the ends of the scale stand for, and what they measure.
    double getLow() const { return low; }
    double getHigh() const { return high; }
    // The ends the layer's own values take, whatever scale it is given.
    std::pair<double, double> getOwnScale() const { return {ownLow, ownHigh}; }
    QString getLabel() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void refresh();
    void fillImage();

    const MappingRawData *data;
    QRectF area;
    Settings settings;
    HeatGrid grid;
    QImage image;
    double low = 0;
    double high = 1;
    double ownLow = 0;
    double ownHigh = 1;
    int shownIndex = 0;
    // The window of the grid on hand, so that a whole-recording map is not
    // worked out again for every frame; -1 when none is.
    int computedFirst = -1;
    int computedLast = -1;
};

#endif
