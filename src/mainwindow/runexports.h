#ifndef RUNEXPORTS_H
#define RUNEXPORTS_H

#include <QList>
#include <QObject>

#include <functional>

class MapExport;
class Playback;
class QWidget;
class RecordingSession;
class RunSet;
class TableExport;
class VideoExport;

// The window's exports over the open runs. An export asks questions and
// shows progress, so the event loop turns while it reads its runs: they
// hold still meanwhile, frames read or a rewritten file's new reading wait
// until it is done, and a load that replaces one leaves it to the export
// until then.
class RunExports : public QObject
{
    Q_OBJECT

public:
    // The questions and progress open over window.
    RunExports(RunSet *runs, const Playback *clock, QWidget *window);

public slots:
    // Every run on screen, side by side.
    void exportMaps();
    void exportVideo();
    // The focused run's tables.
    void exportTable();

private:
    void holdingAll(const std::function<void(const QList<RecordingSession *> &)> &work);

    RunSet *runs;
    const Playback *clock;
    MapExport *mapExport;
    VideoExport *videoExport;
    TableExport *tableExport;
};

#endif
