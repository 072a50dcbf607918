/*
 * Runs each export with the runs it reads held, then lets them go again. Maps and video pass
 * through holdingAll() and take every open run; the table holds and reads the focused run alone.
 */
#include "runexports.h"

#include "mapexport.h"
#include "recordingsession.h"
#include "runset.h"
#include "tableexport.h"
#include "videoexport.h"

#include <QWidget>

RunExports::RunExports(RunSet *runs, const Playback *clock, QWidget *window)
    : QObject(window), runs(runs), clock(clock), mapExport(new MapExport(window)),
      videoExport(new VideoExport(window)), tableExport(new TableExport(window))
{
}

void RunExports::exportMaps()
{
    holdingAll([this](const QList<RecordingSession *> &shown) {
        QList<SpacialAndTemporalMapWidget *> maps;
        for (RecordingSession *run : shown)
            maps << run->map();
        mapExport->exportMaps(maps);
    });
}

void RunExports::exportVideo()
{
    holdingAll(
        [this](const QList<RecordingSession *> &shown) { videoExport->exportRuns(shown, clock); });
}

void RunExports::exportTable()
{
    RecordingSession *session = runs->focused();
    if (!session)
        return;
    session->hold();
    tableExport->exportTable(session->model(), session->fileName());
    session->release();
}

void RunExports::holdingAll(const std::function<void(const QList<RecordingSession *> &)> &work)
{
    // A copy, as the set may lose runs while the work turns the event loop. Holds nest, so each
    // run held here must be released exactly once, also one closed meanwhile, which waits for that
    // release to be deleted.
    const QList<RecordingSession *> held = runs->runs();
    for (RecordingSession *session : held)
        session->hold();
    work(held);
    for (RecordingSession *session : held)
        session->release();
}
