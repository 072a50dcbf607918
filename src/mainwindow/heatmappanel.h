#ifndef HEATMAPPANEL_H
#define HEATMAPPANEL_H

#include "heatmaplayer.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class SpacialAndTemporalMapWidget;

// The heat map's settings, in a small window: what it measures (density, an
// emotion's mean, the share of agents whose strongest emotion it is), how
// many cells along the area's longer side and over which frames; whether
// the circles stay on top; and why there is no heat map when there is none.
class HeatMapPanel : public QWidget
{
    Q_OBJECT

public:
    explicit HeatMapPanel(QWidget *parent = nullptr);

    // The map the settings go to; null for none. The panel keeps its
    // settings from one map to the next, as far as the new one has the
    // emotion measured.
    void setMap(SpacialAndTemporalMapWidget *map);
    HeatMapLayer::Settings getSettings() const;
    // The message under the settings: empty while the heat map draws.
    QString getMessage() const;

signals:
    // The "Hide agents" box changed.
    void agentsHiddenChanged(bool hidden);

public slots:
    void setAgentsHidden(bool hidden);

private:
    void fillMeasures();
    void apply();
    void showMessage();

    QPointer<SpacialAndTemporalMapWidget> map;
    QComboBox *measureBox;
    QSpinBox *cellsBox;
    QComboBox *windowBox;
    QDoubleSpinBox *secondsBox;
    QCheckBox *agentsBox;
    QLabel *message;
};

#endif
