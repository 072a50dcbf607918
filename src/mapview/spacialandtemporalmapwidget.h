#ifndef SPACIALANDTEMPORALMAPWIDGET_H
#define SPACIALANDTEMPORALMAPWIDGET_H

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class Agent;
class ClickableQGraphicsScene;
class Frame;
class MappingRawData;
class QGraphicsEllipseItem;
class QGraphicsItem;
class QGraphicsPixmapItem;
class QGraphicsView;
class QPainter;
class QTimer;

// The map: the area's background with one circle per agent, coloured by the
// agent's dominant emotion, played back frame by frame on a timer.
class SpacialAndTemporalMapWidget : public QWidget
{
    Q_OBJECT

public:
    SpacialAndTemporalMapWidget(MappingRawData *data, int width, int height);

    // Number of the selected agent, -1 when none.
    int getSelectedAgent() const;
    // The colour of an emotion name; black when the table lacks it.
    QColor getEmotionColor(const QString &emotion) const;
    qreal getFrameRate() const;
    bool isPlaying() const;
    // The frame on screen: its index in the recording and its time.
    int getShownFrameIndex() const;
    qreal getShownTime() const;
    // Draws the frame on screen (area, agents, selection, trail and, when
    // asked, the legend) into target on any paint device; the one drawing
    // path of exported pictures and of rendering without a screen.
    void paintFrame(QPainter *painter, const QRectF &target, bool withLegend);

signals:
    void adicionalInfoChanged(Agent *a);
    void tick(qreal t);
    // Whenever the frame on screen changes: playback step, seek, step, stop.
    void frameShown(int index, qreal time);
    // Playback stopped by itself after the last frame.
    void playbackFinished();

public slots:
    void tooglePlay();
    void stop();
    void seek(qreal f);
    // Shows the last frame whose time is at or before t, the first when t
    // is before all of them.
    void seekTime(qreal t);
    void setFrameRate(int f);
    void setZoom(int v);
    void exportToImage();
    void viewSizeChanged();
    // One playback step: draws the frame at the cursor and moves on.
    void update();
    void objectClickedInScene(QGraphicsItem *item);

private:
    // Draws the frame at index and leaves the cursor on the frame after it
    // (on the first, with finished set, after the last).
    void showFrameAt(int index);
    void drawFrame(int index);
    void drawAgent(Agent *agent);
    QPointF scenePosition(const Agent *agent) const;
    QColor agentColor(const Agent *agent) const;
    QGraphicsEllipseItem *itemFor(int number);

    MappingRawData *rawData;
    QTimer *timer;
    ClickableQGraphicsScene *scene;
    QGraphicsView *view;
    QList<QGraphicsEllipseItem *> agentItems;
    QHash<QString, QColor> emotionColors;
    int selectedAgent = -1;
    int interval = 500;
    int zoomLevel = 10;
    bool finished = false;
    QGraphicsEllipseItem *selectionMarker = nullptr;
    QGraphicsPixmapItem *backgroundItem = nullptr;
    qreal agentSize;
    // The frame on screen: clicks report its agents.
    Frame *shownFrame = nullptr;
    int shownIndex = 0;
};

#endif
