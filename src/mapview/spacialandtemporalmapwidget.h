#ifndef SPACIALANDTEMPORALMAPWIDGET_H
#define SPACIALANDTEMPORALMAPWIDGET_H

#include "agentcolors.h"
#include "emotionpalette.h"
#include "heatmaplayer.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRgb>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class Agent;
class AgentHover;
class AgentLayer;
class AgentTrail;
class ClickableQGraphicsScene;
class Frame;
class HeatColorBar;
class MapLegend;
class MapShapeSelection;
class MappingRawData;
class Playback;
class SelectionRing;
class QGraphicsItem;
class QGraphicsView;
class QPainter;
class QPainterPath;

// The map: the area's background with one circle per agent, coloured by the
// agent's dominant emotion. It shows the frame the clock's time asks for and
// only follows the clock; its play and step slots are thin forwards that
// move it.
class SpacialAndTemporalMapWidget : public QWidget
{
    Q_OBJECT

public:
    // A map alone, on a clock of its own that holds just its run.
    SpacialAndTemporalMapWidget(MappingRawData *data, int width, int height);
    // A map that follows a run someone else put on a shared clock.
    SpacialAndTemporalMapWidget(MappingRawData *data, int width, int height, Playback *clock,
                                int runId);
    ~SpacialAndTemporalMapWidget() override;

    // The clock of a map alone; a map on a shared clock leaves it to the
    // clock's owner.
    Playback *getPlayback() const;
    // The run on the clock that this map follows.
    int getRunId() const { return runId; }
    // One colour table for several maps: emotions keep these colours.
    void setEmotionPalette(const EmotionPalette &shared);
    const EmotionPalette &getEmotionPalette() const;
    // Draws a frame of the recording until the clock next moves: exports
    // step through frames this way without moving the clock.
    void showFrameIndex(int index);
    // The map's caption in exported pictures of several runs; empty for none.
    QString getCaption() const { return caption; }
    void setCaption(const QString &text) { caption = text; }
    // Number of the selected agent, -1 when none.
    int getSelectedAgent() const { return selectedAgent; }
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
    // Whether the legend is on: beside the map, or in exported pictures
    // while it stands elsewhere.
    bool isLegendVisible() const;
    // The legend stands outside the map (one for several maps): the map
    // gives its room to the area.
    void setLegendOutside(bool outside);
    bool isEmotionHidden(const QString &emotion) const;
    bool isLooping() const;
    int getZoomLevel() const { return zoomLevel; }
    qreal getTrailSeconds() const { return trailSeconds; }
    // Draws the frame on screen (area, agents, selection, trail and, when
    // asked, the legend) into target on any paint device; the one drawing
    // path of exported pictures and of rendering without a screen.
    void paintFrame(QPainter *painter, const QRectF &target, bool withLegend);

    // The heat map under the circles, with its colour bar beside the map;
    // hidden at first. It follows the frame on screen.
    void setHeatMapVisible(bool visible);
    bool isHeatMapVisible() const;
    void setHeatMapSettings(const HeatMapLayer::Settings &settings);
    const HeatMapLayer &getHeatMapLayer() const { return *heatLayer; }
    // Hidden circles leave the heat map alone on screen.
    void setAgentsVisible(bool visible);
    bool areAgentsVisible() const;
    // Asked for each agent as its colour is picked: a true answer draws it
    // faded, so that a group stands out. An empty query fades none. The
    // frame on screen is drawn again.
    void setDimmedQuery(std::function<bool(const Agent &)> query);
    // The ids of the frame on screen's agents whose circle centres lie in
    // a scene shape, leaving out those the legend hides.
    QStringList agentIdsInside(const QPainterPath &sceneShape) const;

signals:
    void adicionalInfoChanged(Agent *a);
    void tick(qreal t);
    // Whenever the frame on screen changes: playback step, seek, step, stop.
    void frameShown(int index, qreal time);
    // Playback stopped by itself after the last clock step.
    void playbackFinished();
    // A click chose an agent on this map (not the finder nor the program).
    void agentClicked(const QString &id);
    // The legend filter hid or showed an emotion.
    void emotionHiddenChanged(const QString &emotion, bool hidden);
    // The selected agent is not in the frame on screen.
    void selectedAgentAbsent(const QString &id);
    void zoomLevelChanged(int level);
    void legendVisibleChanged(bool visible);
    // A shape drawn on the map (Shift-drag, Shift+Alt lasso) and the ids of
    // the agents inside it at that time.
    void agentsEnclosed(const QStringList &ids);
    // After the heat map was worked out again or switched on or off.
    void heatMapChanged();
    // An emotion's agents were hidden or shown through the legend.
    void emotionFilterChanged();

public slots:
    void tooglePlay();
    // Pauses and shows the first clock step.
    void stop();
    // A place between the clock's first step (0) and its last (1).
    void seek(qreal f);
    // Shows the last frame whose time is at or before t, the first when t
    // is before all of them.
    void seekTime(qreal t);
    void setFrameRate(int f);
    void setZoom(int v);
    void exportToImage();
    // A click on the scene: on an agent's circle it selects the agent.
    void objectClickedInScene(QGraphicsItem *item, const QPointF &scenePoint);
    // Single clock steps, clamped to the clock; they pause playback.
    void stepForward();
    void stepBack();
    void showFirstFrame();
    void showLastFrame();
    // After the last clock step playback starts again from the first.
    void setLooping(bool on);
    void zoomIn();
    void zoomOut();
    // Shows the whole area.
    void fitArea();
    void setLegendVisible(bool visible);
    // Hides or shows the agents whose strongest emotion this is.
    void toggleEmotion(const QString &emotion);
    void setEmotionHidden(const QString &emotion, bool hidden);
    // The selected agent's path over the last seconds; 0 switches it off.
    void setTrailSeconds(qreal seconds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Draws the frame the clock's time asks for.
    void followClock();
    void showFrameAt(int index);
    void drawFrame(int index);
    // Around the selected agent's circle; fresh when just chosen.
    void placeRing(const QPointF &circleCorner, QRgb circleColor, bool fresh);
    void refreshTrail();
    QPointF scenePosition(const Agent *agent) const;
    QPointF scenePosition(const QPointF &position) const;
    QPointF scenePosition(float x, float y) const;
    QPointF sceneCentre(const QPointF &areaPosition) const;
    // The legend shows the colour table and the emotions hidden.
    void fillLegend();
    // Matches the frame arrays' emotion names to colours and the legend filter.
    void refreshEmotionColors();
    void showHeatScale();
    // Zooms to a level, keeping the scene point under viewportPoint in place.
    void zoomTo(int level, const QPoint &viewportPoint);
    void applyZoom();

    MappingRawData *rawData;
    QPointer<Playback> clock;
    int runId = -1;
    QString caption;
    ClickableQGraphicsScene *scene;
    QGraphicsView *view;
    MapLegend *legend;
    bool legendOn = true;
    bool legendOutside = false;
    AgentTrail *trail;
    AgentHover *hover;
    HeatMapLayer *heatLayer;
    HeatColorBar *colorBar;
    MapShapeSelection *shapeSelection;
    std::function<bool(const Agent &)> dimmedQuery;
    AgentLayer *agentLayer;
    EmotionPalette palette;
    // Filled when first asked for.
    mutable QStringList agentIds;
    QSet<QString> hiddenEmotions;
    int selectedAgent = -1;
    int zoomLevel = 10;
    qreal trailSeconds = 0;
    // Per emotion index of the frame arrays: its colour and whether the
    // legend hides it.
    std::vector<QColor> emotionBase;
    std::vector<bool> emotionHidden;
    // Circle colours by emotion index, intensity and dimming.
    AgentColors agentColors;
    bool selectedDrawn = false;
    SelectionRing *selectionRing = nullptr;
    qreal agentSize;
    // Scene units per area unit, the same along both axes.
    qreal areaScale = 1;
    // What every agent's place is worked out from: the area's extent and
    // the scene's size, both fixed once the map is made.
    QPointF areaExtent;
    QSizeF sceneExtent;
    // The frame on screen: clicks report its agents.
    Frame *shownFrame = nullptr;
    int shownIndex = 0;
};

#endif
