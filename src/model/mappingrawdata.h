#ifndef MAPPINGRAWDATA_H
#define MAPPINGRAWDATA_H

#include "emotionpalette.h"
#include "frameaggregates.h"
#include "framearrays.h"
#include "modelarena.h"
#include "sharedtexts.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVector>

class Frame;

// A whole loaded recording: the area, how to draw it and the frames in
// file order, with the playback cursor over the frames.
class MappingRawData : public QObject
{
    Q_OBJECT

public:
    MappingRawData(const QPointF &lowerLeft, const QPointF &upperRight);
    ~MappingRawData() override;

    void addFrame(Frame *frame);
    const QList<Frame *> &getFrames() const { return frames; }
    // Every frame's time, in file order: the run as the clock counts it.
    QVector<double> frameTimes() const;

    // Where a builder places the model's agents and emotions: they live as
    // long as the model.
    ModelArena &getArena() { return arena; }
    const ModelArena &getArena() const { return arena; }
    // Where a builder keeps the ids, emotion names, goals and beliefs its
    // agents point at: they too live as long as the model.
    SharedTexts &getSharedTexts() { return sharedTexts; }
    const SharedTexts &getSharedTexts() const { return sharedTexts; }

    QPointF getLowerLeft() const { return lowerLeft; }
    QPointF getUpperRight() const { return upperRight; }

    QString getBackgroundImage() const { return backgroundImage; }
    void setBackgroundImage(const QString &path) { backgroundImage = path; }

    double getAgentEllipseSize() const { return agentEllipseSize; }
    void setAgentEllipseSize(double size) { agentEllipseSize = size; }

    // The file's colour table, over the seven default colours.
    QHash<QString, QColor> getEmotionColors() const { return emotionColors; }
    void setEmotionColor(const QString &emotion, const QColor &color);
    // The colour of every emotion of the recording, worked out from the
    // table and the frames when first asked for after they change. Safe to
    // ask from any thread while nothing changes the model.
    EmotionPalette getEmotionPalette() const;
    // Counts and sums of every frame over its agents, worked out when first
    // asked for after the frames change (the loader asks on its worker
    // thread). Safe to ask from any thread while nothing changes the model.
    const FrameAggregates &getAggregates() const;
    // Counts worked out elsewhere for the frames held now, as on the thread
    // that read them, so that the thread that shows the model does not count.
    void adoptAggregates(FrameAggregates counted);

    // The frames as flat arrays. A builder appends each frame's rows as it
    // adds the frame; for a model put together otherwise, or changed after,
    // they are made again from the frames when first asked for. Safe to ask
    // from any thread while nothing changes the model.
    const FrameArrays &getFrameArrays() const;
    // Appends a frame's rows; the frame is added next.
    void appendFrameArrays(const Frame &frame) { arrays.appendFrame(frame); }
    // Once the last frame is in: gives back the room the arrays grew into.
    void squeezeFrameArrays() { arrays.squeeze(); }
    // Room in the arrays for a recording expected to grow to that many
    // frames and agent rows.
    void reserveFrameArrays(std::size_t frames, std::size_t rows);
    // Makes the arrays again from the frames, for frames changed after
    // they were added.
    void refreshFrameArrays();

    // A model whose frames hold their times alone, as opened from an index:
    // the agents are in these arrays and counts only. Takes them in once
    // every frame is added.
    void adoptCompact(FrameArrays compactArrays, FrameAggregates counted);
    // Whether the frames hold no agents of their own: only what reads the
    // arrays, the counts and the times can use the model.
    bool isCompact() const { return compact; }

    void resetFrameCursor() { frameCursor = 0; }
    bool nextFrame();
    void seekFrame(double fraction);
    int getFrameCursor() const { return frameCursor; }
    // Clamped to the frames that exist.
    void setFrameCursor(int index);
    // Null when the cursor is not on a frame.
    Frame *getCurrentFrame() const;
    // Null when there is no frame.
    Frame *getLastFrame() const;

private:
    QList<Frame *> frames;
    ModelArena arena;
    SharedTexts sharedTexts;
    QPointF lowerLeft;
    QPointF upperRight;
    int frameCursor = 0;
    QString backgroundImage;
    double agentEllipseSize = 10.0;
    QHash<QString, QColor> emotionColors;
    mutable QMutex paletteMutex;
    mutable EmotionPalette palette;
    mutable bool paletteReady = false;
    mutable QMutex arraysMutex;
    mutable FrameArrays arrays;
    mutable QMutex aggregatesMutex;
    mutable FrameAggregates aggregates;
    mutable bool aggregatesReady = false;
    bool compact = false;
};

#endif
