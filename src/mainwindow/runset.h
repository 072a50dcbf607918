#ifndef RUNSET_H
#define RUNSET_H

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <memory>

class MappingRawData;
class MapViewSettings;
class Playback;
class RecordingSession;

// The open runs: their order in the grid, the focused one, and the runs
// shelved while a replacement loads, to come back if it turns out broken.
// Every new run is placed through place(); a run held by an export is
// taken off screen and the clock when it goes, and deleted once let go.
class RunSet : public QObject
{
    Q_OBJECT

public:
    enum class Placement
    {
        // Takes the place of every run.
        Replace,
        // Joins the runs, after them.
        Beside,
        // Takes the place of one run, at the same time, with its selection,
        // focus and key (its plot windows are filled again from it); of
        // every run when that one is gone.
        Reload,
    };

    RunSet(Playback *clock, MapViewSettings *settings, QObject *parent = nullptr);
    ~RunSet() override;

    const QList<RecordingSession *> &runs() const { return open; }
    int count() const { return int(open.size()); }
    bool isEmpty() const { return open.isEmpty(); }
    bool contains(const RecordingSession *run) const;
    // The run the agent panel shows and Close Run closes; null when none is open.
    RecordingSession *focused() const { return current; }
    // The run of that file, the focused one first; else the focused one.
    RecordingSession *runOf(const QString &fileName) const;
    bool hasShelved() const { return !shelved.isEmpty(); }
    // The runs shelved now, which may still come back.
    QList<RecordingSession *> shelvedRuns() const;

    // Puts a new run on screen. The runs it replaces are shelved when asked,
    // else closed. A run opened beside selects the agent selected now.
    RecordingSession *place(std::unique_ptr<MappingRawData> model, const QString &fileName,
                            Placement how, RecordingSession *target, bool shelve);
    void focus(RecordingSession *run);
    void close(RecordingSession *run);
    void closeAll();
    // What was shelved comes back, or goes for good.
    void restoreShelved();
    void dropShelved();
    // One colour table for every run: the first run's colours stand, and
    // the emotions the others bring take the next free colours.
    void shareColours();
    // For the end of the program: every run goes, its model left to the
    // system (see RecordingSession::leaveModel).
    QList<MappingRawData *> leaveModels();

signals:
    // A run joined; the window wires it before it is shown.
    void added(RecordingSession *run);
    // Runs came, went or moved.
    void changed();
    void focusChanged(RecordingSession *run);
    // Shelved runs went for good.
    void shelvedDropped();

private:
    RecordingSession *insert(std::unique_ptr<MappingRawData> model, const QString &fileName,
                             int index, int key);
    // Off the list; shelved, or deleted (once released when held).
    void takeOut(RecordingSession *run, bool shelve);
    void retire(RecordingSession *run);
    void captionAll();

    Playback *clock;
    MapViewSettings *settings;
    QList<RecordingSession *> open;
    RecordingSession *current = nullptr;
    QList<QPair<RecordingSession *, int>> shelved;
    // The key of the next run that replaces none.
    int nextKey = 0;
};

#endif
