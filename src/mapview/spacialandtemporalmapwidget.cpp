#include "spacialandtemporalmapwidget.h"

#include "agent.h"
#include "clickableqgraphicsscene.h"
#include "emotion.h"
#include "frame.h"
#include "mappingrawdata.h"
#include "viewpicture.h"

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPicture>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Stacking: a fresh selection ring lies above the circles so that a second
// click on it does nothing; once the next frame is drawn it drops below them.
constexpr qreal BackgroundZ = 0;
constexpr qreal RingBelowCirclesZ = 1;
constexpr qreal CircleZ = 2;
constexpr qreal RingAboveCirclesZ = 3;

// Item data key holding the agent number of a circle.
constexpr int AgentNumberKey = 0;

// Non-finite coordinates would corrupt the scene's geometry.
qreal finiteOrZero(qreal value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

SpacialAndTemporalMapWidget::SpacialAndTemporalMapWidget(MappingRawData *data, int width,
                                                         int height)
    : QWidget(nullptr), rawData(data)
{
    setMinimumSize(width, height);

    scene = new ClickableQGraphicsScene(QRectF(0, 0, width, height), this);
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);

    view = new QGraphicsView(scene);
    auto *layout = new QHBoxLayout;
    setLayout(layout);
    layout->addWidget(view);
    view->setRenderHint(QPainter::Antialiasing);

    const QString backgroundPath = rawData->getBackgroundImage();
    if (!backgroundPath.isEmpty()) {
        const QPixmap picture(backgroundPath);
        backgroundItem = scene->addPixmap(picture);
        backgroundItem->setPos(0, 0);
        backgroundItem->setZValue(BackgroundZ);
        // The picture is stretched to cover the scene exactly.
        if (!picture.isNull())
            backgroundItem->setTransform(QTransform::fromScale(scene->width() / picture.width(),
                                                               scene->height() / picture.height()));
    } else {
        view->setBackgroundBrush(QBrush(Qt::white));
    }

    view->setCacheMode(QGraphicsView::CacheBackground);
    view->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);

    rawData->resetFrameCursor();
    selectedAgent = -1;
    interval = 500;
    zoomLevel = 10;
    agentSize = rawData->getAgentEllipseSize();
    // A size that is not a number would put non-finite geometry into the scene.
    if (!std::isfinite(agentSize))
        agentSize = 10.0;
    finished = false;
    selectionMarker = nullptr;

    connect(scene, SIGNAL(objectClicked(QGraphicsItem *)), this,
            SLOT(objectClickedInScene(QGraphicsItem *)));

    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("playbackTimer"));
    connect(timer, SIGNAL(timeout()), this, SLOT(update()));

    emotionColors = rawData->getEmotionColors();

    // The first frame is on screen from the start; playing starts with it.
    drawFrame(0);
}

int SpacialAndTemporalMapWidget::getSelectedAgent() const
{
    return selectedAgent;
}

QColor SpacialAndTemporalMapWidget::getEmotionColor(const QString &emotion) const
{
    const QColor color = emotionColors.value(emotion);
    return color.isValid() ? color : QColor(Qt::black);
}

qreal SpacialAndTemporalMapWidget::getFrameRate() const
{
    return 1000.0 / interval;
}

bool SpacialAndTemporalMapWidget::isPlaying() const
{
    return timer->isActive();
}

int SpacialAndTemporalMapWidget::getShownFrameIndex() const
{
    return shownIndex;
}

qreal SpacialAndTemporalMapWidget::getShownTime() const
{
    return shownFrame ? shownFrame->getTime() : 0.0;
}

void SpacialAndTemporalMapWidget::paintFrame(QPainter *painter, const QRectF &target,
                                             bool withLegend)
{
    Q_UNUSED(withLegend);
    painter->save();
    painter->fillRect(target, Qt::white);
    painter->setRenderHint(QPainter::Antialiasing);
    // The area keeps its shape, centred in the target.
    QRectF fitted(QPointF(0, 0),
                  scene->sceneRect().size().scaled(target.size(), Qt::KeepAspectRatio));
    fitted.moveCenter(target.center());
    scene->render(painter, fitted, scene->sceneRect(), Qt::IgnoreAspectRatio);
    painter->restore();
}

void SpacialAndTemporalMapWidget::tooglePlay()
{
    if (timer->isActive())
        timer->stop();
    else
        timer->start(interval);
}

void SpacialAndTemporalMapWidget::stop()
{
    timer->stop();
    // The first frame is shown and is also the next one played.
    drawFrame(0);
    rawData->resetFrameCursor();
    emit frameShown(shownIndex, getShownTime());
}

void SpacialAndTemporalMapWidget::seek(qreal f)
{
    if (std::isnan(f))
        f = 0;
    rawData->seekFrame(std::clamp<qreal>(f, 0, 1));
    if (!timer->isActive())
        update();
}

void SpacialAndTemporalMapWidget::seekTime(qreal t)
{
    const QList<Frame *> &frames = rawData->getFrames();
    // Times need not rise through the file, so every frame is looked at.
    int found = 0;
    for (int i = 0; i < frames.size(); ++i) {
        if (frames.at(i)->getTime() <= t)
            found = i;
    }
    showFrameAt(found);
}

void SpacialAndTemporalMapWidget::setFrameRate(int f)
{
    if (f < 1)
        return;
    // Above 1000 frames per second the timer cannot go faster than 1 ms.
    interval = std::max(1000 / f, 1);
}

void SpacialAndTemporalMapWidget::setZoom(int v)
{
    const qint64 steps = qint64(v) - zoomLevel;
    for (qint64 i = 0; i < steps; ++i)
        view->scale(1.25, 1.25);
    for (qint64 i = 0; i < -steps; ++i)
        view->scale(0.8, 0.8);
    zoomLevel = v;
}

void SpacialAndTemporalMapWidget::exportToImage()
{
    // The picture is taken before the dialog opens: playback goes on meanwhile.
    // It is recorded as drawing commands, so SVG and PDF stay vector drawings.
    QPicture picture;
    QPainter painter(&picture);
    paintFrame(&painter, QRectF(view->rect()), false);
    painter.end();

    QWidget *dialogParent = view->nativeParentWidget();
    const QString caption = tr("Export Map");
    const QString fileName = ViewPicture::askFileName(dialogParent, caption);
    if (!fileName.isEmpty())
        ViewPicture::save(picture, view->size(), fileName, dialogParent, caption);
}

void SpacialAndTemporalMapWidget::viewSizeChanged() {}

void SpacialAndTemporalMapWidget::update()
{
    if (timer->interval() != interval)
        timer->setInterval(interval);

    if (!rawData->getCurrentFrame()) {
        // Only a recording without frames gets here; there is nothing to play.
        timer->stop();
        rawData->resetFrameCursor();
        return;
    }
    const bool playing = timer->isActive();
    drawFrame(rawData->getFrameCursor());
    if (playing)
        emit tick(getShownTime());
    emit frameShown(shownIndex, getShownTime());

    finished = false;
    if (!rawData->nextFrame()) {
        timer->stop();
        finished = true;
        rawData->resetFrameCursor();
        if (playing)
            emit playbackFinished();
    }
}

void SpacialAndTemporalMapWidget::showFrameAt(int index)
{
    rawData->setFrameCursor(index);
    drawFrame(rawData->getFrameCursor());
    emit frameShown(shownIndex, getShownTime());
    finished = false;
    if (!rawData->nextFrame()) {
        finished = true;
        rawData->resetFrameCursor();
    }
}

void SpacialAndTemporalMapWidget::drawFrame(int index)
{
    Frame *frame = rawData->getFrames().value(index);
    if (!frame)
        return;
    frame->resetAgentCursor();
    if (!frame->getAgents().isEmpty()) {
        do
            drawAgent(frame->getCurrentAgent());
        while (frame->nextAgent());
    }
    shownFrame = frame;
    shownIndex = index;
    if (selectionMarker)
        selectionMarker->setZValue(RingBelowCirclesZ);
}

void SpacialAndTemporalMapWidget::objectClickedInScene(QGraphicsItem *item)
{
    if (!item)
        return;
    bool isCircle = false;
    const int number = item->data(AgentNumberKey).toInt(&isCircle);
    if (!isCircle || number < 0 || number >= agentItems.size() || agentItems.at(number) != item)
        return;

    selectedAgent = number;
    delete selectionMarker;
    selectionMarker = new QGraphicsEllipseItem(0, 0, agentSize + 4, agentSize + 4);
    selectionMarker->setPen(QPen(QBrush(Qt::gray), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    selectionMarker->setBrush(QBrush(Qt::transparent));
    selectionMarker->setZValue(RingAboveCirclesZ);
    scene->addItem(selectionMarker);
    selectionMarker->setPos(item->pos() - QPointF(2, 2));

    // The agent is taken from the frame on screen, so the panel matches the
    // circle the user clicked.
    const Frame *frame = shownFrame ? shownFrame : rawData->getFrames().value(0);
    if (!frame)
        return;
    for (Agent *agent : frame->getAgents()) {
        if (agent->getNumber() == number) {
            emit adicionalInfoChanged(agent);
            return;
        }
    }
}

void SpacialAndTemporalMapWidget::drawAgent(Agent *agent)
{
    QGraphicsEllipseItem *item = itemFor(agent->getNumber());
    if (!item)
        return;
    const QPointF position = scenePosition(agent);
    item->setRect(0, 0, agentSize, agentSize);
    item->setBrush(QBrush(agentColor(agent)));
    if (!item->hasCursor())
        item->setCursor(Qt::PointingHandCursor);
    item->setPos(position);

    if (selectedAgent == agent->getNumber()) {
        if (selectionMarker)
            selectionMarker->setPos(position - QPointF(2, 2));
        emit adicionalInfoChanged(agent);
    }
}

QPointF SpacialAndTemporalMapWidget::scenePosition(const Agent *agent) const
{
    const QPointF extent = rawData->getUpperRight() - rawData->getLowerLeft();
    const QPointF position = agent->getPosition();
    // The area's y axis points up, the scene's down.
    const qreal x = position.x() / extent.x() * scene->width() - agentSize / 2;
    const qreal y = (1 - position.y() / extent.y()) * scene->height() - agentSize / 2;
    return QPointF(finiteOrZero(x), finiteOrZero(y));
}

QColor SpacialAndTemporalMapWidget::agentColor(const Agent *agent) const
{
    // An agent without emotions, or with an emotion the table lacks, is drawn
    // from black: a grey that darkens as the intensity rises.
    QColor base(Qt::black);
    double intensity = 0;
    if (const Emotion *emotion = agent->getDominantEmotion()) {
        intensity = std::isnan(emotion->getIntensity()) ? 0 : emotion->getIntensity();
        base = getEmotionColor(emotion->getName());
    }
    // A weak emotion is drawn lighter; intensity 1 keeps the base lightness.
    const double weight = 0.7 * intensity + 0.3;
    const double lightness = std::clamp(base.lightnessF() + (1 - weight) * 0.5, 0.0, 1.0);
    return QColor::fromHslF(base.hslHueF(), base.saturationF(), float(lightness), 1.0f);
}

QGraphicsEllipseItem *SpacialAndTemporalMapWidget::itemFor(int number)
{
    if (number < 0)
        return nullptr;
    if (number >= agentItems.size())
        agentItems.resize(number + 1, nullptr);
    QGraphicsEllipseItem *&item = agentItems[number];
    if (!item) {
        item = new QGraphicsEllipseItem;
        // Circles never have a visible outline, placeholders or drawn.
        item->setPen(QPen(Qt::transparent));
        item->setData(AgentNumberKey, number);
        item->setZValue(CircleZ);
        scene->addItem(item);
    }
    return item;
}
