#include "heatmappanel.h"

#include "spacialandtemporalmapwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

HeatMapPanel::HeatMapPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("heatMapPanel"));
    measureBox = new QComboBox;
    measureBox->setObjectName(QStringLiteral("heatMeasureBox"));
    cellsBox = new QSpinBox;
    cellsBox->setObjectName(QStringLiteral("heatCellsBox"));
    cellsBox->setRange(HeatGrid::MinimumCells, HeatGrid::MaximumCells);
    cellsBox->setValue(HeatGrid::DefaultCells);
    cellsBox->setToolTip(tr("Cells along the area's longer side"));
    windowBox = new QComboBox;
    windowBox->setObjectName(QStringLiteral("heatWindowBox"));
    windowBox->addItem(tr("Frame on screen"), int(HeatMapLayer::Window::ShownFrame));
    windowBox->addItem(tr("Last seconds"), int(HeatMapLayer::Window::LastSeconds));
    windowBox->addItem(tr("Whole recording"), int(HeatMapLayer::Window::WholeRecording));
    secondsBox = new QDoubleSpinBox;
    secondsBox->setObjectName(QStringLiteral("heatSecondsBox"));
    secondsBox->setRange(0, 1e9);
    secondsBox->setDecimals(1);
    secondsBox->setValue(HeatMapLayer::Settings().seconds);
    secondsBox->setSuffix(tr(" s"));
    secondsBox->setEnabled(false);
    setWindowTitle(tr("Heat Map"));
    agentsBox = new QCheckBox(tr("Hide agents"));
    agentsBox->setObjectName(QStringLiteral("heatAgentsBox"));
    message = new QLabel;
    message->setObjectName(QStringLiteral("heatMessage"));
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color: #a00"));

    auto *form = new QFormLayout(this);
    form->addRow(tr("Heat map"), measureBox);
    form->addRow(tr("Cells"), cellsBox);
    form->addRow(tr("Frames"), windowBox);
    form->addRow(tr("Seconds"), secondsBox);
    form->addRow(agentsBox);
    form->addRow(message);
    fillMeasures();

    connect(measureBox, &QComboBox::currentIndexChanged, this, &HeatMapPanel::apply);
    connect(cellsBox, &QSpinBox::valueChanged, this, &HeatMapPanel::apply);
    connect(windowBox, &QComboBox::currentIndexChanged, this, &HeatMapPanel::apply);
    connect(secondsBox, &QDoubleSpinBox::valueChanged, this, &HeatMapPanel::apply);
    connect(agentsBox, &QCheckBox::toggled, this, [this](bool on) {
        for (SpacialAndTemporalMapWidget *map : liveMaps())
            map->setAgentsVisible(!on);
        emit agentsHiddenChanged(on);
    });
}

void HeatMapPanel::setMaps(const QList<SpacialAndTemporalMapWidget *> &newMaps)
{
    QList<SpacialAndTemporalMapWidget *> before = liveMaps();
    for (SpacialAndTemporalMapWidget *map : before) {
        if (!newMaps.contains(map))
            disconnect(map, nullptr, this, nullptr);
    }
    maps.clear();
    for (SpacialAndTemporalMapWidget *map : newMaps)
        maps.append(map);
    const QVariant measureBefore = measureBox->currentData();
    fillMeasures();
    // The emotion measured left with its run: every map measures anew.
    if (measureBox->currentData() != measureBefore)
        before.clear();
    // Maps that already follow the panel keep their worked-out grids.
    const HeatMapLayer::Settings settings = getSettings();
    for (SpacialAndTemporalMapWidget *map : newMaps) {
        if (before.contains(map))
            continue;
        connect(map, &SpacialAndTemporalMapWidget::heatMapChanged, this, &HeatMapPanel::showMessage,
                Qt::UniqueConnection);
        map->setAgentsVisible(!agentsBox->isChecked());
        map->setHeatMapSettings(settings);
    }
    showMessage();
}

HeatMapLayer::Settings HeatMapPanel::getSettings() const
{
    HeatMapLayer::Settings settings;
    HeatGrid::parseMeasure(measureBox->currentData().toString(), &settings.measure);
    settings.cells = cellsBox->value();
    settings.window = HeatMapLayer::Window(windowBox->currentData().toInt());
    settings.seconds = secondsBox->value();
    return settings;
}

QString HeatMapPanel::getMessage() const
{
    return message->text();
}

void HeatMapPanel::setAgentsHidden(bool hidden)
{
    agentsBox->setChecked(hidden);
}

void HeatMapPanel::emotionsChanged()
{
    fillMeasures();
}

void HeatMapPanel::fillMeasures()
{
    const QString chosen = measureBox->currentData().toString();
    const QSignalBlocker blocker(measureBox);
    measureBox->clear();
    measureBox->addItem(tr("Density"), QStringLiteral("density"));
    // The maps' names in order of first appearance, each once: a recording
    // may hold a million.
    QStringList emotions;
    QSet<QString> seen;
    for (const SpacialAndTemporalMapWidget *map : liveMaps()) {
        for (const QString &emotion : map->getEmotionNames()) {
            if (!seen.contains(emotion)) {
                seen.insert(emotion);
                emotions.append(emotion);
            }
        }
    }
    for (const QString &emotion : emotions)
        measureBox->addItem(tr("Mean %1").arg(emotion), QStringLiteral("emotion:") + emotion);
    for (const QString &emotion : emotions)
        measureBox->addItem(tr("Strongest %1").arg(emotion),
                            QStringLiteral("strongest:") + emotion);
    measureBox->setCurrentIndex(std::max(0, measureBox->findData(chosen)));
}

void HeatMapPanel::apply()
{
    secondsBox->setEnabled(windowBox->currentData().toInt() ==
                           int(HeatMapLayer::Window::LastSeconds));
    const HeatMapLayer::Settings settings = getSettings();
    for (SpacialAndTemporalMapWidget *map : liveMaps())
        map->setHeatMapSettings(settings);
    showMessage();
}

void HeatMapPanel::showMessage()
{
    const QList<SpacialAndTemporalMapWidget *> shown = liveMaps();
    if (shown.isEmpty()) {
        message->setText(tr("No recording is open."));
        return;
    }
    QStringList lines;
    for (const SpacialAndTemporalMapWidget *map : shown) {
        const HeatGrid &grid = map->getHeatMapLayer().getGrid();
        if (!map->isHeatMapVisible() || grid.isValid())
            continue;
        const QString reason = grid.getError();
        const QString text = reason.left(1).toUpper() + reason.mid(1) + QLatin1Char('.');
        lines << (shown.size() > 1 ? map->getCaption() + QStringLiteral(": ") + text : text);
    }
    message->setText(lines.join(QLatin1Char('\n')));
}

QList<SpacialAndTemporalMapWidget *> HeatMapPanel::liveMaps() const
{
    QList<SpacialAndTemporalMapWidget *> live;
    for (const QPointer<SpacialAndTemporalMapWidget> &map : maps) {
        if (map)
            live.append(map);
    }
    return live;
}
