/*
 * Feeds raw frames through a pipe to an ffmpeg process that encodes them into a hidden part file.
 * start() checks the request and launches ffmpeg, addFrame() sends one picture at a time, and
 * finish() ends the stream, waits for ffmpeg and commits the part under the target's name. The
 * flag running is set only while ffmpeg is in use, and without it addFrame() and finish() just
 * return false. Failures go through fail(), which keeps the reason and cancels the movie.
 */
#include "videoencoder.h"

#include "interruptcleanup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("VideoEncoder", text);
}

// Frames travel as 32-bit pixels, the raster engine's own format, so a frame
// painted by Qt goes to ffmpeg without a conversion.
const char *rawPixelFormat()
{
    // Format_RGB32 holds a pixel as one 0xffRRGGBB word, so its bytes lie in memory as blue,
    // green, red, filler on a little-endian machine and in the reverse order on a big-endian one.
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "bgr0" : "0rgb";
}

// How many frames may wait in the pipe before the painting waits for ffmpeg.
constexpr int queuedFrames = 2;

} // namespace

VideoEncoder::VideoEncoder(const QString &fileName, const QSize &frameSize, int framesPerSecond)
    : fileName(fileName), frameSize(frameSize), framesPerSecond(framesPerSecond),
      container(containerFor(fileName)), part(fileName)
{
}

VideoEncoder::~VideoEncoder()
{
    cancel();
}

VideoEncoder::Container VideoEncoder::containerFor(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("mp4"))
        return Container::Mp4;
    if (suffix == QLatin1String("webm"))
        return Container::Webm;
    if (suffix == QLatin1String("gif"))
        return Container::Gif;
    return Container::None;
}

QString VideoEncoder::fileFilter()
{
    return tr("MP4 Video (*.mp4);;WebM Video (*.webm);;GIF Animation (*.gif)");
}

bool VideoEncoder::start()
{
    if (container == Container::None)
        return fail(
            tr("%1: unknown video format; use a name ending in .mp4, .webm or .gif").arg(fileName));
    if (frameSize.isEmpty() || framesPerSecond < 1)
        return fail(tr("%1: the video needs a size and a frame rate").arg(fileName));
    // A folder as the target would otherwise show up only when the part is put in place, after all
    // the encoding.
    const QFileInfo target(fileName);
    if (target.isDir())
        return fail(tr("cannot write %1: it is a folder").arg(fileName));

    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return fail(tr("ffmpeg was not found on PATH; install ffmpeg to write videos"));

    // A hidden file beside the target: the finished movie is renamed into
    // place and never seen half-written.
    if (!part.create())
        return fail(part.errorString());

    process.setProgram(ffmpeg);
    process.setArguments(arguments());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1)) {
        const QString reason = process.errorString();
        part.discard();
        return fail(tr("ffmpeg could not be started: %1").arg(reason));
    }
    // Killed on interruption, so it cannot write on after its part is gone.
    ffmpegId = process.processId();
    // The id is kept because QProcess gives 0 once the process has ended, and removeProcess()
    // needs the same number.
    InterruptCleanup::addProcess(ffmpegId);
    running = true;
    frames = 0;
    return true;
}

bool VideoEncoder::addFrame(const QImage &frame)
{
    if (!running)
        return false;
    // ffmpeg splits the stream by byte count alone, so a frame of another size would shift all
    // that follow. It is stretched to fit, without keeping its proportions.
    QImage pixels = frame.size() == frameSize
                        ? frame
                        : frame.scaled(frameSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (pixels.format() != QImage::Format_RGB32)
        pixels = pixels.convertToFormat(QImage::Format_RGB32);
    const qsizetype rowBytes = qsizetype(frameSize.width()) * 4;
    // A frame over someone else's buffer may have padded rows; a copy has
    // none, so the whole frame goes at once.
    if (pixels.bytesPerLine() != rowBytes)
        pixels = pixels.copy();
    const qsizetype frameBytes = rowBytes * frameSize.height();
    if (process.write(reinterpret_cast<const char *>(pixels.constBits()), frameBytes) != frameBytes)
        return fail(tr("ffmpeg stopped: %1").arg(ffmpegMessage()));
    // At 640 x 480 a frame is 640 * 4 * 480 = 1228800 bytes, so the loop blocks until at most
    // 2457600 are waiting. Without it, frames painted faster than ffmpeg encodes would pile up in
    // memory.
    const qint64 limit = qint64(queuedFrames) * frameBytes;
    while (process.bytesToWrite() > limit) {
        if (!process.waitForBytesWritten(-1) || process.state() != QProcess::Running)
            return fail(tr("ffmpeg stopped: %1").arg(ffmpegMessage()));
    }
    ++frames;
    return true;
}

bool VideoEncoder::finish()
{
    if (!running)
        return false;
    // ffmpeg reads until its input ends; with the channel left open the wait below, which has no
    // time limit, would not return.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    InterruptCleanup::removeProcess(ffmpegId);
    // Cleared before the checks, so that fail() discards the part without trying to kill a process
    // that has already ended.
    running = false;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(tr("ffmpeg failed: %1").arg(ffmpegMessage()));

    if (!part.commit())
        return fail(part.errorString());
    return true;
}

// The process has to be gone before the part is discarded, or it could still be writing to it.
// With running false there is only the part to discard.
void VideoEncoder::cancel()
{
    if (running) {
        process.kill();
        process.waitForFinished(-1);
        InterruptCleanup::removeProcess(ffmpegId);
        running = false;
    }
    part.discard();
}

QString VideoEncoder::errorString() const
{
    return error;
}

int VideoEncoder::framesAdded() const
{
    return frames;
}

QStringList VideoEncoder::arguments() const
{
    // The options before -i describe the input, as raw frames carry no header to tell their size,
    // format or rate. -y lets ffmpeg write over an existing file without asking.
    QStringList args{QStringLiteral("-hide_banner"),
                     QStringLiteral("-loglevel"),
                     QStringLiteral("error"),
                     QStringLiteral("-y"),
                     QStringLiteral("-f"),
                     QStringLiteral("rawvideo"),
                     QStringLiteral("-pix_fmt"),
                     QString::fromLatin1(rawPixelFormat()),
                     QStringLiteral("-s"),
                     QStringLiteral("%1x%2").arg(frameSize.width()).arg(frameSize.height()),
                     QStringLiteral("-r"),
                     QString::number(framesPerSecond),
                     QStringLiteral("-i"),
                     QStringLiteral("-")};
    // 4:2:0 video needs even sides; an odd one gets a white row or column.
    const QString evenSides = QStringLiteral("pad=ceil(iw/2)*2:ceil(ih/2)*2:color=white");
    // The padding turns 641 x 480 into 642 x 480, as ceil(641 / 2) * 2 = 642. The GIF branch does
    // without it.
    switch (container) {
    case Container::Mp4:
        args << QStringLiteral("-vf") << evenSides << QStringLiteral("-c:v")
             << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("veryfast")
             << QStringLiteral("-crf") << QStringLiteral("20") << QStringLiteral("-pix_fmt")
             << QStringLiteral("yuv420p") << QStringLiteral("-movflags")
             << QStringLiteral("+faststart") << QStringLiteral("-f") << QStringLiteral("mp4");
        break;
    case Container::Webm:
        args << QStringLiteral("-vf") << evenSides << QStringLiteral("-c:v")
             << QStringLiteral("libvpx-vp9") << QStringLiteral("-deadline")
             << QStringLiteral("realtime") << QStringLiteral("-cpu-used") << QStringLiteral("8")
             << QStringLiteral("-row-mt") << QStringLiteral("1") << QStringLiteral("-b:v")
             << QStringLiteral("0") << QStringLiteral("-crf") << QStringLiteral("32")
             << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-f")
             << QStringLiteral("webm");
        break;
    // palettegen gives its palette only after the last frame, so ffmpeg holds the other branch's
    // frames until then, and a long GIF needs much memory.
    case Container::Gif:
        // One palette for the whole movie, so colours do not flicker.
        args << QStringLiteral("-filter_complex")
             << QStringLiteral("split[a][b];[a]palettegen[p];[b][p]paletteuse")
             << QStringLiteral("-f") << QStringLiteral("gif");
        break;
    case Container::None:
        break;
    }
    args << part.partName();
    return args;
}

bool VideoEncoder::fail(const QString &message)
{
    error = message;
    cancel();
    return false;
}

// The last line on the error stream is taken as the reason. Reading empties the stream, so a
// second call would not find that line again.
QString VideoEncoder::ffmpegMessage()
{
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardError())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        return lines.last().trimmed();
    return process.exitStatus() == QProcess::CrashExit
               ? tr("it crashed")
               : tr("exit status %1").arg(process.exitCode());
}
