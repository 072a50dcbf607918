#include "mapnavigationbar.h"

#include "agentfinder.h"
#include "spacialandtemporalmapwidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace {

QString number(qreal value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

MapNavigationBar::MapNavigationBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mapNavigationBar"));
    firstFrame =
        new QAction(style()->standardIcon(QStyle::SP_MediaSkipBackward), tr("First frame"), this);
    stepBack = new QAction(style()->standardIcon(QStyle::SP_MediaSeekBackward),
                           tr("One frame back"), this);
    stepForward = new QAction(style()->standardIcon(QStyle::SP_MediaSeekForward),
                              tr("One frame forward"), this);
    lastFrame =
        new QAction(style()->standardIcon(QStyle::SP_MediaSkipForward), tr("Last frame"), this);
    loop = new QAction(style()->standardIcon(QStyle::SP_BrowserReload), tr("Loop"), this);
    loop->setCheckable(true);
    fit = new QAction(tr("Fit"), this);
    fit->setToolTip(tr("Show the whole area"));

    frameInfo = new QLabel(this);
    frameInfo->setObjectName(QStringLiteral("frameInfoLabel"));
    auto *trailLabel = new QLabel(tr("Trail"), this);
    trailSeconds = new QSpinBox(this);
    trailSeconds->setObjectName(QStringLiteral("trailSpinBox"));
    trailSeconds->setRange(0, 100000);
    trailSeconds->setSuffix(tr(" sec"));
    trailSeconds->setSpecialValueText(tr("Off"));
    trailSeconds->setToolTip(tr("The selected agent's path over the last seconds"));
    trailLabel->setBuddy(trailSeconds);
    legendSwitch = new QCheckBox(tr("Legend"), this);
    legendSwitch->setObjectName(QStringLiteral("legendCheckBox"));
    finder = new AgentFinder(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buttonFor(firstFrame, "firstFrameButton"));
    layout->addWidget(buttonFor(stepBack, "stepBackButton"));
    layout->addWidget(buttonFor(stepForward, "stepForwardButton"));
    layout->addWidget(buttonFor(lastFrame, "lastFrameButton"));
    layout->addWidget(buttonFor(loop, "loopButton"));
    layout->addWidget(frameInfo);
    layout->addStretch(1);
    layout->addWidget(trailLabel);
    layout->addWidget(trailSeconds);
    layout->addWidget(legendSwitch);
    // A word among icons: framed, so that it reads as a button.
    QToolButton *fitButton = buttonFor(fit, "fitButton");
    fitButton->setAutoRaise(false);
    layout->addWidget(fitButton);
    layout->addWidget(finder);

    connect(firstFrame, &QAction::triggered, this,
            [this] { stepWith(&SpacialAndTemporalMapWidget::showFirstFrame); });
    connect(stepBack, &QAction::triggered, this,
            [this] { stepWith(&SpacialAndTemporalMapWidget::stepBack); });
    connect(stepForward, &QAction::triggered, this,
            [this] { stepWith(&SpacialAndTemporalMapWidget::stepForward); });
    connect(lastFrame, &QAction::triggered, this,
            [this] { stepWith(&SpacialAndTemporalMapWidget::showLastFrame); });
    setEnabled(false);
}

void MapNavigationBar::setMap(SpacialAndTemporalMapWidget *newMap, QAbstractButton *button)
{
    for (const QMetaObject::Connection &connection : std::as_const(mapConnections))
        disconnect(connection);
    mapConnections.clear();
    map = newMap;
    playPause = button;
    setEnabled(map);
    if (!map)
        return;

    map->setLooping(loop->isChecked());
    map->setTrailSeconds(trailSeconds->value());
    legendSwitch->setChecked(map->isLegendVisible());
    finder->setIds(map->getAgentIds());
    showPosition(map->getShownFrameIndex());

    mapConnections << connect(loop, &QAction::toggled, map,
                              &SpacialAndTemporalMapWidget::setLooping)
                   << connect(fit, &QAction::triggered, map, &SpacialAndTemporalMapWidget::fitArea)
                   << connect(trailSeconds, &QSpinBox::valueChanged, map,
                              &SpacialAndTemporalMapWidget::setTrailSeconds)
                   << connect(legendSwitch, &QCheckBox::toggled, map,
                              &SpacialAndTemporalMapWidget::setLegendVisible)
                   << connect(map, &SpacialAndTemporalMapWidget::legendVisibleChanged, legendSwitch,
                              &QCheckBox::setChecked)
                   << connect(finder, &AgentFinder::agentChosen, map,
                              &SpacialAndTemporalMapWidget::selectAgentById)
                   << connect(map, &SpacialAndTemporalMapWidget::frameShown, this,
                              &MapNavigationBar::showPosition);
}

QToolButton *MapNavigationBar::buttonFor(QAction *action, const char *objectName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    return button;
}

void MapNavigationBar::stepWith(void (SpacialAndTemporalMapWidget::*step)())
{
    if (!map)
        return;
    if (map->isPlaying() && playPause)
        playPause->click();
    (map->*step)();
}

void MapNavigationBar::showPosition(int index)
{
    if (!map)
        return;
    frameInfo->setText(tr("Frame %1 / %2, total %3 sec")
                           .arg(index + 1)
                           .arg(map->getFrameCount())
                           .arg(number(map->getLastTime())));
}
