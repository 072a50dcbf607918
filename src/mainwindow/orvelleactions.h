#ifndef ORVELLEACTIONS_H
#define ORVELLEACTIONS_H

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class RecentFiles;

// The window's menu bar with its actions and shortcuts: Open…, Reload, Open
// Recent, Export Map… and Quit. The menu bar goes into the window's
// top-level layout, so the form's widget tree stays as it is. The actions
// only ask; the window decides.
class OrvelleActions : public QObject
{
    Q_OBJECT

public:
    explicit OrvelleActions(QWidget *window);

    QMenuBar *getMenuBar() const { return menuBar; }
    QAction *getOpenAction() const { return openAction; }
    QAction *getReloadAction() const { return reloadAction; }
    QMenu *getRecentMenu() const { return recentMenu; }
    QAction *getExportMapAction() const { return exportMapAction; }
    QAction *getExportVideoAction() const { return exportVideoAction; }
    QAction *getQuitAction() const { return quitAction; }
    RecentFiles *getRecentFiles() const { return recentFiles; }

    // The recording on screen: Reload reads it again, Export Map draws it,
    // and it heads the recent files.
    void setCurrentFile(const QString &fileName);
    // While a load runs no other can be asked for.
    void setLoading(bool loading);

signals:
    // A file chosen in the open dialog or the recent files, or the current
    // file for Reload.
    void openRequested(const QString &fileName);
    void exportMapRequested();
    void exportVideoRequested();

private:
    void chooseFile();
    void fillRecentMenu();
    void updateEnabled();

    QWidget *window;
    QMenuBar *menuBar;
    QAction *openAction;
    QAction *reloadAction;
    QMenu *recentMenu;
    QAction *exportMapAction;
    QAction *exportVideoAction;
    QAction *quitAction;
    RecentFiles *recentFiles;
    QString currentFile;
    bool loading = false;
};

#endif
