#include "heatmappanel.h"

#include "spacialandtemporalmapwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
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
        if (map)
            map->setAgentsVisible(!on);
        emit agentsHiddenChanged(on);
    });
}

void HeatMapPanel::setMap(SpacialAndTemporalMapWidget *newMap)
{
    map = newMap;
    fillMeasures();
    if (!map) {
        showMessage();
        return;
    }
    connect(map, &SpacialAndTemporalMapWidget::heatMapChanged, this, &HeatMapPanel::showMessage);
    map->setAgentsVisible(!agentsBox->isChecked());
    apply();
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

void HeatMapPanel::fillMeasures()
{
    const QString chosen = measureBox->currentData().toString();
    const QSignalBlocker blocker(measureBox);
    measureBox->clear();
    measureBox->addItem(tr("Density"), QStringLiteral("density"));
    const QStringList emotions = map ? map->getEmotionNames() : QStringList();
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
    if (map)
        map->setHeatMapSettings(getSettings());
    showMessage();
}

void HeatMapPanel::showMessage()
{
    QString text;
    if (!map) {
        text = tr("No recording is open.");
    } else if (map->isHeatMapVisible()) {
        const HeatGrid &grid = map->getHeatMapLayer().getGrid();
        if (!grid.isValid()) {
            const QString reason = grid.getError();
            text = reason.left(1).toUpper() + reason.mid(1) + QLatin1Char('.');
        }
    }
    message->setText(text);
}
