#ifndef RECORDINGSESSION_H
#define RECORDINGSESSION_H

#include "emotionpalette.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class EmotionAverages;
class MappingRawData;
class MapViewSettings;
class Playback;
class QLabel;
class QTimer;
class RecordingJob;
class QWidget;
class SpacialAndTemporalMapWidget;

// One open run: the loaded recording with its map view (captioned with the
// file's name) and the averages worked out for its plots. It owns them all;
// deleting it drops their connections and gives their memory back, the views
// before the model they read. It puts its run on the clock and keeps it
// there while it lives; its map follows the clock and the shared settings.
class RecordingSession : public QObject
{
    Q_OBJECT

public:
    // key tells the run apart from the others open; a reading anew of its
    // file takes the key of the run it replaces.
    RecordingSession(std::unique_ptr<MappingRawData> model, const QString &fileName, int key,
                     Playback *clock, MapViewSettings *settings, QObject *parent = nullptr);
    ~RecordingSession() override;

    MappingRawData *model() const;
    SpacialAndTemporalMapWidget *map() const;
    // The captioned map, for the window's grid of runs.
    QWidget *view() const;
    const QString &fileName() const;
    int key() const { return runKey; }
    // The file's name, made unique among the open runs ("A.xml (2)").
    QString caption() const;
    void setCaption(const QString &caption);
    // The caption above the map shows only when several runs are open.
    void setCaptionVisible(bool visible);
    // Shows that this run is the one the panel and Close Run act on.
    void setFocused(bool focused);
    // Worked out at the first plot that asks, and on as frames join; null
    // for a run without frames.
    EmotionAverages *averages();
    // Off the clock while it waits aside, and back on it.
    void setOnClock(bool on);
    // For the end of the program: the model is left to the system instead of
    // being freed object by object (see OrvelleMainWindow::leaveRecordingToExit).
    MappingRawData *leaveModel();

    // Reads on into this run: the frames the job publishes join the model
    // and the clock. The job was the model's; it goes before it.
    void follow(std::unique_ptr<RecordingJob> job);
    // Null when the run is not read on.
    RecordingJob *follower() const;
    // Frames may still come: its file is followed and not complete yet.
    bool isLive() const;
    // Stops reading on; the frames read stay.
    void stopFollowing();
    // While held, frames read meanwhile wait and the end of the reading is
    // told only once released: an export is reading the model on another
    // thread or draws the map between questions, and a rewritten file must
    // not replace the run under it. Holds nest.
    void hold();
    void release();
    bool isHeld() const { return holds > 0; }
    // The colours of the run's emotions, in order of first appearance.
    EmotionPalette palette() const;

signals:
    // The user clicked this run's map.
    void focusRequested(RecordingSession *session);
    // Frames joined the run.
    void grew();
    // Frames that joined the run hold emotions its colours do not know yet.
    void emotionsAppeared();
    // Reading on has ended; the follower says how.
    void followEnded();
    // The last hold was let go.
    void released();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Puts the frames the reader published into the model and on the clock.
    void adoptFrames();
    // Notes the emotions of the last ADDED frames; whether any was new.
    bool learnEmotions(int added);
    // Once for each follower, however it ended.
    void reportEnd();

    std::unique_ptr<MappingRawData> data;
    std::unique_ptr<QWidget> frame;
    SpacialAndTemporalMapWidget *mapWidget;
    QLabel *captionLabel;
    QString file;
    int runKey;
    QPointer<EmotionAverages> emotionAverages;
    // Declared after the model, so that it goes first.
    std::unique_ptr<RecordingJob> reader;
    QPointer<Playback> clock;
    int runId = -1;
    // Gathers frames that come quickly into one update of the views.
    QTimer *adoptTimer = nullptr;
    // Playing stopped at the last frame while frames may still come.
    bool waitingAtEnd = false;
    bool endReported = false;
    int holds = 0;
    // The reading ended while the run was held.
    bool endWaiting = false;
    // A run read on: its emotion names in order of first appearance.
    QStringList emotionNames;
    QSet<QString> knownEmotions;
    // The model's arrays have room for the whole file being loaded.
    bool arraysReserved = false;
};

#endif
