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
class AgentGroup;
class GroupPanel;
class HeatMapPanel;
class LoadBar;
class LoadProgress;
class MapNavigationBar;
class MappingRawData;
class OrvelleActions;
class Playback;
class PlotWindows;
struct PlotRun;
class QGridLayout;
class QLabel;
class RecordingFollower;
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
    // Recordings larger than this are shown while they load, from their first
    // frame on; smaller ones load whole first.
    static constexpr qint64 defaultProgressiveBytes = qint64(64) << 20;
    static void setProgressiveThreshold(qint64 bytes);
    // For the end of the program only: the shown recordings are not destroyed
    // with the window but left to the system, which takes all the memory
    // back at once when the process ends. Destroying a large recording
    // object by object held the quit up by seconds.
    void leaveRecordingToExit();
    // Plots of a group in every run: the average in one window, the shares
    // in a window per run; the series carry the group's name and, among
    // several runs, the run's caption.
    void plotGroupAverage(const AgentGroup &group);
    void plotGroupShares(const AgentGroup &group);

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
    // Shows a recording that a program is still writing, every frame complete
    // so far, and adds frames as they are written; it replaces the runs on
    // screen once its first frame is complete.
    void followRecording(const QString &fileName);
    // Opens the study at path (a folder or a manifest) in a window of its
    // own, linked to this one's clock and runs; false, after a box that
    // says why, when it cannot be opened. The window asks for no file.
    bool openStudy(const QString &path);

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
    // Stops a reading that was to replace SESSION, which is closing.
    void dropReloadOf(const RecordingSession *session);
    // Grid, captions, colours, title and controls after runs came or went.
    void runsChanged();
    // The run a reload of MAPFILE replaces.
    RecordingSession *runToReload(const QString &mapFile) const;
    // One colour table for every run's maps and legend.
    void shareColours();
    // The window's views take the frames and emotions a run gains.
    void followGrowth(RecordingSession *session);
    // Frames that joined a run hold emotions no run had: colours, and the
    // panels' lists of emotions.
    void showNewEmotions();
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
    // A run as a plot of several runs shows it.
    PlotRun groupRun(const RecordingSession *session) const;
    void zoomMaps(int level, SpacialAndTemporalMapWidget *from);
    // Follows a file; its run takes the place of replaces, if that is still
    // open, at the same time, else of every run.
    void startFollow(const QString &fileName, RecordingSession *replaces);
    // The followed file's first frame is complete, or it ended before one was.
    void showFollowed();
    void followEnded(RecordingSession *session);
    // The live mark, the Follow toggle and the title show what is followed.
    void showLive();
    // Slider, time and title after frames joined a run.
    void runGrew();
    // The time the slider's end stands for: the last frame's, or while a
    // recording loads the time its end is expected at.
    double sliderEnd() const;
    // A large recording is read on while its first frames are on screen.
    void startProgressive(const QString &fileName, LoadPurpose why);
    void showProgressive();
    void progressiveEnded(RecordingSession *session);
    // What was on screen waits aside while a recording loads progressively,
    // to come back if that recording turns out broken.
    void shelve(const QList<RecordingSession *> &runs);
    void restoreShelved();
    void dropShelved();

    Ui::OrvelleMainWindow *ui;
    Playback *clock;
    PlotWindows *plots;
    QList<RecordingSession *> sessions;
    RecordingSession *focused = nullptr;
    QGridLayout *runsGrid;
    QString fileName;
    bool fileChosen = false;
    MapNavigationBar *navigationBar = nullptr;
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
    // A followed file waiting for its first complete frame.
    std::unique_ptr<RecordingFollower> pendingFollow;
    QPointer<RecordingSession> followReplaces;
    double followTime = 0;
    QLabel *liveMark = nullptr;
    LoadBar *loadBar = nullptr;
    // A large recording waiting for its first frame, and then its run while
    // it loads.
    std::unique_ptr<RecordingFollower> progressiveLoad;
    QPointer<RecordingSession> progressiveRun;
    LoadPurpose progressivePurpose = LoadPurpose::Replace;
    QPointer<RecordingSession> progressiveReplaces;
    QList<QPair<RecordingSession *, int>> shelved;
};

#endif
