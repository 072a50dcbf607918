#ifndef ORVELLEACTIONS_H
#define ORVELLEACTIONS_H

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class RecentFiles;

// The window's menu bar with its actions and shortcuts: Open…, Open Beside…
// (Ctrl+Shift+O, one more run beside those open), Close Run, Reload, Open
// Recent, Export Map…, Export Video…, Export Table… and Quit; and the map's
// keys: play / pause (Space),
// one frame back / forward (Left / Right), first / last frame (Home / End),
// zoom in / out around the centre (Ctrl++ / Ctrl+-), Fit (Ctrl+0), the heat map (H), its
// settings (Shift+H), hiding the agents' circles and the groups (G). The menu bar goes into the
// window's top-level layout, so the form's widget tree stays as it is. The actions only ask; the
// window decides.
class OrvelleActions : public QObject
{
    Q_OBJECT

public:
    explicit OrvelleActions(QWidget *window);

    QMenuBar *getMenuBar() const { return menuBar; }
    QAction *getOpenAction() const { return openAction; }
    QAction *getOpenBesideAction() const { return openBesideAction; }
    QAction *getCloseRunAction() const { return closeRunAction; }
    // Zoom and Fit act on every map together while checked.
    QAction *getLinkViewsAction() const { return linkViewsAction; }
    QAction *getReloadAction() const { return reloadAction; }
    // Follow…: a file still being written, shown as it grows.
    QAction *getFollowFileAction() const { return followFileAction; }
    // Checkable: the focused run's file is followed.
    QAction *getFollowAction() const { return followAction; }
    QMenu *getRecentMenu() const { return recentMenu; }
    QAction *getExportMapAction() const { return exportMapAction; }
    QAction *getExportVideoAction() const { return exportVideoAction; }
    QAction *getExportTableAction() const { return exportTableAction; }
    QAction *getQuitAction() const { return quitAction; }
    RecentFiles *getRecentFiles() const { return recentFiles; }
    QAction *getPlayPauseAction() const { return playPauseAction; }
    QAction *getStepBackAction() const { return stepBackAction; }
    QAction *getStepForwardAction() const { return stepForwardAction; }
    QAction *getFirstFrameAction() const { return firstFrameAction; }
    QAction *getLastFrameAction() const { return lastFrameAction; }
    QAction *getZoomInAction() const { return zoomInAction; }
    QAction *getZoomOutAction() const { return zoomOutAction; }
    QAction *getFitAction() const { return fitAction; }
    // Checkable: the heat map under the circles (H), and hiding the circles.
    QAction *getHeatMapAction() const { return heatMapAction; }
    QAction *getHideAgentsAction() const { return hideAgentsAction; }
    // Open the heat map's settings and the groups.
    QAction *getHeatMapSettingsAction() const { return heatMapSettingsAction; }
    QAction *getGroupsAction() const { return groupsAction; }

    // The recording on screen: Reload reads it again, Export Map draws it,
    // and it heads the recent files.
    void setCurrentFile(const QString &fileName);
    // While a load runs no other can be asked for, nor a table exported.
    void setLoading(bool loading);
    // How many runs are open: Open Beside stops at four, Close Run needs one.
    void setRunCount(int count);

signals:
    // A file chosen in the open dialog or the recent files.
    void openRequested(const QString &fileName);
    // A file to open as one more run beside those on screen.
    void openBesideRequested(const QString &fileName);
    void closeRunRequested();
    // Reload: the current file read again.
    void reloadRequested(const QString &fileName);
    void followRequested(const QString &fileName);
    // Open Study… (a folder) or Open Study Manifest… (a .csv) chose a study.
    void openStudyRequested(const QString &path);
    void exportMapRequested();
    void exportVideoRequested();
    void exportTableRequested();

private:
    // The open dialog; empty when cancelled.
    QString askFile();
    void fillRecentMenu();
    void updateEnabled();

    QWidget *window;
    QMenuBar *menuBar;
    QAction *openAction;
    QAction *openBesideAction;
    QAction *closeRunAction;
    QAction *linkViewsAction;
    QAction *reloadAction;
    QAction *followFileAction;
    QAction *followAction;
    QMenu *recentMenu;
    QAction *exportMapAction;
    QAction *exportVideoAction;
    QAction *exportTableAction;
    QAction *quitAction;
    QAction *playPauseAction;
    QAction *stepBackAction;
    QAction *stepForwardAction;
    QAction *firstFrameAction;
    QAction *lastFrameAction;
    QAction *zoomInAction;
    QAction *zoomOutAction;
    QAction *fitAction;
    QAction *heatMapAction;
    QAction *hideAgentsAction;
    QAction *heatMapSettingsAction;
    QAction *groupsAction;
    RecentFiles *recentFiles;
    QString currentFile;
    bool loading = false;
    int runCount = 0;
};

#endif
