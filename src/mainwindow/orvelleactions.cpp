#include "orvelleactions.h"

#include "recentfiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

OrvelleActions::OrvelleActions(QWidget *window)
    : QObject(window), window(window), menuBar(new QMenuBar(window)),
      recentFiles(new RecentFiles(this))
{
    menuBar->setObjectName(QStringLiteral("orvelleMenuBar"));
    window->layout()->setMenuBar(menuBar);

    QMenu *file = menuBar->addMenu(tr("&File"));
    openAction = file->addAction(tr("&Open..."), this, &OrvelleActions::chooseFile);
    openAction->setShortcut(QKeySequence::Open);
    reloadAction =
        file->addAction(tr("&Reload"), this, [this] { emit reloadRequested(currentFile); });
    reloadAction->setShortcut(QKeySequence(Qt::Key_F5));
    recentMenu = file->addMenu(tr("Open &Recent"));
    connect(recentMenu, &QMenu::aboutToShow, this, &OrvelleActions::fillRecentMenu);
    file->addSeparator();
    exportMapAction =
        file->addAction(tr("&Export Map..."), this, &OrvelleActions::exportMapRequested);
    exportMapAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportVideoAction =
        file->addAction(tr("Export &Video..."), this, &OrvelleActions::exportVideoRequested);
    exportVideoAction->setObjectName(QStringLiteral("exportVideoAction"));
    exportVideoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    file->addSeparator();
    // Plot windows are windows of their own; Quit ends them too.
    quitAction = file->addAction(tr("&Quit"), qApp, &QApplication::closeAllWindows);
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *map = menuBar->addMenu(tr("&Map"));
    playPauseAction = map->addAction(tr("&Play / Pause"));
    playPauseAction->setShortcut(QKeySequence(Qt::Key_Space));
    stepBackAction = map->addAction(tr("One Frame &Back"));
    stepBackAction->setShortcut(QKeySequence(Qt::Key_Left));
    stepForwardAction = map->addAction(tr("One Frame &Forward"));
    stepForwardAction->setShortcut(QKeySequence(Qt::Key_Right));
    firstFrameAction = map->addAction(tr("F&irst Frame"));
    firstFrameAction->setShortcut(QKeySequence(Qt::Key_Home));
    lastFrameAction = map->addAction(tr("&Last Frame"));
    lastFrameAction->setShortcut(QKeySequence(Qt::Key_End));
    map->addSeparator();
    zoomInAction = map->addAction(tr("Zoom &In"));
    zoomInAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOutAction = map->addAction(tr("Zoom &Out"));
    zoomOutAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    fitAction = map->addAction(tr("F&it"));
    fitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    map->addSeparator();
    heatMapAction = map->addAction(tr("&Heat Map"));
    heatMapAction->setObjectName(QStringLiteral("heatMapAction"));
    heatMapAction->setCheckable(true);
    heatMapAction->setShortcut(QKeySequence(Qt::Key_H));
    heatMapSettingsAction = map->addAction(tr("Heat Map &Settings..."));
    heatMapSettingsAction->setObjectName(QStringLiteral("heatMapSettingsAction"));
    heatMapSettingsAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_H));
    hideAgentsAction = map->addAction(tr("Hide &Agents"));
    hideAgentsAction->setObjectName(QStringLiteral("hideAgentsAction"));
    hideAgentsAction->setCheckable(true);
    groupsAction = map->addAction(tr("&Groups..."));
    groupsAction->setObjectName(QStringLiteral("groupsAction"));
    groupsAction->setShortcut(QKeySequence(Qt::Key_G));

    for (QAction *action :
         {openAction, reloadAction, exportMapAction, exportVideoAction, quitAction, playPauseAction,
          stepBackAction, stepForwardAction, firstFrameAction, lastFrameAction, zoomInAction,
          zoomOutAction, fitAction, heatMapAction, hideAgentsAction, heatMapSettingsAction,
          groupsAction})
        action->setShortcutContext(Qt::WindowShortcut);
    connect(recentFiles, &RecentFiles::changed, this, &OrvelleActions::fillRecentMenu);
    fillRecentMenu();
    updateEnabled();
}

void OrvelleActions::setCurrentFile(const QString &fileName)
{
    currentFile = fileName;
    recentFiles->add(fileName);
    updateEnabled();
}

void OrvelleActions::setLoading(bool isLoading)
{
    loading = isLoading;
    updateEnabled();
}

void OrvelleActions::chooseFile()
{
    // The seed's open dialog, starting where the shown recording lies.
    const QString folder =
        currentFile.isEmpty() ? QStringLiteral(".") : QFileInfo(currentFile).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(window, tr("Open Emotion Map"), folder,
                                                        tr("XML Files (*.xml);;All Files (*)"));
    if (!chosen.isEmpty())
        emit openRequested(chosen);
}

void OrvelleActions::fillRecentMenu()
{
    recentMenu->clear();
    for (const QString &file : recentFiles->files()) {
        QAction *entry = recentMenu->addAction(QDir::toNativeSeparators(file), this,
                                               [this, file] { emit openRequested(file); });
        entry->setEnabled(!loading);
    }
    recentMenu->setEnabled(!recentMenu->isEmpty() && !loading);
}

void OrvelleActions::updateEnabled()
{
    openAction->setEnabled(!loading);
    reloadAction->setEnabled(!loading && !currentFile.isEmpty());
    exportMapAction->setEnabled(!currentFile.isEmpty());
    exportVideoAction->setEnabled(!currentFile.isEmpty());
    fillRecentMenu();
}
