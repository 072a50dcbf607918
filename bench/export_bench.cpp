// Measures what orvelle-render and Export Video spend: a movie of the
// example recording through ffmpeg, and one frame written as a PNG.
#include "frame.h"
#include "mapmovie.h"
#include "mappingrawdata.h"
#include "picturewriter.h"
#include "recordingloader.h"
#include "spacialandtemporalmapwidget.h"
#include "videoencoder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Processor time of this thread, in ms: unlike the wall clock it does not
// count the time other programs on a busy machine take.
double threadMs()
{
    // Seconds and nanoseconds both become milliseconds: 2 s and 500,000,000 ns give 2000 + 500 =
    // 2500.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The list comes by value, so sorting leaves the caller's order alone. It must hold at least one
// value, since the even case reads values[middle - 1]. Values 30, 10, 20 give 20; 1, 2, 3, 10 give
// (2 + 3) / 2 = 2.5.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Movie
{
    // Set from the progress callback once done equals total; main divides the frame count by it.
    double handedSeconds = 0;
    double wholeSeconds = 0;
    int frames = 0;
};

// Draws every frame into the encoder; the time until the last frame is
// handed over, and until the file is complete.
Movie writeMovie(MappingRawData *model, const QString &fileName, const QSize &size)
{
    Movie result;
    SpacialAndTemporalMapWidget map(model, size.width(), size.height());
    const int frames = int(model->getFrames().size());
    QElapsedTimer timer;
    timer.start();
    // The timer is already running here, so both figures include building and starting the
    // encoder.
    VideoEncoder encoder(fileName, size, 10);
    if (!encoder.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(encoder.errorString()));
        std::exit(1);
    }
    MapMovie movie(
        frames,
        [&map](int index, QPainter *painter, const QRectF &target, bool withLegend) {
            // paintFrame takes no index and paints what the map shows at that moment, so the map
            // has to be moved to the frame first.
            map.showFrameIndex(index);
            map.paintFrame(painter, target, withLegend);
        },
        [model](int index) { return model->getFrames().at(index)->getTime(); });
    // The callback runs inside write and reads the same timer as the line after the call, so
    // handedSeconds can never exceed wholeSeconds.
    const bool written = movie.write(encoder, size, 0, frames - 1, false, [&](int done, int total) {
        if (done == total)
            result.handedSeconds = timer.nsecsElapsed() / 1e9;
        return true;
    });
    result.wholeSeconds = timer.nsecsElapsed() / 1e9;
    if (!written) {
        std::fprintf(stderr, "%s\n", qPrintable(encoder.errorString()));
        std::exit(1);
    }
    result.frames = frames;
    return result;
}

// Blocks until the generator ends, with no time limit. The exit code means something only after a
// normal exit, so both are tested.
bool generate(const QString &path)
{
    QProcess generator;
    generator.start(QStringLiteral(ORVELLE_GENERATOR),
                    {"--frames", "12", "--agents", "1000", "--emotions", "5", "--seed", "7",
                     "--dense", "--background", "", "--output", path});
    generator.waitForFinished(-1);
    return generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform plugin when it is constructed, so the variable has to be set
    // before that. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    std::printf("| measurement | median | notes |\n|---|---|---|\n");

    LoadResult example =
        RecordingLoader::loadNow(QStringLiteral(ORVELLE_SOURCE_DIR "/examples/emotional_map.xml"));
    // The example must load clean, while for the generated crowd further down having a model is
    // enough.
    if (!example.isClean()) {
        std::fprintf(stderr, "the example recording did not load\n");
        return 1;
    }
    const QSize videoSize(800, 600);
    QList<double> handed, whole, gif;
    int frames = 0;
    // MP4 and GIF take turns, so a slow spell of the machine touches both. Each run writes over
    // the files of the one before.
    for (int run = 0; run < 3; ++run) {
        const Movie mp4 = writeMovie(example.model.get(),
                                     folder.filePath(QStringLiteral("movie.mp4")), videoSize);
        // Frames per second: 60 frames handed over in 0.5 s count as 120.
        handed << mp4.frames / mp4.handedSeconds;
        whole << mp4.wholeSeconds;
        frames = mp4.frames;
        gif << writeMovie(example.model.get(), folder.filePath(QStringLiteral("movie.gif")),
                          videoSize)
                   .wholeSeconds;
    }
    std::printf("| Video export, example recording (%d frames) at 800 x 600: drawn and handed "
                "to ffmpeg | %.0f frames/s | MP4 |\n",
                frames, median(handed));
    std::printf("| Whole MP4 of the example recording at 800 x 600 | %.2f s | H.264 |\n",
                median(whole));
    std::printf("| Whole GIF of the example recording at 800 x 600 | %.2f s | one palette |\n",
                median(gif));
    // Shows the movie rows before the crowd is generated, even when the output goes to a pipe and
    // is buffered.
    std::fflush(stdout);

    const QString crowd = folder.filePath(QStringLiteral("crowd.xml"));
    if (!generate(crowd)) {
        std::fprintf(stderr, "could not generate %s\n", qPrintable(crowd));
        return 1;
    }
    // The map and crowdFrames below refer into this model, so loaded has to outlive both.
    LoadResult loaded = RecordingLoader::loadNow(crowd);
    if (!loaded.model) {
        std::fprintf(stderr, "the generated recording did not load\n");
        return 1;
    }
    const QSize pictureSize(800, 600);
    SpacialAndTemporalMapWidget map(loaded.model.get(), pictureSize.width(), pictureSize.height());
    const QList<Frame *> &crowdFrames = loaded.model->getFrames();
    QList<double> steps, pictures, paints, pictureCpu;
    // One canvas serves every round, so the drawing-alone figure holds neither an allocation of
    // the picture nor any PNG encoding.
    QImage canvas(pictureSize, QImage::Format_RGB32);
    // Three rounds over the 12 frames asked of the generator give 36 samples in each list.
    for (int round = 0; round < 3; ++round) {
        for (const Frame *frame : crowdFrames) {
            QElapsedTimer timer;
            timer.start();
            // The seek is timed by itself, which keeps the cost of changing the frame out of the
            // PNG figures.
            map.seekTime(frame->getTime());
            steps << timer.nsecsElapsed() / 1e6;
            timer.restart();
            const double cpuBefore = threadMs();
            PictureWriter::write(
                folder.filePath(QStringLiteral("frame.png")), pictureSize, [&](QPainter &painter) {
                    map.paintFrame(&painter, QRectF(QPointF(0, 0), pictureSize), false);
                });
            pictures << timer.nsecsElapsed() / 1e6;
            pictureCpu << threadMs() - cpuBefore;
            timer.restart();
            {
                // The inner block ends the painter before the timer is read, so whatever finishing
                // the painting costs is counted.
                QPainter painter(&canvas);
                map.paintFrame(&painter, QRectF(QPointF(0, 0), pictureSize), false);
            }
            paints << timer.nsecsElapsed() / 1e6;
        }
    }
    std::printf("| One frame of 1,000 agents to PNG at 800 x 600, beyond the step | %.1f ms | "
                "processor time; wall clock %.1f ms; step (seek) %.1f ms; drawing alone %.1f "
                "ms |\n",
                median(pictureCpu), median(pictures), median(steps), median(paints));
    return 0;
}
