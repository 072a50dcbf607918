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
class QSpinBox;
class SpacialAndTemporalMapWidget;

// The heat map's settings, in a small window: what it measures (density, an
// emotion's mean, the share of agents whose strongest emotion it is), how
// many cells along the area's longer side and over which frames; whether
// the circles stay on top; and why there is no heat map when there is none.
// The settings go to the map of every open run, each worked out from its
// own recording.
class HeatMapPanel : public QWidget
{
    Q_OBJECT

public:
    explicit HeatMapPanel(QWidget *parent = nullptr);

    // The maps the settings go to, none for an empty window. A map new to
    // the panel takes the settings at once. The panel keeps its settings
    // from one set of maps to the next, as far as one of them has the
    // emotion measured.
    void setMaps(const QList<SpacialAndTemporalMapWidget *> &maps);
    HeatMapLayer::Settings getSettings() const;
    // The message under the settings: empty while every heat map draws;
    // among several runs each line names its run.
    QString getMessage() const;

signals:
    // The "Hide agents" box changed.
    void agentsHiddenChanged(bool hidden);

public slots:
    void setAgentsHidden(bool hidden);
    // The maps know more emotions: each can be measured, the one measured
    // stays.
    void emotionsChanged();

private:
    void fillMeasures();
    void apply();
    void showMessage();
    QList<SpacialAndTemporalMapWidget *> liveMaps() const;

    QList<QPointer<SpacialAndTemporalMapWidget>> maps;
    QComboBox *measureBox;
    QSpinBox *cellsBox;
    QComboBox *windowBox;
    QDoubleSpinBox *secondsBox;
    QCheckBox *agentsBox;
    QLabel *message;
};

#endif
