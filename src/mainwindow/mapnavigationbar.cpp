/*
 * Builds a row of controls and wires them up: the step and loop actions drive the clock, trail and
 * legend go to the shared settings, and a chosen agent is passed on as a signal. setMaps swaps the
 * maps the row works on and enables it only when there are some. The counter is rewritten by
 * showPosition whenever the clock's time or list of times changes, or one of the maps shows a
 * frame.
 */
#include "mapnavigationbar.h"

#include "agentfinder.h"
#include "mapviewsettings.h"
#include "orvelleactions.h"
#include "playback.h"
#include "spacialandtemporalmapwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace {

// Gives at most six significant digits without trailing zeros: 12.5 stays 12.5, while 1234567
// turns into 1.23457e+06.
QString number(qreal value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

MapNavigationBar::MapNavigationBar(Playback *clock, MapViewSettings *settings,
                                   OrvelleActions *actions, QWidget *parent)
    : QWidget(parent), clock(clock), settings(settings)
{
    setObjectName(QStringLiteral("mapNavigationBar"));
    QAction *firstFrame = actions->getFirstFrameAction();
    QAction *stepBack = actions->getStepBackAction();
    QAction *stepForward = actions->getStepForwardAction();
    QAction *lastFrame = actions->getLastFrameAction();
    QAction *fit = actions->getFitAction();
    // These actions come from outside the row, so an icon or tooltip set here applies wherever
    // else the same action is used.
    firstFrame->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    firstFrame->setToolTip(tr("First frame"));
    stepBack->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    stepBack->setToolTip(tr("One frame back"));
    stepForward->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    stepForward->setToolTip(tr("One frame forward"));
    lastFrame->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    lastFrame->setToolTip(tr("Last frame"));
    loop = new QAction(style()->standardIcon(QStyle::SP_BrowserReload), tr("Loop"), this);
    loop->setCheckable(true);
    fit->setToolTip(tr("Show the whole area"));

    frameInfo = new QLabel(this);
    frameInfo->setObjectName(QStringLiteral("frameInfoLabel"));
    auto *trailLabel = new QLabel(tr("Trail"), this);
    trailSeconds = new QSpinBox(this);
    trailSeconds->setObjectName(QStringLiteral("trailSpinBox"));
    trailSeconds->setRange(0, 100000);
    trailSeconds->setSuffix(tr(" sec"));
    // Shown in place of the number at the lowest value, 0.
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

    connect(firstFrame, &QAction::triggered, clock, &Playback::first);
    connect(stepBack, &QAction::triggered, clock, &Playback::stepBack);
    connect(stepForward, &QAction::triggered, clock, &Playback::stepForward);
    connect(lastFrame, &QAction::triggered, clock, &Playback::last);
    connect(loop, &QAction::toggled, clock, &Playback::setLoop);
    connect(fit, &QAction::triggered, this, &MapNavigationBar::fitMaps);
    connect(clock, &Playback::timeChanged, this, &MapNavigationBar::showPosition);
    connect(clock, &Playback::timesChanged, this, &MapNavigationBar::showPosition);
    connect(finder, &AgentFinder::agentChosen, this, &MapNavigationBar::agentChosen);
    connect(trailSeconds, &QSpinBox::valueChanged, settings, &MapViewSettings::setTrailSeconds);
    connect(legendSwitch, &QCheckBox::toggled, settings, &MapViewSettings::setLegendVisible);
    // Closes a circle with the line before, which ends by itself: the box emits toggled only on a
    // real change, and setLegendVisible returns early when the value is the one it has.
    connect(settings, &MapViewSettings::legendVisibleChanged, legendSwitch, &QCheckBox::setChecked);
    connect(actions->getLinkViewsAction(), &QAction::toggled, settings,
            &MapViewSettings::setLinked);
    // The connection reports later toggles only, so the state the action already has is handed
    // over once.
    settings->setLinked(actions->getLinkViewsAction()->isChecked());
    setEnabled(false);
}

void MapNavigationBar::setMaps(const QList<SpacialAndTemporalMapWidget *> &newMaps)
{
    // Without this a map that stays on screen would call showPosition twice for each frame it
    // shows.
    for (const QMetaObject::Connection &connection : std::as_const(mapConnections))
        disconnect(connection);
    mapConnections.clear();
    maps.clear();
    QStringList ids;
    QSet<QString> known;
    for (SpacialAndTemporalMapWidget *map : newMaps) {
        maps.append(map);
        for (const QString &id : map->getAgentIds()) {
            // An id that several runs share reaches the finder once, in the order first met: a, b
            // from one map and b, c from the next give a, b, c. Null ids are skipped.
            if (!id.isNull() && !known.contains(id)) {
                known.insert(id);
                ids.append(id);
            }
        }
        mapConnections << connect(map, &SpacialAndTemporalMapWidget::frameShown, this,
                                  &MapNavigationBar::showPosition);
    }
    setEnabled(!maps.isEmpty());
    if (maps.isEmpty()) {
        // Nothing is on screen: no frame to tell of.
        frameInfo->clear();
        return;
    }
    // The button's state wins over whatever the clock had.
    clock->setLoop(loop->isChecked());
    // The settings can take the legend's state from the first map they observe without emitting a
    // signal, so the box is brought in line here.
    legendSwitch->setChecked(settings->isLegendVisible());
    finder->setIds(ids);
    showPosition();
}

QToolButton *MapNavigationBar::buttonFor(QAction *action, const char *objectName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    // The button takes its icon, tooltip, checked and enabled state from the action and triggers
    // it when clicked.
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    return button;
}

void MapNavigationBar::fitMaps()
{
    const bool linked = settings->isLinked();
    for (SpacialAndTemporalMapWidget *map : std::as_const(maps)) {
        if (map)
            map->fitArea();
        // With unlinked views only the first entry counts, the focused map. The loop ends even if
        // that map is gone, so no other map is fitted in its place.
        if (!linked)
            break;
    }
}

void MapNavigationBar::showPosition()
{
    // The maps are held by QPointer; once the first has been deleted the label keeps its last
    // text.
    if (maps.isEmpty() || !maps.first())
        return;
    QString text = tr("Step %1 / %2, total %3 sec");
    // Positions count from 0 inside and from 1 on screen, so index 0 reads as 1.
    int shown = clock->currentStep() + 1;
    int count = clock->stepCount();
    // An empty list has no last element to ask for, hence the 0.
    double total = clock->times().isEmpty() ? 0.0 : clock->times().last();
    // A single run is told in its own frames and length instead of the clock's steps.
    if (maps.size() == 1) {
        const SpacialAndTemporalMapWidget *map = maps.first();
        text = tr("Frame %1 / %2, total %3 sec");
        shown = map->getShownFrameIndex() + 1;
        count = map->getFrameCount();
        total = map->getLastTime();
    }
    // The label keeps the room of the widest counter it can show for the
    // recordings on screen, so that what follows it in the row stays put as
    // the counter counts up.
    const QString longest = text.arg(QString(QString::number(count).size(), QLatin1Char('#')))
                                .arg(count)
                                .arg(number(total));
    // The text with # for the running number serves as a key: 120 frames over 60 seconds give
    // "Frame ### / 120, total 60 sec". Counting up leaves it unchanged, so the measuring below
    // runs again only when the wording, the count or the total differs.
    if (longest != measured) {
        measured = longest;
        // Measured as the label lays its text out.
        int widest = 0;
        // Digits may differ in width, so each is tried at full length in both places. For a count
        // of 120 that is 000, 111 and so on up to 999, and the widest hint wins.
        for (char digit = '0'; digit <= '9'; ++digit) {
            const QString digits(QString::number(count).size(), QLatin1Char(digit));
            frameInfo->setText(text.arg(digits, digits, number(total)));
            widest = std::max(widest, frameInfo->sizeHint().width());
        }
        frameInfo->setMinimumWidth(widest);
    }
    // Also replaces the trial text that the measuring loop leaves in the label.
    frameInfo->setText(text.arg(shown).arg(count).arg(number(total)));
}
