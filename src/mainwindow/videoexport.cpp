/*
 * Runs the export dialogue and hands the writing of a movie to MapMovie and VideoEncoder. The two
 * public methods differ only in what they pass on: a function that draws one frame, one that gives
 * its time, a picture size and the frame shown now. exportMovie then asks for range and file and
 * writes, returning only when that is done or given up. Since drawing a frame moves the maps
 * themselves, both callers note the position first, stop playback, and set the maps back
 * afterwards on every outcome.
 */
#include "videoexport.h"

#include "frame.h"
#include "mapexport.h"
#include "mappingrawdata.h"
#include "playback.h"
#include "recordingsession.h"
#include "sidebysidepicture.h"
#include "spacialandtemporalmapwidget.h"
#include "videoencoder.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Video sides are kept even, as most players want them.
QSize evenSize(const QSize &size)
{
    // Clearing the lowest bit rounds down, so 641 x 480 becomes 640 x 480. A side of 0 or 1 would
    // become 0, so it is raised to 2.
    return QSize(qMax(2, size.width() & ~1), qMax(2, size.height() & ~1));
}

} // namespace

VideoExport::VideoExport(QWidget *window) : QObject(window), window(window) {}

void VideoExport::exportVideo(SpacialAndTemporalMapWidget *map, int frameCount)
{
    // Without a map or a frame there is nothing to choose from, so no question is asked.
    if (!map || frameCount < 1)
        return;
    // The time shown now, before anything moves.
    const int shown = map->getShownFrameIndex();
    // The movie is drawn by the map itself; playback would fight it.
    if (map->isPlaying())
        map->tooglePlay();
    // The time function ignores its index and reads the map, so it gives a frame's time only after
    // the drawing function has moved the map to that frame.
    exportMovie(
        frameCount, shown, map->getShownTime(), evenSize(map->size()), false,
        [map](int index, QPainter *painter, const QRectF &target, bool withLegend) {
            map->showFrameIndex(index);
            map->paintFrame(painter, target, withLegend);
        },
        [map](int) { return map->getShownTime(); });
    // Back to the frame the user was looking at; the clock never moved, so
    // seeking it would not redraw.
    map->showFrameIndex(shown);
}

void VideoExport::exportRuns(const QList<RecordingSession *> &runs, const Playback *clock)
{
    // A single run takes its size from its own map and needs no clock, which is why this comes
    // before the clock is checked.
    if (runs.size() == 1) {
        exportVideo(runs.first()->map(), int(runs.first()->model()->getFrames().size()));
        return;
    }
    if (runs.isEmpty() || !clock || clock->stepCount() < 1)
        return;
    // These three lists share one index: entry i of each belongs to run i, and the drawing below
    // relies on it.
    QList<SpacialAndTemporalMapWidget *> maps;
    QStringList captions;
    QList<QVector<double>> frameTimes;
    for (const RecordingSession *run : runs) {
        maps << run->map();
        captions << run->caption();
        QVector<double> times;
        for (const Frame *frame : run->model()->getFrames())
            times << frame->getTime();
        frameTimes << times;
    }
    // The movie's frames step through the clock as playing would, while
    // the clock itself stays.
    const QVector<double> steps = clock->times();
    if (maps.first()->isPlaying())
        maps.first()->tooglePlay();
    // One cell size serves all maps, both for the canvas here and for drawing each frame.
    const QSize cell = MapExport::cellSize(maps);
    // A negative current step counts as step 0, as it may become the first frame written. The
    // functions hold references to local lists, which is sound because exportMovie does not return
    // before the last frame is drawn.
    exportMovie(
        int(steps.size()), std::max(0, clock->currentStep()), clock->currentTime(),
        SideBySidePicture::canvasSize(int(maps.size()), cell), maps.first()->isLegendVisible(),
        [&](int index, QPainter *painter, const QRectF &, bool withLegend) {
            // Runs may have different frame times, so each looks up its own frame for this step's
            // time. All maps are moved before any is painted.
            for (qsizetype run = 0; run < maps.size(); ++run)
                maps.at(run)->showFrameIndex(
                    Playback::frameIndexAt(frameTimes.at(run), steps.at(index)));
            SideBySidePicture::draw(
                *painter, captions, cell,
                [&maps, withLegend](int run, QPainter *on, const QRectF &target) {
                    maps.at(run)->paintFrame(on, target, withLegend);
                });
        },
        [&steps](int index) { return steps.at(index); });
    // Back to what the clock shows.
    for (qsizetype run = 0; run < maps.size(); ++run)
        maps.at(run)->showFrameIndex(clock->shownFrame(maps.at(run)->getRunId()));
}

void VideoExport::exportMovie(int frameCount, int shown, double shownTime, const QSize &size,
                              bool withLegend, const MapMovie::DrawFrame &draw,
                              const MapMovie::TimeOf &timeOf)
{
    const QString caption = tr("Export Video");
    QMessageBox range(QMessageBox::Question, caption,
                      tr("Export the whole recording, or from the current time (%1 sec) to "
                         "the end?")
                          .arg(QString::number(shownTime, 'g', 6)),
                      QMessageBox::Cancel, window);
    QPushButton *whole = range.addButton(tr("Whole Recording"), QMessageBox::AcceptRole);
    QPushButton *fromNow = range.addButton(tr("From Current Time"), QMessageBox::AcceptRole);
    range.setDefaultButton(whole);
    range.exec();
    // Cancel and closing the box both end here, before a file is asked for.
    if (range.clickedButton() != whole && range.clickedButton() != fromNow)
        return;
    // With 10 frames and frame 4 shown, "From Current Time" writes frames 4 to 9 and the progress
    // runs to 6.
    const int first = range.clickedButton() == fromNow ? shown : 0;

    QString filter;
    QString fileName = QFileDialog::getSaveFileName(window, caption, QStringLiteral("."),
                                                    VideoEncoder::fileFilter(), &filter);
    if (fileName.isEmpty())
        return;
    if (VideoEncoder::containerFor(fileName) == VideoEncoder::Container::None) {
        // A name without a known suffix takes the chosen filter's.
        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        // Takes the first "*.suffix" in the filter's text: "run" with a filter listing *.webm
        // becomes "run.webm". A filter without such a pattern gives mp4.
        const QRegularExpressionMatch match = pattern.match(filter);
        fileName += '.' + (match.hasMatch() ? match.captured(1) : QStringLiteral("mp4"));
    }

    // Declared outside the block below, as its error text is still read after writing ends.
    VideoEncoder encoder(fileName, size, framesPerSecond);
    bool written = false;
    bool cancelled = false;
    if (encoder.start()) {
        QProgressDialog progress(tr("Writing %1…").arg(QFileInfo(fileName).fileName()),
                                 tr("Cancel"), 0, frameCount - first, window);
        progress.setWindowTitle(caption);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        MapMovie movie(frameCount, draw, timeOf);
        // The last index is included, hence frameCount - 1. Handling events between frames lets a
        // click on Cancel arrive while this loop holds the thread; the function then returns
        // false.
        written = movie.write(encoder, size, first, frameCount - 1, withLegend,
                              [&progress](int done, int) {
                                  progress.setValue(done);
                                  QCoreApplication::processEvents();
                                  return !progress.wasCanceled();
                              });
        cancelled = movie.wasCancelled();
    }
    // An encoder that does not start leaves both flags false and so is reported too, while a
    // cancelled export stays silent. Both texts go into one arg call, so a "%2" within the file
    // name is not replaced.
    if (!written && !cancelled)
        QMessageBox::warning(
            window, caption,
            tr("The video could not be saved to %1.\n%2").arg(fileName, encoder.errorString()));
}
