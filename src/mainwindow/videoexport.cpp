#include "videoexport.h"

#include "mapmovie.h"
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
    return QSize(qMax(2, size.width() & ~1), qMax(2, size.height() & ~1));
}

} // namespace

VideoExport::VideoExport(QWidget *window) : QObject(window), window(window) {}

void VideoExport::exportVideo(SpacialAndTemporalMapWidget *map, int frameCount)
{
    if (!map || frameCount < 1)
        return;
    const QString caption = tr("Export Video");
    // The time shown now, before anything moves.
    const int shown = map->getShownFrameIndex();
    const qreal shownTime = map->getShownTime();

    QMessageBox range(QMessageBox::Question, caption,
                      tr("Export the whole recording, or from the current time (%1 sec) to "
                         "the end?")
                          .arg(QString::number(shownTime, 'g', 6)),
                      QMessageBox::Cancel, window);
    QPushButton *whole = range.addButton(tr("Whole Recording"), QMessageBox::AcceptRole);
    QPushButton *fromNow = range.addButton(tr("From Current Time"), QMessageBox::AcceptRole);
    range.setDefaultButton(whole);
    range.exec();
    if (range.clickedButton() != whole && range.clickedButton() != fromNow)
        return;
    const int first = range.clickedButton() == fromNow ? shown : 0;

    QString filter;
    QString fileName = QFileDialog::getSaveFileName(window, caption, QStringLiteral("."),
                                                    VideoEncoder::fileFilter(), &filter);
    if (fileName.isEmpty())
        return;
    if (VideoEncoder::containerFor(fileName) == VideoEncoder::Container::None) {
        // A name without a known suffix takes the chosen filter's.
        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        const QRegularExpressionMatch match = pattern.match(filter);
        fileName += '.' + (match.hasMatch() ? match.captured(1) : QStringLiteral("mp4"));
    }

    // The movie is drawn by the map itself; playback would fight it.
    if (map->isPlaying())
        map->tooglePlay();
    const QSize size = evenSize(map->size());
    VideoEncoder encoder(fileName, size, framesPerSecond);
    bool written = false;
    bool cancelled = false;
    if (encoder.start()) {
        QProgressDialog progress(tr("Writing %1…").arg(QFileInfo(fileName).fileName()),
                                 tr("Cancel"), 0, frameCount - first, window);
        progress.setWindowTitle(caption);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        MapMovie movie(
            frameCount,
            [map](int index, QPainter *painter, const QRectF &target, bool withLegend) {
                map->showFrameIndex(index);
                map->paintFrame(painter, target, withLegend);
            },
            [map](int) { return map->getShownTime(); });
        written =
            movie.write(encoder, size, first, frameCount - 1, false, [&progress](int done, int) {
                progress.setValue(done);
                QCoreApplication::processEvents();
                return !progress.wasCanceled();
            });
        cancelled = movie.wasCancelled();
    }
    // Back to the frame the user was looking at; the clock never moved, so
    // seeking it would not redraw.
    map->showFrameIndex(shown);
    if (!written && !cancelled)
        QMessageBox::warning(
            window, caption,
            tr("The video could not be saved to %1.\n%2").arg(fileName, encoder.errorString()));
}
