#ifndef HEATMAPPANEL_H
#define HEATMAPPANEL_H

#include "heatmaplayer.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class MapViewSettings;
class QSpinBox;
class SpacialAndTemporalMapWidget;

// The heat map's settings, in a small window: what it measures (density, an
// emotion's mean, the share of agents whose strongest emotion it is), how
// many cells along the area's longer side and over which frames; whether
// the circles stay on top; and why there is no heat map when there is none.
// It shows and edits the settings every map shares, and each map works its
// heat map out from its own recording.
class HeatMapPanel : public QWidget
{
    Q_OBJECT

public:
    explicit HeatMapPanel(MapViewSettings *settings, QWidget *parent = nullptr);

    // The maps whose emotions can be measured and whose problems it tells,
    // none for an empty window. The settings stay from one set of maps to
    // the next, as far as one of them has the emotion measured; without
    // any, every map measures the density.
    void setMaps(const QList<SpacialAndTemporalMapWidget *> &maps);
    const HeatMapLayer::Settings &getSettings() const;
    // The message under the settings: empty while every heat map draws;
    // among several runs each line names its run.
    QString getMessage() const;

public slots:
    // The maps know more emotions: each can be measured, the one measured
    // stays.
    void emotionsChanged();

private:
    void fillMeasures();
    // What the boxes say goes to every map.
    void apply();
    // The boxes say what the shared settings are.
    void showSettings();
    void showMessage();
    QList<SpacialAndTemporalMapWidget *> liveMaps() const;

    MapViewSettings *settings;
    QList<QPointer<SpacialAndTemporalMapWidget>> maps;
    QComboBox *measureBox;
    QSpinBox *cellsBox;
    QComboBox *windowBox;
    QDoubleSpinBox *secondsBox;
    QCheckBox *agentsBox;
    QLabel *message;
};

#endif
