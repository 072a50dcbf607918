/*
 * Shows a recording's agents as coloured circles on a zoomable map, one frame at a time, and
 * renders the same scene into pictures. The playback clock picks the frame: its signals reach
 * followClock, which asks for this run's frame and hands it through showFrameAt to drawFrame,
 * where circles, ring, trail and heat map move to it together. Stepping and seeking move the clock
 * and leave the drawing to those signals. shownFrame and shownIndex record what is on screen, and
 * redraws after a change of colours, filter or query start from them. Colours and hidden flags are
 * cached per emotion, so a change to either needs refreshEmotionColors before drawFrame.
 */
#include "spacialandtemporalmapwidget.h"

#include "agent.h"
#include "agenthover.h"
#include "agentlayer.h"
#include "agenttrail.h"
#include "clickableqgraphicsscene.h"
#include "emotion.h"
#include "frame.h"
#include "framearrays.h"
#include "heatcolorbar.h"
#include "mapbackground.h"
#include "maplegend.h"
#include "mappingrawdata.h"
#include "mapshapeselection.h"
#include "playback.h"
#include "selectionring.h"
#include "viewpicture.h"

#include <QBrush>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPicture>
#include <QScrollBar>
#include <QSettings>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Stacking, from the bottom: the area, the heat map, the trail, the
// circles; the selection ring lies above them all.
constexpr qreal BackgroundZ = 0;
constexpr qreal HeatMapZ = 0.5;
constexpr qreal TrailZ = 1.5;
constexpr qreal CircleZ = 2;

// The zoom slider's range; level 10 fits the whole area into the view.
constexpr int MinZoom = 0;
constexpr int FitZoom = 10;
constexpr int MaxZoom = 20;

// Read by the constructor and written by setLegendVisible, so the user's choice lasts from one
// start of the program to the next.
const char *const LegendVisibleKey = "map/legendVisible";

// Non-finite coordinates would corrupt the scene's geometry.
qreal finiteOrZero(qreal value)
{
    // Dividing by an area extent of zero in scenePosition gives infinity or NaN; both end up as 0
    // here.
    return std::isfinite(value) ? value : 0.0;
}

// Guards the division in the constructor: an area with a zero or non-finite side gets no scale,
// and the scene keeps the size asked for.
bool usableExtent(qreal extent)
{
    return std::isfinite(extent) && extent > 0;
}

} // namespace

// Without a shared clock the map makes its own, and the run id of -1 is never used, as addRun
// supplies one.
SpacialAndTemporalMapWidget::SpacialAndTemporalMapWidget(MappingRawData *data, int width,
                                                         int height)
    : SpacialAndTemporalMapWidget(data, width, height, nullptr, -1)
{
}

// A shared clock comes with the id under which this map's run is already known to it; a clock made
// here is a child of the map and goes with it. The initialiser of runId calls clock, so clock has
// to be declared before runId in the class.
SpacialAndTemporalMapWidget::SpacialAndTemporalMapWidget(MappingRawData *data, int width,
                                                         int height, Playback *sharedClock,
                                                         int sharedRunId)
    : QWidget(nullptr), rawData(data), clock(sharedClock ? sharedClock : new Playback(this)),
      runId(sharedClock ? sharedRunId : clock->addRun(data->frameTimes()))
{
    setMinimumSize(width, height);

    // The area keeps its shape: one scale factor for both axes, fitted into
    // the size asked for.
    const QPointF extent = rawData->getUpperRight() - rawData->getLowerLeft();
    const qreal extentX = std::abs(extent.x());
    const qreal extentY = std::abs(extent.y());
    QSizeF sceneSize(width, height);
    if (usableExtent(extentX) && usableExtent(extentY)) {
        // An area of 20 by 10 in a size of 800 by 600 gets min(40, 60) = 40 and a scene of 800 by
        // 400. The lower bound of 1 keeps a very long, thin area from shrinking to a sliver: 1000
        // by 1 gives 800 by 1 instead of 800 by 0.8.
        areaScale = std::min(width / extentX, height / extentY);
        sceneSize = QSizeF(std::max(extentX * areaScale, 1.0), std::max(extentY * areaScale, 1.0));
    }

    scene = new ClickableQGraphicsScene(QRectF(QPointF(0, 0), sceneSize), this);
    areaExtent = extent;
    sceneExtent = sceneSize;
    // The scene holds few items, as one layer draws all the circles, so a plain search is cheap
    // and no index has to be kept up while items move from frame to frame.
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);

    // View, colour bar and legend are created without a parent; adding them to the layout set on
    // this widget makes the widget their owner.
    view = new QGraphicsView(scene);
    legend = new MapLegend;
    auto *layout = new QHBoxLayout;
    setLayout(layout);
    layout->addWidget(view, 1);
    colorBar = new HeatColorBar;
    colorBar->hide();
    layout->addWidget(colorBar, 0);
    layout->addWidget(legend, 0);
    view->setRenderHint(QPainter::Antialiasing);
    // A zoomed-in background stays smooth instead of turning into blocks
    // (the picture's item asks for it too, as items decide for themselves).
    view->setRenderHint(QPainter::SmoothPixmapTransform);
    // zoomTo scrolls the point under the mouse back into place itself. An anchor of the view's own
    // would scroll as well on each new transform, and the two would add up.
    view->setTransformationAnchor(QGraphicsView::NoAnchor);
    view->setResizeAnchor(QGraphicsView::AnchorViewCenter);
    view->viewport()->installEventFilter(this);

    MapBackground::place(scene, view, rawData->getBackgroundImage(), BackgroundZ);

    view->setCacheMode(QGraphicsView::CacheBackground);
    view->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);

    agentSize = rawData->getAgentEllipseSize();
    // A size that is not a number would put non-finite geometry into the scene.
    if (!std::isfinite(agentSize))
        agentSize = 10.0;

    connect(scene, &ClickableQGraphicsScene::objectClicked, this,
            &SpacialAndTemporalMapWidget::objectClickedInScene);

    palette = rawData->getEmotionPalette();
    fillLegend();
    legendOn = QSettings().value(LegendVisibleKey, true).toBool();
    legend->setVisible(legendOn);
    connect(legend, &MapLegend::emotionClicked, this, &SpacialAndTemporalMapWidget::toggleEmotion);

    // The layers and the colour bar have to exist before the first drawFrame below, which uses
    // them without checking for null. Only the selection ring is made later, on first use.
    agentLayer = new AgentLayer(scene->sceneRect(), agentSize);
    agentLayer->setZValue(CircleZ);
    agentLayer->setCursor(Qt::PointingHandCursor);
    scene->addItem(agentLayer);
    trail = new AgentTrail;
    trail->setZValue(TrailZ);
    scene->addItem(trail);
    hover = new AgentHover(view, this);
    heatLayer = new HeatMapLayer(rawData, scene->sceneRect());
    heatLayer->setZValue(HeatMapZ);
    scene->addItem(heatLayer);
    shapeSelection = new MapShapeSelection(view, this);
    connect(shapeSelection, &MapShapeSelection::shapeDrawn, this,
            [this](const QPainterPath &shape) { emit agentsEnclosed(agentIdsInside(shape)); });

    // The first frame is on screen from the start; playing starts with it.
    drawFrame(0);

    connect(clock, &Playback::timeChanged, this, &SpacialAndTemporalMapWidget::followClock);
    connect(clock, &Playback::timesChanged, this, &SpacialAndTemporalMapWidget::followClock);
    connect(clock, &Playback::finished, this, &SpacialAndTemporalMapWidget::playbackFinished);
    // A shared clock may already stand at a later step than the frame just drawn, and it sends no
    // signal for that, so the map catches up by hand.
    followClock();
}

// Disconnecting here, while the members still exist, keeps a late clock signal from reaching a map
// that is half destroyed.
SpacialAndTemporalMapWidget::~SpacialAndTemporalMapWidget()
{
    // A shared clock outlives this map, which stops following it.
    if (clock)
        disconnect(clock, nullptr, this, nullptr);
}

Playback *SpacialAndTemporalMapWidget::getPlayback() const
{
    return clock;
}

// The colours must be refreshed explicitly: drawFrame rebuilds its tables only when the number of
// emotions differs, and would miss a palette with new colours for the same names.
void SpacialAndTemporalMapWidget::setEmotionPalette(const EmotionPalette &shared)
{
    palette = shared;
    fillLegend();
    refreshEmotionColors();
    drawFrame(shownIndex);
}

// The hidden marks are applied after the entries are set, because hiddenEmotions, not the legend,
// is the record of what is hidden and has to survive a change of palette.
void SpacialAndTemporalMapWidget::fillLegend()
{
    QList<QColor> colors;
    for (const QString &name : palette.names())
        colors << getEmotionColor(name);
    legend->setEmotions(palette.names(), colors);
    for (const QString &name : std::as_const(hiddenEmotions))
        legend->setEmotionHidden(name, true);
}

const EmotionPalette &SpacialAndTemporalMapWidget::getEmotionPalette() const
{
    return palette;
}

// Draws directly and leaves the clock where it is, so the clock's next signal takes the map back
// to the clock's frame. An index out of range is ignored.
void SpacialAndTemporalMapWidget::showFrameIndex(int index)
{
    if (index >= 0 && index < getFrameCount())
        showFrameAt(index);
}

QColor SpacialAndTemporalMapWidget::getEmotionColor(const QString &emotion) const
{
    // An emotion without a valid palette colour is drawn black, so its agents stay visible.
    const QColor color = palette.color(emotion);
    return color.isValid() ? color : QColor(Qt::black);
}

qreal SpacialAndTemporalMapWidget::getFrameRate() const
{
    return clock ? clock->rate() : 0;
}

bool SpacialAndTemporalMapWidget::isPlaying() const
{
    return clock && clock->isPlaying();
}

int SpacialAndTemporalMapWidget::getShownFrameIndex() const
{
    return shownIndex;
}

qreal SpacialAndTemporalMapWidget::getShownTime() const
{
    return shownFrame ? shownFrame->getTime() : 0.0;
}

int SpacialAndTemporalMapWidget::getFrameCount() const
{
    return int(rawData->getFrames().size());
}

qreal SpacialAndTemporalMapWidget::getLastTime() const
{
    const Frame *last = rawData->getLastFrame();
    return last ? last->getTime() : 0.0;
}

// Tries the place equal to the number first and searches the frame only if another agent, or none,
// is there. In a frame listing agents 0, 1 and 4, number 1 is found at once, while 4 lies past the
// end and is found by the search. Callers must expect null, which also comes back for a compact
// model, whose frames list no agents.
Agent *SpacialAndTemporalMapWidget::getShownAgent(int number) const
{
    if (!shownFrame || number < 0)
        return nullptr;
    const QList<Agent *> &agents = shownFrame->getAgents();
    // An agent's number is its place in every frame that lists all agents.
    if (Agent *agent = agents.value(number); agent && agent->getNumber() == number)
        return agent;
    for (Agent *agent : agents) {
        if (agent->getNumber() == number)
            return agent;
    }
    return nullptr;
}

int SpacialAndTemporalMapWidget::agentAt(const QPointF &scenePoint) const
{
    return agentLayer->isVisible() ? agentLayer->agentAt(scenePoint) : -1;
}

// The list is indexed by agent number, not by order of appearance: agents 0 and 2 give three
// entries with a null string at 1. It is built by going through all frames once and then kept, so
// that later calls cost nothing.
QStringList SpacialAndTemporalMapWidget::getAgentIds() const
{
    if (agentIds.isEmpty()) {
        for (const Frame *frame : rawData->getFrames()) {
            for (const Agent *agent : frame->getAgents()) {
                const int number = agent->getNumber();
                if (number < 0)
                    continue;
                if (number >= agentIds.size())
                    agentIds.resize(number + 1);
                // The first frame that names an agent decides its id; later frames do not
                // overwrite it.
                if (agentIds.at(number).isNull())
                    agentIds[number] = agent->getId();
            }
        }
    }
    return agentIds;
}

bool SpacialAndTemporalMapWidget::selectAgentById(const QString &id)
{
    // Gaps in the id list are null strings, which compare equal to an empty one, so an empty id
    // would otherwise select a number that no agent has.
    if (id.isEmpty())
        return false;
    const int number = int(getAgentIds().indexOf(id));
    if (number < 0)
        return false;
    selectedAgent = number;
    const AgentLayer::Circle *circle = agentLayer->circleOf(number);
    // An agent missing from this frame is still selected: the call returns true, and drawFrame
    // places the ring once a frame contains it.
    if (Agent *agent = getShownAgent(number); agent && circle) {
        placeRing(QPointF(circle->x, circle->y), circle->color, false);
        emit adicionalInfoChanged(agent);
    } else {
        if (selectionRing)
            selectionRing->hide();
        emit selectedAgentAbsent(id);
    }
    refreshTrail();
    return true;
}

QStringList SpacialAndTemporalMapWidget::getEmotionNames() const
{
    return palette.names();
}

bool SpacialAndTemporalMapWidget::isLegendVisible() const
{
    return legendOn;
}

// Only the widget is hidden: legendOn and the stored setting stay, so isLegendVisible still
// answers true and exported pictures still include the legend.
void SpacialAndTemporalMapWidget::setLegendOutside(bool outside)
{
    legendOutside = outside;
    legend->setVisible(legendOn && !legendOutside);
}

bool SpacialAndTemporalMapWidget::isEmotionHidden(const QString &emotion) const
{
    return hiddenEmotions.contains(emotion);
}

bool SpacialAndTemporalMapWidget::isLooping() const
{
    return clock && clock->isLooping();
}

// Cuts the target from the right: first the legend, then the colour bar from what is left, and the
// map gets the rest. The painter comes back with the state it had.
void SpacialAndTemporalMapWidget::paintFrame(QPainter *painter, const QRectF &target,
                                             bool withLegend)
{
    painter->save();
    painter->fillRect(target, Qt::white);
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF mapTarget = target;
    if (withLegend) {
        // Each strip gets at most a third of the width still free. In a target 900 wide, a legend
        // that wants 350 gets 300, and a colour bar may then take up to 200 of the remaining 600.
        const qreal width = std::min(legend->paintedWidth(painter->font()), target.width() / 3);
        const QRectF legendTarget(target.right() - width, target.top(), width, target.height());
        legend->paint(painter, legendTarget);
        mapTarget.setRight(legendTarget.left());
    }
    if (isHeatMapVisible()) {
        const qreal width =
            std::min(colorBar->paintedWidth(painter->font()), mapTarget.width() / 3);
        const QRectF barTarget(mapTarget.right() - width, mapTarget.top(), width,
                               mapTarget.height());
        colorBar->paint(painter, barTarget);
        mapTarget.setRight(barTarget.left());
    }
    // The area keeps its shape, centred in the target, on whole pixels: the
    // area's border would otherwise fall half outside the picture on one
    // side and be clipped away.
    QRectF fitted(QPointF(0, 0),
                  scene->sceneRect().size().scaled(mapTarget.size(), Qt::KeepAspectRatio));
    fitted.moveCenter(mapTarget.center());
    fitted.moveTopLeft(QPointF(std::round(fitted.left()), std::round(fitted.top())));
    // The rectangle already has the scene's proportions, apart from rounding its corner: 800 by
    // 400 in a space of 600 by 600 becomes 600 by 300, starting 150 down. The aspect ratio
    // therefore needs no second adjustment.
    scene->render(painter, fitted, scene->sceneRect(), Qt::IgnoreAspectRatio);
    painter->restore();
}

void SpacialAndTemporalMapWidget::setHeatMapVisible(bool visible)
{
    if (visible == isHeatMapVisible())
        return;
    // The layer is brought to the frame on screen before showHeatScale reads its grid and range.
    heatLayer->setVisible(visible);
    heatLayer->showFrame(shownIndex);
    showHeatScale();
}

bool SpacialAndTemporalMapWidget::isHeatMapVisible() const
{
    return heatLayer->isVisible();
}

void SpacialAndTemporalMapWidget::setHeatMapSettings(const HeatMapLayer::Settings &settings)
{
    heatLayer->setSettings(settings);
    showHeatScale();
}

void SpacialAndTemporalMapWidget::setAgentsVisible(bool visible)
{
    agentLayer->setVisible(visible);
}

bool SpacialAndTemporalMapWidget::areAgentsVisible() const
{
    return agentLayer->isVisible();
}

// An empty function dims nobody. The query is kept and runs during every later drawFrame, for each
// agent not hidden, so it should be quick and whatever it captures must live as long as it is
// installed. A compact model has no agents to pass to it.
void SpacialAndTemporalMapWidget::setDimmedQuery(std::function<bool(const Agent &)> query)
{
    dimmedQuery = std::move(query);
    drawFrame(shownIndex);
}

QStringList SpacialAndTemporalMapWidget::agentIdsInside(const QPainterPath &sceneShape) const
{
    QStringList ids;
    // Circles are stored by their top-left corner, but the centre decides whether one is inside:
    // with a diameter of 10, a corner at (20, 30) is tested as (25, 35).
    const qreal radius = agentLayer->getDiameter() / 2;
    // The circles lie in the agent layer's own coordinates.
    const QPainterPath shape = agentLayer->mapFromScene(sceneShape);
    const QStringList allIds = getAgentIds();
    for (const AgentLayer::Circle &circle : agentLayer->getCircles()) {
        // Circles the legend hides are transparent.
        if (qAlpha(circle.color) != 0 &&
            shape.contains(QPointF(qreal(circle.x) + radius, qreal(circle.y) + radius)))
            ids << allIds.value(circle.number);
    }
    return ids;
}

void SpacialAndTemporalMapWidget::tooglePlay()
{
    if (clock)
        clock->togglePlaying();
}

void SpacialAndTemporalMapWidget::stop()
{
    if (!clock)
        return;
    // If first() leaves the step unchanged, no frame change would be reported, so the step is
    // compared and the report made by hand.
    const int before = clock->currentStep();
    clock->pause();
    clock->first();
    // Reported even when the first step was on screen already.
    if (clock->currentStep() == before)
        showFrameAt(shownIndex);
}

void SpacialAndTemporalMapWidget::seek(qreal f)
{
    if (!clock)
        return;
    // NaN passes through clamp unchanged, and converting it to int is undefined.
    if (std::isnan(f))
        f = 0;
    // The fraction is spread over the step indices: with 4 steps last is 3, and 0.5 gives 1.5, cut
    // to step 1. Without steps last is -1 and is raised to 0.
    const qreal last = clock->stepCount() - 1;
    // Truncated toward zero, as the slider's places have always been read.
    clock->seekStep(int(std::clamp<qreal>(f, 0, 1) * std::max<qreal>(last, 0)));
}

void SpacialAndTemporalMapWidget::seekTime(qreal t)
{
    if (clock)
        clock->seek(t);
}

void SpacialAndTemporalMapWidget::setFrameRate(int f)
{
    if (clock)
        clock->setRate(f);
}

void SpacialAndTemporalMapWidget::setZoom(int v)
{
    zoomTo(v, view->viewport()->rect().center());
}

void SpacialAndTemporalMapWidget::exportToImage()
{
    // The picture is taken before the dialog opens: playback goes on meanwhile.
    // It is recorded as drawing commands, so SVG and PDF stay vector drawings.
    const int legendWidth = legendOutside ? legend->sizeHint().width() : legend->width();
    // The picture grows by the legend's width so that the map keeps roughly its size on screen: a
    // view of 800 by 600 and a legend of 150 give 950 by 600. A legend kept outside is hidden
    // here, so its size hint stands in for a laid-out width.
    const QSize size = view->size() + QSize(isLegendVisible() ? legendWidth : 0, 0);
    QPicture picture;
    QPainter painter(&picture);
    paintFrame(&painter, QRectF(QPointF(0, 0), size), isLegendVisible());
    // The recording is complete only once the painter has ended, so this comes before the picture
    // is saved.
    painter.end();

    QWidget *dialogParent = view->nativeParentWidget();
    const QString caption = tr("Export Map");
    const QString fileName = ViewPicture::askFileName(dialogParent, caption);
    if (!fileName.isEmpty())
        ViewPicture::save(picture, size, fileName, dialogParent, caption);
}

void SpacialAndTemporalMapWidget::objectClickedInScene(QGraphicsItem *item,
                                                       const QPointF &scenePoint)
{
    // A freshly placed ring takes clicks itself, so the second click of a double click arrives
    // with the ring as its item and is dropped here.
    if (item != agentLayer || !agentLayer->isVisible())
        return;
    const AgentLayer::Circle *circle = agentLayer->circleOf(agentLayer->agentAt(scenePoint));
    if (!circle)
        return;
    // Copied out because slots on the signals below may cause a redraw, which replaces the circles
    // this pointer refers to.
    const int number = circle->number;

    selectedAgent = number;
    placeRing(QPointF(circle->x, circle->y), circle->color, true);
    refreshTrail();

    // The agent is taken from the frame on screen, so the panel matches the
    // circle the user clicked.
    if (Agent *agent = getShownAgent(number))
        emit adicionalInfoChanged(agent);
    emit agentClicked(getAgentIds().value(number));
}

void SpacialAndTemporalMapWidget::stepForward()
{
    if (clock)
        clock->stepForward();
}

void SpacialAndTemporalMapWidget::stepBack()
{
    if (clock)
        clock->stepBack();
}

void SpacialAndTemporalMapWidget::showFirstFrame()
{
    if (clock)
        clock->first();
}

void SpacialAndTemporalMapWidget::showLastFrame()
{
    if (clock)
        clock->last();
}

void SpacialAndTemporalMapWidget::setLooping(bool on)
{
    if (clock)
        clock->setLoop(on);
}

void SpacialAndTemporalMapWidget::zoomIn()
{
    zoomTo(zoomLevel + 1, view->viewport()->rect().center());
}

void SpacialAndTemporalMapWidget::zoomOut()
{
    zoomTo(zoomLevel - 1, view->viewport()->rect().center());
}

// Unlike zoomTo, this also centres the area when the level is already the fitted one; the signal
// is sent only if the level changed.
void SpacialAndTemporalMapWidget::fitArea()
{
    const bool changed = zoomLevel != FitZoom;
    zoomLevel = FitZoom;
    applyZoom();
    view->centerOn(scene->sceneRect().center());
    if (changed)
        emit zoomLevelChanged(zoomLevel);
}

void SpacialAndTemporalMapWidget::setLegendVisible(bool visible)
{
    if (visible == legendOn)
        return;
    legendOn = visible;
    legend->setVisible(legendOn && !legendOutside);
    QSettings().setValue(LegendVisibleKey, visible);
    emit legendVisibleChanged(visible);
}

void SpacialAndTemporalMapWidget::toggleEmotion(const QString &emotion)
{
    setEmotionHidden(emotion, !hiddenEmotions.contains(emotion));
}

// The set changes first, since refreshEmotionColors reads it and drawFrame reads the tables made
// from it. The two signals come last, when the new state is already on screen. Returning early on
// no change stops controls that echo each other's signals from going round in circles.
void SpacialAndTemporalMapWidget::setEmotionHidden(const QString &emotion, bool hide)
{
    if (hide == hiddenEmotions.contains(emotion))
        return;
    if (hide)
        hiddenEmotions.insert(emotion);
    else
        hiddenEmotions.remove(emotion);
    legend->setEmotionHidden(emotion, hide);
    refreshEmotionColors();
    // Redrawn in place: the frame on screen stays.
    drawFrame(shownIndex);
    emit emotionHiddenChanged(emotion, hide);
    emit emotionFilterChanged();
}

// Negative and non-finite lengths become 0, which refreshTrail treats as no trail.
void SpacialAndTemporalMapWidget::setTrailSeconds(qreal seconds)
{
    trailSeconds = std::isfinite(seconds) ? std::max<qreal>(seconds, 0) : 0;
    refreshTrail();
}

// A resize only reapplies the current level, as the fitted scale depends on the viewport, and then
// goes on to the view. A wheel turn with Ctrl is one level per event, however large its delta, and
// is consumed even without a vertical part, so the view does not scroll as well.
bool SpacialAndTemporalMapWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != view->viewport())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Resize) {
        applyZoom();
    } else if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            if (delta != 0)
                zoomTo(zoomLevel + (delta > 0 ? 1 : -1), wheel->position().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A negative index means that the clock has no frame for this run, and the map keeps what it
// shows. While playing, tick is sent even if the frame stayed the same.
void SpacialAndTemporalMapWidget::followClock()
{
    if (!clock)
        return;
    const int index = clock->shownFrame(runId);
    if (index < 0)
        return;
    // Another run's step, or a run that came or went, can leave this map's
    // frame as it is: it is not drawn again.
    if (index != shownIndex || !shownFrame)
        showFrameAt(index);
    if (clock->isPlaying())
        emit tick(getShownTime());
}

// The signal carries shownIndex rather than the argument: if the index has no frame, drawFrame
// changes nothing and the frame still on screen is reported.
void SpacialAndTemporalMapWidget::showFrameAt(int index)
{
    drawFrame(index);
    emit frameShown(shownIndex, getShownTime());
}

// Row i of the arrays and entry i of the frame's agent list describe the same agent. Circles are
// built from the rows, and the agent objects are needed only for the dimming query and the info
// signal. An index without a frame leaves the map untouched.
void SpacialAndTemporalMapWidget::drawFrame(int index)
{
    Frame *frame = rawData->getFrames().value(index);
    if (!frame)
        return;
    const FrameArrays &arrays = rawData->getFrameArrays();
    FrameArrays::Rows rows = arrays.frame(index);
    const QList<Agent *> &agents = frame->getAgents();
    // A frame changed after it was added is read again; a compact model's
    // frames hold no agents.
    const bool compact = rawData->isCompact();
    // A compact model is left out because its agent lists are empty and would never match the row
    // count. After a refresh the rows must be fetched again, as the old ones may refer to replaced
    // storage.
    if (!compact && rows.count != std::size_t(agents.size())) {
        rawData->refreshFrameArrays();
        rows = arrays.frame(index);
    }
    // The colour tables are indexed by the arrays' emotion numbers, so a different count of names
    // means they are out of date.
    if (emotionBase.size() != std::size_t(arrays.emotionNames().size()))
        refreshEmotionColors();

    selectedDrawn = false;
    std::vector<AgentLayer::Circle> circles(rows.count);
    for (std::size_t i = 0; i < rows.count; ++i) {
        const QPointF position = scenePosition(rows.x[i], rows.y[i]);
        AgentLayer::Circle &circle = circles[i];
        circle.x = float(position.x());
        circle.y = float(position.y());
        circle.number = rows.numbers[i];
        const std::uint16_t emotion = rows.emotion[i];
        // A number past the table has no name to look up, so it is hidden along with the nameless
        // emotion.
        const bool hidden = emotion < emotionHidden.size() ? emotionHidden[emotion]
                                                           : hiddenEmotions.contains(QString());
        // The query sees each agent once per frame drawn, in the frame's order.
        const bool dimmed =
            !hidden && !compact && dimmedQuery && dimmedQuery(*agents.at(qsizetype(i)));
        // A hidden agent keeps its circle, only fully transparent, so it can still be found by
        // number and carry the ring.
        circle.color = hidden ? 0 : agentColors.color(emotion, rows.intensity[i], dimmed);
        if (circle.number == selectedAgent && selectedAgent >= 0) {
            selectedDrawn = true;
            placeRing(QPointF(circle.x, circle.y), circle.color, false);
        }
    }
    agentLayer->setCircles(std::move(circles));
    // Set before the steps below, because getShownAgent, refreshTrail and the signals' receivers
    // read the frame from here.
    shownFrame = frame;
    shownIndex = index;
    if (selectedDrawn) {
        if (Agent *agent = getShownAgent(selectedAgent))
            emit adicionalInfoChanged(agent);
    }
    // When the selected agent is missing from this frame the ring is hidden but the selection
    // stays, so the ring returns with the agent.
    if (selectionRing)
        selectionRing->setVisible(selectedDrawn);
    if (selectedAgent >= 0 && !selectedDrawn)
        emit selectedAgentAbsent(getAgentIds().value(selectedAgent));
    refreshTrail();
    heatLayer->showFrame(index);
    showHeatScale();
}

void SpacialAndTemporalMapWidget::placeRing(const QPointF &circleCorner, QRgb circleColor,
                                            bool fresh)
{
    // Made at the first selection; from then on the scene owns it.
    if (!selectionRing) {
        selectionRing = new SelectionRing(agentSize);
        scene->addItem(selectionRing);
    }
    selectionRing->placeAround(circleCorner, circleColor, fresh);
}

void SpacialAndTemporalMapWidget::refreshTrail()
{
    if (selectedAgent < 0 || trailSeconds <= 0 || !shownFrame) {
        trail->setPoints({});
        return;
    }
    trail->follow(rawData->getFrames(), shownIndex, selectedAgent, trailSeconds,
                  [this](const Agent &agent) {
                      // scenePosition gives a circle's corner; half the circle's size moves the
                      // trail to its centre.
                      return scenePosition(&agent) + QPointF(agentSize, agentSize) / 2;
                  });
}

QPointF SpacialAndTemporalMapWidget::scenePosition(const Agent *agent) const
{
    return scenePosition(agent->getPosition());
}

// Gives the top-left corner of the agent's circle, not its centre. With an extent of 20 by 10, a
// scene of 800 by 400 and circles of 10, position (5, 2.5) becomes x = 0.25 * 800 - 5 = 195 and y
// = 0.75 * 400 - 5 = 295.
QPointF SpacialAndTemporalMapWidget::scenePosition(const QPointF &position) const
{
    // The area's y axis points up, the scene's down.
    const qreal x = position.x() / areaExtent.x() * sceneExtent.width() - agentSize / 2;
    const qreal y = (1 - position.y() / areaExtent.y()) * sceneExtent.height() - agentSize / 2;
    return QPointF(finiteOrZero(x), finiteOrZero(y));
}

QPointF SpacialAndTemporalMapWidget::scenePosition(float x, float y) const
{
    // Far outside stays far outside, in numbers the scene can still hold.
    constexpr qreal Far = 1e12;
    const QPointF position = scenePosition(QPointF(x, y));
    return QPointF(std::clamp(position.x(), -Far, Far), std::clamp(position.y(), -Far, Far));
}

// Both tables follow the order of the arrays' emotion names, as drawFrame looks them up by a row's
// emotion number. They must be filled together to stay in step.
void SpacialAndTemporalMapWidget::refreshEmotionColors()
{
    const QStringList &names = rawData->getFrameArrays().emotionNames();
    emotionBase.clear();
    emotionHidden.clear();
    for (const QString &name : names) {
        emotionBase.push_back(getEmotionColor(name));
        emotionHidden.push_back(hiddenEmotions.contains(name));
    }
    agentColors.setBases(emotionBase);
}

// The bar appears only with a visible heat map and a valid grid. heatMapChanged is sent on every
// call, and so for each frame drawn, even while the heat map is hidden.
void SpacialAndTemporalMapWidget::showHeatScale()
{
    colorBar->setVisible(isHeatMapVisible() && heatLayer->getGrid().isValid());
    if (isHeatMapVisible())
        colorBar->setScale(heatLayer->getLow(), heatLayer->getHigh(), heatLayer->getLabel());
    emit heatMapChanged();
}

void SpacialAndTemporalMapWidget::zoomTo(int level, const QPoint &viewportPoint)
{
    level = std::clamp(level, MinZoom, MaxZoom);
    if (level == zoomLevel)
        return;
    // Taken before the transform changes, as afterwards the same viewport point lies over another
    // part of the scene.
    const QPointF anchor = view->mapToScene(viewportPoint);
    zoomLevel = level;
    applyZoom();
    // Scrolls so that the anchor is back under the same viewport point.
    const QPoint moved = view->mapFromScene(anchor) - viewportPoint;
    // If the anchor lands at x = 260 while the mouse is at 200, the bar moves on by 60. Scroll
    // bars stop at their ends, so near the area's edge the point may not come back exactly.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + moved.x());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + moved.y());
    emit zoomLevelChanged(zoomLevel);
}

// Sets the scale afresh from the viewport and the level instead of multiplying the old one, so
// repeated calls do not add up. A viewport of 400 by 300 over a scene of 800 by 400 fits at 0.5,
// and level 12 gives 0.5 * 1.25 * 1.25 = 0.78.
void SpacialAndTemporalMapWidget::applyZoom()
{
    const QSizeF viewport = view->viewport()->size();
    const QSizeF area = scene->sceneRect().size();
    qreal fit = std::min(viewport.width() / area.width(), viewport.height() / area.height());
    // A viewport without width or height would give a scale of 0, a transform that cannot be
    // inverted to map points back to the scene.
    if (!std::isfinite(fit) || fit <= 0)
        fit = 1;
    const qreal factor = fit * std::pow(1.25, zoomLevel - FitZoom);
    view->setTransform(QTransform::fromScale(factor, factor));
}
