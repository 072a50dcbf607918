#ifndef ORVELLEMAINWINDOW_H
#define ORVELLEMAINWINDOW_H

#include "runlayout.h"
#include "runopener.h"
#include "startoutcome.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class Agent;
class AgentGroup;
class AgentPanel;
class GroupPanel;
class HeatMapPanel;
class HeatScaleLink;
class LoadBar;
class LoadProgress;
class MapLegend;
class MapNavigationBar;
class MapViewSettings;
class OrvelleActions;
class Playback;
class PlotButtons;
class PlotWindows;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class RecordingSession;
class RunPlots;
class TimeControls;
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

    // How the start-up ended: read by main() once the window has been shown.
    StartOutcome startOutcome() const { return outcome; }

    OrvelleActions *getActions() const { return actions; }
    Playback *getPlayback() const { return clock; }
    PlotWindows *getPlotWindows() const { return plots; }
    // The open runs, in the order they stand in the grid.
    QList<RecordingSession *> getSessions() const { return runs->runs(); }
    // The run the agent panel shows and Close Run closes; null when none is open.
    RecordingSession *getFocusedSession() const { return runs->focused(); }
    bool isLoading() const { return opener->isLoading(); }
    // Recordings larger than this are shown while they load, from their first
    // frame on; smaller ones load whole first.
    static constexpr qint64 defaultProgressiveBytes = RunOpener::defaultProgressiveBytes;
    static void setProgressiveThreshold(qint64 bytes) { RunOpener::setProgressiveThreshold(bytes); }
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
    bool openStudy(const QString &path, QString *problem = nullptr);

protected:
    // Cancels a running load: what it would bring is not wanted any more.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void wireActions();
    // Opens the start-up's files, in order, and returns once each is on
    // screen or has failed.
    void loadAtStart(const QStringList &files);
    // Waits, with events going on, until no opening waits for a first frame.
    void waitForOpening();
    void startOpening(const QString &fileName, RunSet::Placement how, RecordingSession *target,
                      RunOpener::Way way = RunOpener::Way::Load);
    void openingEnded(const RunOpener::Outcome &done);
    // A run joins: its map goes into the window's controls.
    void wireRun(RecordingSession *session);
    // Grid, legend, panels, title and controls after runs came or went.
    void runsChanged();
    void showSharedLegend();
    // Captions, the navigation row, the panels and the agent box after the
    // focused run changed.
    void showFocus();
    // The open dialog; empty when cancelled.
    QString askForFile();
    void showBox(const QString &text);
    // Shows the builder's messages, if any, in one warning box.
    void showLoadErrors(const QString &errors);
    // The window's title names the files on screen, if any.
    void showTitle();
    void plotAgent(int kind);
    void zoomMaps(int level, SpacialAndTemporalMapWidget *from);
    // The live mark, the Follow toggle and the title show what is followed.
    void showLive();

    Ui::OrvelleMainWindow *ui;
    Playback *clock;
    MapViewSettings *settings;
    PlotWindows *plots;
    RunSet *runs;
    RunOpener *opener;
    RunPlots *runPlots;
    TimeControls *time;
    AgentPanel *agentPanel;
    QGridLayout *runsGrid;
    QHBoxLayout *runsRow;
    // One legend beside the grid for several runs, which share their colours;
    // made when first needed.
    MapLegend *sharedLegend = nullptr;
    QString fileName;
    bool fileChosen = false;
    MapNavigationBar *navigationBar = nullptr;
    HeatMapPanel *heatPanel = nullptr;
    GroupPanel *groupPanel = nullptr;
    PlotButtons *plotButtons = nullptr;
    HeatScaleLink *heatScales = nullptr;
    // Set while the program itself zooms the linked maps.
    bool zoomingLinked = false;
    OrvelleActions *actions;
    LoadProgress *loadProgress;
    // True while the start-up's own loads run: their failures end the program.
    bool starting = false;
    // The start-up's file under way is the first.
    bool startingFirst = false;
    StartOutcome outcome;
    // Set once the window has been closed: a load that ends later shows nothing.
    bool closed = false;
    QLabel *liveMark = nullptr;
    LoadBar *loadBar = nullptr;
};

#endif
