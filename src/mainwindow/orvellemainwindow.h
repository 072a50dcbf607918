#ifndef ORVELLEMAINWINDOW_H
#define ORVELLEMAINWINDOW_H

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class Agent;
class DataPlot;
class EmotionAverages;
class GroupExpression;
class LoadProgress;
class MapNavigationBar;
class MappingRawData;
class OrvelleActions;
class RecordingLoader;
class SpacialAndTemporalMapWidget;

namespace Ui {
class OrvelleMainWindow;
}

// The program's one window: the map, the controls, the selected agent's
// details and the plot buttons.
class OrvelleMainWindow : public QWidget
{
    Q_OBJECT

public:
    // The least room the map view takes in the window.
    static constexpr QSize mapMinimumSize{360, 203};

    explicit OrvelleMainWindow(QWidget *parent = nullptr);
    // Starts with startFile instead of the default file and the open dialog.
    explicit OrvelleMainWindow(const QString &startFile, QWidget *parent = nullptr);
    ~OrvelleMainWindow() override;

    // Set when start-up ends without a usable map; read by main().
    bool startFailed = false;
    // Set with startFailed when the user cancelled the open dialog: the only
    // failed start-up that is not an error.
    bool startCancelled = false;
    // Why the start-up failed, on one line; empty when it was cancelled.
    QString startProblem;

    OrvelleActions *getActions() const { return actions; }
    bool isLoading() const;
    // For the end of the program only: the shown recording is not destroyed
    // with the window but left to the system, which takes all the memory
    // back at once when the process ends. Destroying a large recording
    // object by object held the quit up by seconds.
    void leaveRecordingToExit();
    // Plots of the agents an expression picks in each frame; the series
    // carry the group's name.
    void plotGroupAverage(const GroupExpression &expression, const QString &name);
    void plotGroupShares(const GroupExpression &expression, const QString &name);

public slots:
    void updateAgentAdicionalInfo(Agent *a);
    void mapTicked(qreal t);
    // Time display, time slider and open plots follow the frame on screen.
    void mapFrameShown(int index, qreal t);
    void sliderModed(int p);
    void tooglePlayPauseBtn();
    void toPlayBtn();
    void plotEmotions();
    void plotGoals();
    void plotBeliefs();
    void plotAllEmotions();
    void plotShares();
    // Reads a recording off the GUI thread; it replaces the one on screen
    // once it has loaded without any error. Ignored while a load runs.
    void openRecording(const QString &fileName);
    // Reads the shown recording's file again; the new one shows the same
    // time and keeps the selected agent where it still exists.
    void reloadRecording(const QString &fileName);

protected:
    // Cancels a running load: what it would bring is not wanted any more.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A time from the file turned into a whole number toward zero; it stays
    // defined for any time (not a number gives 0) and leaves room to add one.
    static int truncated(qreal value);

    enum class AgentPlotKind
    {
        Emotions,
        Goals,
        Beliefs
    };

    // Opens a recording during start-up and returns once it is loaded.
    void loadEmotionMap(QString fileName);
    // Shows what went wrong with a load, or puts its recording on screen.
    void recordingLoaded();
    // Takes the shown recording, its map view and plots away.
    void forgetRecording();
    // Puts the map view over the loaded model into the window and wires the
    // controls to it.
    void showMap();
    // Shows the builder's messages, if any, in one warning box.
    void showLoadErrors();
    // The window's title names the file on screen, if any.
    void showTitle();
    // Writes a time in seconds into the current-time display.
    void showTime(qreal t);
    void showPlaySymbol();
    // Every user move of the time slider seeks; the program's own do not.
    void sliderActed(int action);
    void showAgentAbsent(const QString &id);
    void plotAgent(AgentPlotKind kind);
    // A new plot window that follows the map's time.
    DataPlot *newPlotWindow(const QString &title);

    Ui::OrvelleMainWindow *ui;
    MappingRawData *rawData = nullptr;
    SpacialAndTemporalMapWidget *mapWidget = nullptr;
    QString fileName;
    bool paused = true;
    bool fileChosen = false;
    QString loadErrors;
    QList<QPointer<DataPlot>> plotWindows;
    // Worked out at the first "All" of a recording; goes with the map view.
    QPointer<EmotionAverages> emotionAverages;
    MapNavigationBar *navigationBar = nullptr;
    // Set while a move of the time slider seeks, so the handle stays put.
    bool sliderSeeking = false;
    OrvelleActions *actions;
    RecordingLoader *loader;
    LoadProgress *loadProgress;
    // True while the start-up's own load runs: its failures end the program.
    bool starting = false;
    // Set once the window has been closed: a load that ends later shows nothing.
    bool closed = false;
    // The file whose recording is on screen.
    QString shownFile;
    // Set while the load under way is a reload.
    bool reloading = false;
};

#endif
