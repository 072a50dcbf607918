#ifndef RUNOPENER_H
#define RUNOPENER_H

#include "recordingsession.h"
#include "runset.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class RecordingJob;

// The one way a recording comes on screen: a file opened, opened beside,
// reloaded or followed is read by one job, and the run it brings is placed
// in the run set. A small file is read whole first; a large file or a pipe
// shows from its first frame and loads on, with what it replaces shelved
// until it is known sound; a followed file is waited for if it is not there
// yet and grows with what is written. One opening at a time waits for its
// first frame; once the run is on screen, the next may start.
class RunOpener : public QObject
{
    Q_OBJECT

public:
    enum class Way
    {
        Load,
        Follow,
    };
    // What one opening came to.
    struct Outcome
    {
        QString fileName;
        // A run of it is on screen.
        bool placed = false;
        bool cancelled = false;
        // Why it is not on screen, or why it went, on one line; empty otherwise.
        QString problem;
    };

    // Recordings larger than this are shown while they load, from their first
    // frame on; smaller ones load whole first.
    static constexpr qint64 defaultProgressiveBytes = qint64(64) << 20;
    static void setProgressiveThreshold(qint64 bytes);

    explicit RunOpener(RunSet *runs, QObject *parent = nullptr);
    ~RunOpener() override;

    // During start-up a recording with content problems still goes on
    // screen; later it leaves what is there.
    void setStarting(bool on) { starting = on; }
    // Refused (false) while another opening waits for its first frame.
    // TARGET is the run a reload or a rewritten file replaces.
    bool open(const QString &fileName, RunSet::Placement how, RecordingSession *target,
              Way way = Way::Load);
    // An opening waits for its first frame, or a run shown while it loads
    // is not read to its end yet.
    bool isLoading() const;
    // An opening waits for its first frame.
    bool isPending() const { return job != nullptr; }
    // The run shown while it loads; null when none is.
    RecordingSession *loadingRun() const { return growing; }
    // Stops the opening under way and the run shown while it loads, which
    // keeps what it read.
    void cancel();
    // The run closes: what was to replace it, or still loads into it, stops.
    void forget(const RecordingSession *run);

signals:
    // A whole load began (the window shows its progress dialog).
    void wholeLoadStarted(RecordingJob *job);
    // A reading shown while it loads began, or its file is waited for.
    void progressiveStarted(RecordingJob *job);
    void waitingForFile(RecordingJob *job);
    // A followed file's run is on screen.
    void followStarted(RecordingSession *run);
    // A followed file was deleted; its frames stay on screen.
    void fileDeleted(const QString &fileName);
    // A run shown while it loads has been read to its end or cut short;
    // cancelled at its last frame's time.
    void progressiveEnded(RecordingSession *run, bool cancelled);
    // A structural problem, said in a box; content problems in another.
    void problem(const QString &fileName, const QString &text);
    void contentProblems(const QString &fileName, const QString &text);
    // The file was opened cleanly: it heads the recent files.
    void openedCleanly(const QString &fileName);
    void ended(const RunOpener::Outcome &outcome);
    // Loading began or ended.
    void loadingChanged(bool loading);

private:
    void jobMoved();
    void wholeEnded();
    void endedWithoutFrames();
    void place();
    void growthEnded(RecordingSession *run);
    // A followed run's reading has ended.
    void followEnded(RecordingSession *run);
    void finish(Outcome outcome);

    RunSet *runs;
    std::unique_ptr<RecordingJob> job;
    RunSet::Placement placement = RunSet::Placement::Replace;
    QPointer<RecordingSession> target;
    Way way = Way::Load;
    QPointer<RecordingSession> growing;
    bool starting = false;
};

#endif
