/*
 * Builds the File and Map menus in code and turns most File entries into signals that carry a file
 * name where one is needed. Several entries first ask through a dialog and emit nothing when it is
 * cancelled. The Map entries get no handler here; other classes reach them through the getters and
 * connect to them. The three setters each store one piece of state, the current file, the loading
 * flag or the run count, and end in updateEnabled, which works out from all three what can be
 * clicked and refills the recent files.
 */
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

// The window must already have its layout, because the menu bar is hung on window->layout(). A
// form's setupUi therefore has to run before this object is made.
OrvelleActions::OrvelleActions(QWidget *window)
    : QObject(window), window(window), menuBar(new QMenuBar(window)),
      recentFiles(new RecentFiles(this))
{
    menuBar->setObjectName(QStringLiteral("orvelleMenuBar"));
    window->layout()->setMenuBar(menuBar);

    QMenu *file = menuBar->addMenu(tr("&File"));
    openAction = file->addAction(tr("&Open..."), this, [this] {
        if (const QString chosen = askFile(); !chosen.isEmpty())
            emit openRequested(chosen);
    });
    openAction->setShortcut(QKeySequence::Open);
    openBesideAction = file->addAction(tr("Open &Beside..."), this, [this] {
        if (const QString chosen = askFile(); !chosen.isEmpty())
            emit openBesideRequested(chosen);
    });
    openBesideAction->setObjectName(QStringLiteral("openBesideAction"));
    openBesideAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    closeRunAction = file->addAction(tr("&Close Run"), this, &OrvelleActions::closeRunRequested);
    closeRunAction->setObjectName(QStringLiteral("closeRunAction"));
    // The lambda reads currentFile when it is triggered, not when it is made, so Reload names the
    // file set last by setCurrentFile.
    reloadAction =
        file->addAction(tr("&Reload"), this, [this] { emit reloadRequested(currentFile); });
    reloadAction->setShortcut(QKeySequence(Qt::Key_F5));
    followFileAction = file->addAction(tr("Fo&llow..."), this, [this] {
        if (const QString chosen = askFile(); !chosen.isEmpty())
            emit followRequested(chosen);
    });
    followFileAction->setObjectName(QStringLiteral("followFileAction"));
    // No handler is connected here. The window listens to this action and also sets its check mark
    // from the state of the runs.
    followAction = file->addAction(tr("&Follow"));
    followAction->setObjectName(QStringLiteral("followAction"));
    followAction->setCheckable(true);
    recentMenu = file->addMenu(tr("Open &Recent"));
    connect(recentMenu, &QMenu::aboutToShow, this, &OrvelleActions::fillRecentMenu);
    // A study is a folder of runs or a manifest naming them.
    QAction *openStudy = file->addAction(tr("Open &Study..."), this, [this] {
        // The constructor's parameter hides the member of the same name, and the lambda captures
        // only this, so the member has to be reached as this->window.
        const QString chosen =
            QFileDialog::getExistingDirectory(this->window, tr("Open Study"), QStringLiteral("."));
        if (!chosen.isEmpty())
            emit openStudyRequested(chosen);
    });
    openStudy->setObjectName(QStringLiteral("openStudyAction"));
    // A manifest goes out through the same signal as a folder, so the receiver has to tell from
    // the path which of the two it was given.
    QAction *openManifest = file->addAction(tr("Open Study &Manifest..."), this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this->window, tr("Open Study Manifest"),
                                                            QStringLiteral("."),
                                                            tr("Manifests (*.csv);;All Files (*)"));
        if (!chosen.isEmpty())
            emit openStudyRequested(chosen);
    });
    openManifest->setObjectName(QStringLiteral("openStudyManifestAction"));
    file->addSeparator();
    exportMapAction =
        file->addAction(tr("&Export Map..."), this, &OrvelleActions::exportMapRequested);
    exportMapAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportVideoAction =
        file->addAction(tr("Export &Video..."), this, &OrvelleActions::exportVideoRequested);
    exportVideoAction->setObjectName(QStringLiteral("exportVideoAction"));
    exportVideoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    exportTableAction =
        file->addAction(tr("Export &Table..."), this, &OrvelleActions::exportTableRequested);
    exportTableAction->setObjectName(QStringLiteral("exportTableAction"));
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
    // Two shortcuts for one action: on keyboards where plus needs Shift, Ctrl and the equals key
    // zoom in as well.
    zoomInAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOutAction = map->addAction(tr("Zoom &Out"));
    zoomOutAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    fitAction = map->addAction(tr("F&it"));
    fitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    linkViewsAction = map->addAction(tr("&Link Views"));
    linkViewsAction->setObjectName(QStringLiteral("linkViewsAction"));
    linkViewsAction->setCheckable(true);
    linkViewsAction->setChecked(true);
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

    // Window context makes these keys work wherever the focus lies in the active window. It
    // matters most for plain keys such as Space, H and G, which must not act while another
    // top-level window is active.
    for (QAction *action :
         {openAction, openBesideAction, closeRunAction, reloadAction, exportMapAction,
          exportVideoAction, quitAction, playPauseAction, stepBackAction, stepForwardAction,
          firstFrameAction, lastFrameAction, zoomInAction, zoomOutAction, fitAction, heatMapAction,
          hideAgentsAction, heatMapSettingsAction, groupsAction})
        action->setShortcutContext(Qt::WindowShortcut);
    connect(recentFiles, &RecentFiles::changed, this, &OrvelleActions::fillRecentMenu);
    fillRecentMenu();
    updateEnabled();
}

// Reload and the exports stay disabled until a first name arrives here, since updateEnabled tests
// currentFile. The name must be stored before that call.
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

void OrvelleActions::setRunCount(int count)
{
    runCount = count;
    updateEnabled();
}

// With /data/a/map.xml as the current file the dialog starts in /data/a; before a file has been
// set it starts in the working directory.
QString OrvelleActions::askFile()
{
    // The open dialog, starting where the shown recording lies.
    const QString folder =
        currentFile.isEmpty() ? QStringLiteral(".") : QFileInfo(currentFile).absolutePath();
    return QFileDialog::getOpenFileName(window, tr("Open Emotion Map"), folder,
                                        tr("XML Files (*.xml);;All Files (*)"));
}

// Rebuilds the submenu from nothing. It runs when the list changes, when the submenu is about to
// open and at the end of updateEnabled. clear() deletes the old entries, which the menu owns.
void OrvelleActions::fillRecentMenu()
{
    recentMenu->clear();
    for (const QString &file : recentFiles->files()) {
        // The lambda takes its own copy of the name, because the loop's reference is gone by the
        // time the entry is clicked.
        QAction *entry = recentMenu->addAction(QDir::toNativeSeparators(file), this,
                                               [this, file] { emit openRequested(file); });
        entry->setEnabled(!loading);
    }
    // An empty list disables the submenu itself, so it can't be opened to show nothing.
    recentMenu->setEnabled(!recentMenu->isEmpty() && !loading);
}

// The one place that decides what is enabled among the File actions that depend on state. A new
// condition belongs here, and whatever changes its inputs has to call this afterwards.
void OrvelleActions::updateEnabled()
{
    openAction->setEnabled(!loading);
    openBesideAction->setEnabled(!loading && runCount > 0);
    // Unlike opening, closing stays possible during a load, because closing the run that is
    // loading is a way to end that load.
    closeRunAction->setEnabled(runCount > 0);
    reloadAction->setEnabled(!loading && !currentFile.isEmpty());
    followAction->setEnabled(runCount > 0);
    // A load that ends could replace the run being exported.
    exportMapAction->setEnabled(!loading && !currentFile.isEmpty());
    exportVideoAction->setEnabled(!loading && !currentFile.isEmpty());
    exportTableAction->setEnabled(!loading && !currentFile.isEmpty());
    // The recent entries depend on the loading flag too, so they are filled again whenever it may
    // have changed.
    fillRecentMenu();
}
