#ifndef SPACIALANDTEMPORALMAPWIDGET_H
#define SPACIALANDTEMPORALMAPWIDGET_H

#include "emotionpalette.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

class Agent;
class AgentLayer;
class AgentHover;
class AgentTrail;
class ClickableQGraphicsScene;
class Frame;
class MapLegend;
class MappingRawData;
class QGraphicsEllipseItem;
class QGraphicsItem;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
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
    // The colour of an emotion name, as the legend and the plots show it;
    // black for a name neither in the recording nor in its colour table.
    QColor getEmotionColor(const QString &emotion) const;
    qreal getFrameRate() const;
    bool isPlaying() const;
    // The frame on screen: its index in the recording and its time.
    int getShownFrameIndex() const;
    qreal getShownTime() const;
    int getFrameCount() const;
    // Time of the recording's last frame.
    qreal getLastTime() const;
    // The agent of the given number in the frame on screen; null when absent.
    Agent *getShownAgent(int number) const;
    // Number of the topmost visible agent circle at a scene point; -1 if none.
    int agentAt(const QPointF &scenePoint) const;
    // Every agent id of the recording, by agent number.
    QStringList getAgentIds() const;
    // Selects the agent in the frame on screen, or as soon as it appears;
    // false for an id the recording does not have.
    bool selectAgentById(const QString &id);
    // Emotions of the recording in order of first appearance.
    QStringList getEmotionNames() const;
    bool isLegendVisible() const;
    bool isEmotionHidden(const QString &emotion) const;
    bool isLooping() const;
    int getZoomLevel() const;
    qreal getTrailSeconds() const;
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
    // The selected agent is not in the frame on screen.
    void selectedAgentAbsent(const QString &id);
    void zoomLevelChanged(int level);
    void legendVisibleChanged(bool visible);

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
    // A click on the scene: on an agent's circle it selects the agent.
    void objectClickedInScene(QGraphicsItem *item, const QPointF &scenePoint);
    // Single frames, clamped to the recording; they pause playback.
    void stepForward();
    void stepBack();
    void showFirstFrame();
    void showLastFrame();
    // After the last frame playback starts again from the first.
    void setLooping(bool on);
    void zoomIn();
    void zoomOut();
    // Shows the whole area.
    void fitArea();
    void setLegendVisible(bool visible);
    // Hides or shows the agents whose strongest emotion this is.
    void toggleEmotion(const QString &emotion);
    // The selected agent's path over the last seconds; 0 switches it off.
    void setTrailSeconds(qreal seconds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Draws the frame at index and leaves the cursor on the frame after it
    // (on the first, with finished set, after the last).
    void showFrameAt(int index);
    void drawFrame(int index);
    void placeRing(const QPointF &circlePosition);
    void refreshTrail();
    QPointF scenePosition(const Agent *agent) const;
    QPointF scenePosition(const QPointF &position) const;
    QPointF scenePosition(float x, float y) const;
    QPointF sceneCentre(const QPointF &areaPosition) const;
    // The colour of a circle from its strongest emotion (by index into the
    // frame arrays' names) and that emotion's intensity.
    QRgb agentColor(std::uint16_t emotion, float intensity);
    // Matches the frame arrays' emotion names to colours and the legend filter.
    void refreshEmotionColors();
    // Zooms to a level, keeping the scene point under viewportPoint in place.
    void zoomTo(int level, const QPoint &viewportPoint);
    void applyZoom();

    MappingRawData *rawData;
    QTimer *timer;
    ClickableQGraphicsScene *scene;
    QGraphicsView *view;
    MapLegend *legend;
    AgentTrail *trail;
    AgentHover *hover;
    AgentLayer *agentLayer;
    EmotionPalette palette;
    // Filled when first asked for.
    mutable QStringList agentIds;
    QSet<QString> hiddenEmotions;
    int selectedAgent = -1;
    int interval = 500;
    int zoomLevel = 10;
    bool finished = false;
    bool looping = false;
    qreal trailSeconds = 0;
    // Per emotion index of the frame arrays: its colour and whether the
    // legend hides it.
    std::vector<QColor> emotionBase;
    std::vector<bool> emotionHidden;
    // Colours already worked out, by emotion and intensity: the same few
    // come back for every agent.
    struct KnownColor
    {
        std::uint64_t key = ~std::uint64_t(0);
        QRgb color = 0;
    };
    std::vector<KnownColor> knownColors;
    bool selectedDrawn = false;
    QGraphicsEllipseItem *selectionMarker = nullptr;
    QGraphicsPixmapItem *backgroundItem = nullptr;
    QGraphicsRectItem *border = nullptr;
    qreal agentSize;
    // Scene units per area unit, the same along both axes.
    qreal areaScale = 1;
    // The frame on screen: clicks report its agents.
    Frame *shownFrame = nullptr;
    int shownIndex = 0;
};

#endif
