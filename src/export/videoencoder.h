#ifndef VIDEOENCODER_H
#define VIDEOENCODER_H

#include "partfile.h"

#include <QImage>
#include <QProcess>
#include <QSize>
#include <QString>

// Encodes a movie with an ffmpeg process found on PATH: frames are piped to
// it as raw images and the movie is written to a hidden file beside the
// target, which takes the target's name only when encoding succeeds. An
// encoder destroyed, cancelled or failed leaves no file behind.
//
// The container follows the file name's suffix: .mp4 (H.264), .webm (VP9)
// or .gif (with a palette made for the whole movie).
class VideoEncoder
{
public:
    enum class Container
    {
        None,
        Mp4,
        Webm,
        Gif
    };

    VideoEncoder(const QString &fileName, const QSize &frameSize, int framesPerSecond);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder &) = delete;
    VideoEncoder &operator=(const VideoEncoder &) = delete;

    static Container containerFor(const QString &fileName);
    // The save dialog's filter for the containers above.
    static QString fileFilter();

    // Starts ffmpeg; false with errorString() when it is missing, the
    // container is unknown or the folder cannot be written.
    bool start();
    // Hands one frame over, scaled to the frame size if it differs; false
    // when ffmpeg has stopped.
    bool addFrame(const QImage &frame);
    // Waits for ffmpeg to write the whole movie and gives it its name.
    bool finish();
    // Stops ffmpeg and removes what it wrote.
    void cancel();

    QString errorString() const;
    int framesAdded() const;

private:
    QStringList arguments() const;
    bool fail(const QString &message);
    // The last thing ffmpeg said on its error stream.
    QString ffmpegMessage();

    QString fileName;
    QSize frameSize;
    int framesPerSecond;
    Container container;
    PartFile part;
    QProcess process;
    qint64 ffmpegId = 0;
    QString error;
    int frames = 0;
    bool running = false;
};

#endif
