#ifndef ORVELLEMAINWINDOW_H
#define ORVELLEMAINWINDOW_H

#include "runlayout.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class Agent;
class GroupExpression;
class GroupPanel;
class HeatMapPanel;
class LoadProgress;
class MapNavigationBar;
class MappingRawData;
class OrvelleActions;
class Playback;
class PlotWindows;
class QGridLayout;
class RecordingLoader;
class RecordingSession;
class SpacialAndTemporalMapWidget;

namespace Ui {
class OrvelleMainWindow;
}

// The program's one window: the maps of up to four runs on one clock, the
// controls, the focused run's selected agent and the plot buttons. It wires
// the clock, the runs and the plot windows together and decides little.
class OrvelleMainWindow : public QWidget
{
    Q_OBJECT

public:
    // The least room a map view takes in the window.
    static constexpr QSize mapMinimumSize{360, 203};
    // Runs side by side at most.
    static constexpr int maximumRuns = RunLayout::mostRuns;

    explicit OrvelleMainWindow(QWidget *parent = nullptr);
    // Starts with startFile instead of the default file and the open dialog.
    explicit OrvelleMainWindow(const QString &startFile, QWidget *parent = nullptr);
    // Starts with these files as runs side by side (at most four).
    explicit OrvelleMainWindow(const QStringList &startFiles, QWidget *parent = nullptr);
    ~OrvelleMainWindow() override;

    // Set when start-up ends without a usable map; read by main().
    bool startFailed = false;
    // Set with startFailed when the user cancelled the open dialog: the only
    // failed start-up that is not an error.
    bool startCancelled = false;
    // Why the start-up failed, on one line; empty when it was cancelled.
    QString startProblem;

    OrvelleActions *getActions() const { return actions; }
    Playback *getPlayback() const { return clock; }
    PlotWindows *getPlotWindows() const { return plots; }
    // The open runs, in the order they stand in the grid.
    QList<RecordingSession *> getSessions() const { return sessions; }
    // The run the agent panel shows and Close Run closes; null when none is open.
    RecordingSession *getFocusedSession() const { return focused; }
    bool isLoading() const;
    // For the end of the program only: the shown recordings are not destroyed
    // with the window but left to the system, which takes all the memory
    // back at once when the process ends. Destroying a large recording
    // object by object held the quit up by seconds.
    void leaveRecordingToExit();
    // Plots of the agents an expression picks in each frame of the focused
    // run; the series carry the group's name.
    void plotGroupAverage(const GroupExpression &expression, const QString &name);
    void plotGroupShares(const GroupExpression &expression, const QString &name);

public slots:
    void updateAgentAdicionalInfo(Agent *a);
    void sliderModed(int p);
    void tooglePlayPauseBtn();
    void toPlayBtn();
    void plotEmotions();
    void plotGoals();
    void plotBeliefs();
    void plotAllEmotions();
    void plotShares();
    // Reads a recording off the GUI thread; once it has loaded without any
    // error it replaces every run on screen. Ignored while a load runs.
    void openRecording(const QString &fileName);
    // As openRecording, but the recording joins the runs on screen.
    void openBeside(const QString &fileName);
    // Reads the focused run's file again; the new one shows the same
    // time and keeps the selected agent where it still exists.
    void reloadRecording(const QString &fileName);
    // Closes the focused run; closing the last one asks for a file as at start-up.
    void closeRun();
    // Selects the agent in every run that has it.
    void selectAgent(const QString &id);

protected:
    // Cancels a running load: what it would bring is not wanted any more.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A time from the file turned into a whole number toward zero; it stays
    // defined for any time (not a number gives 0) and leaves room to add one.
    static int truncated(qreal value);

    enum class LoadPurpose
    {
        Replace,
        Beside,
        Reload
    };

    // Opens the start-up's files and returns once they are loaded.
    void loadAtStart(const QStringList &files);
    void startLoad(const QString &fileName, LoadPurpose purpose);
    // Shows what went wrong with a load, or puts its recording on screen.
    void recordingLoaded();
    // Takes every run, its map view and the plots away.
    void forgetRecordings();
    // A run's map view goes into the grid and follows the window's controls.
    RecordingSession *addSession(std::unique_ptr<MappingRawData> model, const QString &fileName,
                                 int index);
    void removeSession(RecordingSession *session);
    // Grid, captions, colours, title and controls after runs came or went.
    void runsChanged();
    // Captions, the navigation row, the panels and the agent box after the
    // focused run changed.
    void showFocus();
    void focusSession(RecordingSession *session);
    // The open dialog; empty when cancelled.
    QString askForFile();
    // Shows the builder's messages, if any, in one warning box.
    void showLoadErrors(const QString &errors);
    // The window's title names the files on screen, if any.
    void showTitle();
    // Time display and slider follow the clock.
    void clockMoved(double time);
    void clockTicked();
    // Writes a time in seconds into the current-time display.
    void showTime(qreal t);
    void showPlaySymbol(bool playing);
    // Every user move of the time slider seeks; the program's own do not.
    void sliderActed(int action);
    void showAgentAbsent(const QString &id);
    void clearAgentPanel();
    void plotAgent(int kind);
    void zoomMaps(int level, SpacialAndTemporalMapWidget *from);

    Ui::OrvelleMainWindow *ui;
    Playback *clock;
    PlotWindows *plots;
    QList<RecordingSession *> sessions;
    RecordingSession *focused = nullptr;
    QGridLayout *runsGrid;
    QString fileName;
    bool fileChosen = false;
    MapNavigationBar *navigationBar = nullptr;
    // The run the heat-map and group panels act on.
    QPointer<RecordingSession> panelsRun;
    HeatMapPanel *heatPanel = nullptr;
    GroupPanel *groupPanel = nullptr;
    // Set while a move of the time slider seeks, so the handle stays put.
    bool sliderSeeking = false;
    // Set while the program itself zooms the linked maps.
    bool zoomingLinked = false;
    OrvelleActions *actions;
    RecordingLoader *loader;
    LoadProgress *loadProgress;
    // True while the start-up's own loads run: their failures end the program.
    bool starting = false;
    // Set once the window has been closed: a load that ends later shows nothing.
    bool closed = false;
    // What the load under way is for.
    LoadPurpose purpose = LoadPurpose::Replace;
    // The run a reload replaces.
    RecordingSession *reloaded = nullptr;
    // Set when the open dialog shows at start-up or after the last run closed.
    bool asking = false;
};

#endif
