/*
 * Edits the heat map settings that the maps share, and tells why a visible heat map cannot be
 * drawn. A change in a box runs apply, which writes to MapViewSettings; its heatSettingsChanged
 * signal brings the values back through showSettings, so changes made elsewhere reach the boxes
 * the same way. Code that fills or sets the heat boxes blocks their signals, or it would run apply
 * with half-updated values. The list of measures comes from the emotion names of the open maps and
 * is rebuilt when these change.
 */
#include "heatmappanel.h"

#include "mapviewsettings.h"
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

namespace {

// The measure as the measure box keeps it.
QString measureText(const HeatGrid::Measure &measure)
{
    // The prefix tells the two measures of one emotion apart, as in "emotion:fear" and
    // "strongest:fear". These texts must match the item data that fillMeasures writes, because
    // showSettings finds the item by them.
    switch (measure.kind) {
    case HeatGrid::Kind::Emotion:
        return QStringLiteral("emotion:") + measure.emotion;
    case HeatGrid::Kind::Strongest:
        return QStringLiteral("strongest:") + measure.emotion;
    default:
        return QStringLiteral("density");
    }
}

} // namespace

HeatMapPanel::HeatMapPanel(MapViewSettings *settings, QWidget *parent)
    : QWidget(parent), settings(settings)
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
    // The enum value goes along as item data, so that neither the translated label nor the item's
    // place matters when it is read back.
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
    // The measures must be listed before showSettings can select one. Both calls come before the
    // connections, so building the panel writes nothing to the settings.
    fillMeasures();
    showSettings();

    connect(measureBox, &QComboBox::currentIndexChanged, this, &HeatMapPanel::apply);
    connect(cellsBox, &QSpinBox::valueChanged, this, &HeatMapPanel::apply);
    connect(windowBox, &QComboBox::currentIndexChanged, this, &HeatMapPanel::apply);
    connect(secondsBox, &QDoubleSpinBox::valueChanged, this, &HeatMapPanel::apply);
    // Hiding the agents is not part of the heat settings: it bypasses apply and has its own setter
    // and signal.
    connect(agentsBox, &QCheckBox::toggled, settings, &MapViewSettings::setAgentsHidden);
    // The message is renewed as well, since other settings may make a grid valid or invalid.
    connect(settings, &MapViewSettings::heatSettingsChanged, this, [this] {
        showSettings();
        showMessage();
    });
    connect(settings, &MapViewSettings::agentsHiddenChanged, agentsBox, &QCheckBox::setChecked);
}

void HeatMapPanel::setMaps(const QList<SpacialAndTemporalMapWidget *> &newMaps)
{
    // Only maps that leave are disconnected; those that stay keep their connection, and destroyed
    // ones are skipped by liveMaps.
    for (SpacialAndTemporalMapWidget *map : liveMaps()) {
        if (!newMaps.contains(map))
            disconnect(map, nullptr, this, nullptr);
    }
    maps.clear();
    for (SpacialAndTemporalMapWidget *map : newMaps) {
        maps.append(map);
        // UniqueConnection keeps a map that was here before from being connected a second time. It
        // works with a member function as the slot, not with a lambda.
        connect(map, &SpacialAndTemporalMapWidget::heatMapChanged, this, &HeatMapPanel::showMessage,
                Qt::UniqueConnection);
    }
    // fillMeasures blocks the box's signal, so a lost choice has to be noticed by comparing. With
    // "emotion:fear" chosen and fear in none of the new maps, the box falls back to "density", the
    // two differ, and apply must be called by hand.
    const QVariant measureBefore = measureBox->currentData();
    fillMeasures();
    // The emotion measured left with its run: every map measures anew.
    if (measureBox->currentData() != measureBefore)
        apply();
    showMessage();
}

const HeatMapLayer::Settings &HeatMapPanel::getSettings() const
{
    // A reference to the shared settings, not a copy: it shows later changes too.
    return settings->heatSettings();
}

QString HeatMapPanel::getMessage() const
{
    return message->text();
}

void HeatMapPanel::emotionsChanged()
{
    fillMeasures();
}

void HeatMapPanel::fillMeasures()
{
    // Read before clear() drops it, so that the same measure can be selected again at the end.
    const QString chosen = measureBox->currentData().toString();
    // Without the blocker, clear() and the first addItem would change the index and run apply,
    // replacing the shared measure with the density.
    const QSignalBlocker blocker(measureBox);
    measureBox->clear();
    measureBox->addItem(tr("Density"), QStringLiteral("density"));
    // The maps' names in order of first appearance, each once: a recording
    // may hold a million.
    QStringList emotions;
    // The set answers quickly whether a name was seen, while the list keeps the order.
    QSet<QString> seen;
    for (const SpacialAndTemporalMapWidget *map : liveMaps()) {
        for (const QString &emotion : map->getEmotionNames()) {
            if (!seen.contains(emotion)) {
                seen.insert(emotion);
                emotions.append(emotion);
            }
        }
    }
    // Two loops group the items by kind: with fear and joy the box reads Density, Mean fear, Mean
    // joy, Strongest fear, Strongest joy.
    for (const QString &emotion : emotions)
        measureBox->addItem(tr("Mean %1").arg(emotion), QStringLiteral("emotion:") + emotion);
    for (const QString &emotion : emotions)
        measureBox->addItem(tr("Strongest %1").arg(emotion),
                            QStringLiteral("strongest:") + emotion);
    // findData gives -1 for a measure no longer listed, and max turns that into 0, the density.
    measureBox->setCurrentIndex(std::max(0, measureBox->findData(chosen)));
}

void HeatMapPanel::apply()
{
    // Starts from a copy of the shared settings, so that a field without a box here keeps its
    // value.
    HeatMapLayer::Settings chosen = settings->heatSettings();
    HeatGrid::parseMeasure(measureBox->currentData().toString(), &chosen.measure);
    chosen.cells = cellsBox->value();
    chosen.window = HeatMapLayer::Window(windowBox->currentData().toInt());
    chosen.seconds = secondsBox->value();
    settings->setHeatSettings(chosen);
}

void HeatMapPanel::showSettings()
{
    const HeatMapLayer::Settings &shared = settings->heatSettings();
    // If the window and the seconds change together, say to 9 seconds from 5, setting the window
    // box unblocked would run apply, which reads the old 5 from its box and writes it over the 9.
    const QSignalBlocker measureBlocker(measureBox);
    const QSignalBlocker cellsBlocker(cellsBox);
    const QSignalBlocker windowBlocker(windowBox);
    const QSignalBlocker secondsBlocker(secondsBox);
    measureBox->setCurrentIndex(std::max(0, measureBox->findData(measureText(shared.measure))));
    cellsBox->setValue(shared.cells);
    windowBox->setCurrentIndex(std::max(0, windowBox->findData(int(shared.window))));
    secondsBox->setValue(shared.seconds);
    // The seconds count for one kind of window only, so the box is locked for the others.
    secondsBox->setEnabled(shared.window == HeatMapLayer::Window::LastSeconds);
    // Not blocked: toggled fires only on a real change, and then hands the settings the value they
    // already hold.
    agentsBox->setChecked(settings->areAgentsHidden());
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
        // A map has a line only when its heat map is switched on and its grid is invalid. If none
        // is, the joined text is empty and clears the old message.
        if (!map->isHeatMapVisible() || grid.isValid())
            continue;
        const QString reason = grid.getError();
        // Makes a sentence of the reason: "no agents" would become "No agents."
        const QString text = reason.left(1).toUpper() + reason.mid(1) + QLatin1Char('.');
        // The caption is added whenever several maps are open, even if just one of them has
        // something to report.
        lines << (shown.size() > 1 ? map->getCaption() + QStringLiteral(": ") + text : text);
    }
    message->setText(lines.join(QLatin1Char('\n')));
}

QList<SpacialAndTemporalMapWidget *> HeatMapPanel::liveMaps() const
{
    QList<SpacialAndTemporalMapWidget *> live;
    for (const QPointer<SpacialAndTemporalMapWidget> &map : maps) {
        // The pointer turns null when its map is destroyed, but its entry stays in the list until
        // the next setMaps.
        if (map)
            live.append(map);
    }
    return live;
}
