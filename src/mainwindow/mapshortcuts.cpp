/*
 * Gives the map's commands keys that work anywhere in the window. The step, jump and fit keys go
 * onto the navigation bar's own actions, while play/pause and zoom become new actions registered
 * on the window. Those new handlers act on the map last handed to setMap and do nothing while
 * there is none.
 */
#include "mapshortcuts.h"

#include "mapnavigationbar.h"
#include "spacialandtemporalmapwidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

MapShortcuts::MapShortcuts(QWidget *window, MapNavigationBar *bar, QAbstractButton *playPause)
    : QObject(window)
{
    // The bar's actions keep their own effect; they only gain keys here.
    bar->stepBackAction()->setShortcut(QKeySequence(Qt::Key_Left));
    bar->stepForwardAction()->setShortcut(QKeySequence(Qt::Key_Right));
    bar->firstFrameAction()->setShortcut(QKeySequence(Qt::Key_Home));
    bar->lastFrameAction()->setShortcut(QKeySequence(Qt::Key_End));
    bar->fitAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    // Runs after the keys are set, because each tooltip is built from the action's shortcut.
    for (QAction *action : {bar->stepBackAction(), bar->stepForwardAction(),
                            bar->firstFrameAction(), bar->lastFrameAction(), bar->fitAction()}) {
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(action->text() + " (" +
                           action->shortcut().toString(QKeySequence::NativeText) + ')');
    }

    connect(add(window, {QKeySequence(Qt::Key_Space)}, tr("Play / pause")), &QAction::triggered,
            playPause, [this, playPause] {
                // The guarded pointer turns null when its map is destroyed, so the key goes quiet
                // instead of reaching a dead view.
                if (map && playPause->isEnabled())
                    playPause->click();
            });
    connect(add(window,
                {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                tr("Zoom in")),
            &QAction::triggered, this, [this] {
                if (map)
                    map->zoomIn();
            });
    connect(add(window, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, tr("Zoom out")),
            &QAction::triggered, this, [this] {
                if (map)
                    map->zoomOut();
            });
}

void MapShortcuts::setMap(SpacialAndTemporalMapWidget *newMap)
{
    map = newMap;
}

QAction *MapShortcuts::add(QWidget *window, const QList<QKeySequence> &keys, const QString &text)
{
    auto *action = new QAction(text, this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut fires only for an action that a widget holds; ownership stays with this object.
    window->addAction(action);
    return action;
}
