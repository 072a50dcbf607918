#include "recordingsession.h"

#include "agent.h"
#include "emotion.h"
#include "emotionaverages.h"
#include "frame.h"
#include "framearrays.h"
#include "mappingrawdata.h"
#include "mapviewsettings.h"
#include "playback.h"
#include "recordingjob.h"
#include "spacialandtemporalmapwidget.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsView>
#include <QLabel>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

RecordingSession::RecordingSession(std::unique_ptr<MappingRawData> model, const QString &fileName,
                                   int key, Playback *clock, MapViewSettings *settings,
                                   QObject *parent)
    : QObject(parent), data(std::move(model)), frame(std::make_unique<QFrame>()), file(fileName),
      runKey(key), clock(clock), runId(clock->addRun(data->frameTimes()))
{
    frame->setObjectName(QStringLiteral("runView"));
    captionLabel = new QLabel(QFileInfo(fileName).fileName(), frame.get());
    captionLabel->setObjectName(QStringLiteral("runCaption"));
    captionLabel->setAlignment(Qt::AlignCenter);
    captionLabel->hide();
    mapWidget = new SpacialAndTemporalMapWidget(data.get(), 500, 281, clock, runId);
    settings->observe(mapWidget);
    mapWidget->setParent(frame.get());
    mapWidget->setCaption(captionLabel->text());
    auto *layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(captionLabel);
    layout->addWidget(mapWidget, 1);
    // A press anywhere on the map focuses this run, before the map acts on it.
    if (auto *view = mapWidget->findChild<QGraphicsView *>())
        view->viewport()->installEventFilter(this);
}

RecordingSession::~RecordingSession()
{
    // The reader places frames in the model's memory: it stops first.
    reader.reset();
    // Its thread reads the model, so it stops first; then the views go, and
    // the model last.
    delete emotionAverages.data();
    frame.reset();
    if (clock)
        clock->removeRun(runId);
}

MappingRawData *RecordingSession::model() const
{
    return data.get();
}

SpacialAndTemporalMapWidget *RecordingSession::map() const
{
    return mapWidget;
}

QWidget *RecordingSession::view() const
{
    return frame.get();
}

const QString &RecordingSession::fileName() const
{
    return file;
}

QString RecordingSession::caption() const
{
    return captionLabel->text();
}

void RecordingSession::setCaption(const QString &caption)
{
    captionLabel->setText(caption);
    mapWidget->setCaption(caption);
}

void RecordingSession::setCaptionVisible(bool visible)
{
    captionLabel->setVisible(visible);
}

void RecordingSession::setFocused(bool focused)
{
    QFont font = captionLabel->font();
    font.setBold(focused);
    captionLabel->setFont(font);
}

EmotionAverages *RecordingSession::averages()
{
    if (!emotionAverages && data && !data->getFrames().isEmpty())
        emotionAverages = new EmotionAverages(data.get(), reader && !endReported, this);
    return emotionAverages;
}

MappingRawData *RecordingSession::leaveModel()
{
    reader.reset();
    delete emotionAverages.data();
    frame.reset();
    mapWidget = nullptr;
    captionLabel = nullptr;
    if (clock)
        clock->removeRun(std::exchange(runId, -1));
    return data.release();
}

void RecordingSession::setOnClock(bool on)
{
    if (clock)
        clock->updateRun(runId, on ? data->frameTimes() : QVector<double>());
}

void RecordingSession::follow(std::unique_ptr<RecordingJob> follower)
{
    if (!reader) {
        // The model holds its first frames only: its names are quick to count.
        emotionNames = data->getEmotionPalette().names();
        knownEmotions = QSet<QString>(emotionNames.cbegin(), emotionNames.cend());
    }
    reader = std::move(follower);
    if (!adoptTimer) {
        adoptTimer = new QTimer(this);
        adoptTimer->setSingleShot(true);
        // A tenth of a second keeps a fast writer from redrawing the views
        // for every piece it writes.
        adoptTimer->setInterval(100);
        connect(adoptTimer, &QTimer::timeout, this, &RecordingSession::adoptFrames);
        connect(clock, &Playback::finished, this, [this] { waitingAtEnd = isLive(); });
    }
    connect(reader.get(), &RecordingJob::framesPublished, adoptTimer, [this] {
        if (!adoptTimer->isActive())
            adoptTimer->start();
    });
    endReported = false;
    endWaiting = false;
    connect(reader.get(), &RecordingJob::ended, this, &RecordingSession::reportEnd);
    adoptFrames();
    // One that ended before it came here has told nobody here.
    if (!reader->isReading())
        QMetaObject::invokeMethod(this, &RecordingSession::reportEnd, Qt::QueuedConnection);
}

void RecordingSession::reportEnd()
{
    if (endReported)
        return;
    if (holds > 0) {
        endWaiting = true;
        return;
    }
    endReported = true;
    adoptFrames();
    if (std::optional<FrameAggregates> counted = reader->takeAggregates())
        data->adoptAggregates(std::move(*counted));
    waitingAtEnd = false;
    emit followEnded();
}

RecordingJob *RecordingSession::follower() const
{
    return reader.get();
}

bool RecordingSession::isLive() const
{
    return reader && reader->kind() == RecordingJob::Kind::Follow && reader->isReading();
}

void RecordingSession::stopFollowing()
{
    if (reader)
        reader->cancel();
}

void RecordingSession::hold()
{
    ++holds;
}

void RecordingSession::release()
{
    if (holds == 0 || --holds > 0)
        return;
    adoptFrames();
    if (endWaiting) {
        endWaiting = false;
        reportEnd();
    }
    emit released();
}

void RecordingSession::adoptFrames()
{
    if (holds > 0)
        return;
    const int added = reader ? reader->adopt() : 0;
    if (added == 0)
        return;
    const bool atEnd = clock->currentStep() == clock->stepCount() - 1;
    clock->updateRun(runId, data->frameTimes());
    // The map's arrays take the new frames now, a few at a time, instead of
    // all at once the next time the map asks for them.
    const FrameArrays &arrays = data->getFrameArrays();
    // Room for the whole file, from the share read so far, so that the
    // arrays do not move while it loads; worked out once enough has been
    // read for a frame cut by the end of what was read not to count.
    const qint64 enough = std::min(reader->fileSize(), qint64(16) << 20);
    if (!arraysReserved && reader->kind() != RecordingJob::Kind::Follow &&
        reader->bytesRead() >= enough && reader->bytesRead() > 0) {
        arraysReserved = true;
        // The reader's count goes with the bytes it has read; the arrays may
        // hold fewer frames yet.
        const double frames = 1.1 * double(reader->framesRead()) * double(reader->fileSize()) /
                              double(reader->bytesRead());
        const double rowsPerFrame = double(arrays.rowCount()) / std::max(arrays.frameCount(), 1);
        data->reserveFrameArrays(std::size_t(frames), std::size_t(frames * rowsPerFrame));
    }
    // Playing that stopped at the live end goes on with the new frames.
    if (waitingAtEnd && atEnd && !clock->isPlaying())
        clock->play();
    waitingAtEnd = false;
    if (emotionAverages)
        emotionAverages->grow();
    if (learnEmotions(added))
        emit emotionsAppeared();
    emit grew();
}

bool RecordingSession::learnEmotions(int added)
{
    const qsizetype before = emotionNames.size();
    const QList<Frame *> &frames = data->getFrames();
    for (qsizetype i = std::max<qsizetype>(0, frames.size() - added); i < frames.size(); ++i) {
        for (const Agent *agent : frames.at(i)->getAgents()) {
            for (const Emotion *emotion : agent->getEmotions()) {
                if (!knownEmotions.contains(emotion->getName())) {
                    knownEmotions.insert(emotion->getName());
                    emotionNames.append(emotion->getName());
                }
            }
        }
    }
    return emotionNames.size() > before;
}

EmotionPalette RecordingSession::palette() const
{
    // A growing model's own palette counts every frame again each time
    // frames join; the names are known here as they come.
    return reader ? EmotionPalette(data->getEmotionColors(), emotionNames)
                  : data->getEmotionPalette();
}

bool RecordingSession::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        emit focusRequested(this);
    return QObject::eventFilter(watched, event);
}
