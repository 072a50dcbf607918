#include "dataplot.h"

#include "clickableqgraphicsscene.h"
#include "plotseriesitem.h"
#include "viewpicture.h"

#include <QBrush>
#include <QCloseEvent>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The first seven are the default emotion colours, so an emotion keeps its
// map colour in the first plot it appears in.
QList<QColor> seriesPalette()
{
    return {Qt::red,
            Qt::blue,
            Qt::green,
            Qt::yellow,
            Qt::cyan,
            Qt::magenta,
            QColor(122, 27, 224),
            Qt::lightGray,
            Qt::darkBlue,
            Qt::darkGray,
            Qt::darkRed,
            Qt::darkGreen,
            Qt::darkMagenta,
            Qt::darkCyan,
            Qt::darkYellow};
}

QGraphicsTextItem *addTextAt(QGraphicsScene *scene, const QString &text, qreal x, qreal y)
{
    QGraphicsTextItem *item = scene->addText(text);
    item->setPos(x, y);
    return item;
}

} // namespace

DataPlot::DataPlot(const QString &title, qreal yMax, qreal xMax, const QString &yAxisLabel,
                   QWidget *parent)
    : QWidget(parent), xMax(xMax), yMax(yMax)
{
    setMouseTracking(true);
    // Everything in the scene is laid out once from the size the widget has
    // now; later resizing only changes how much of the scene is visible.
    const int w = width();
    const int h = height();

    auto *mainLayout = new QHBoxLayout(this);
    scene = new ClickableQGraphicsScene(this);
    scene->setMouseTracking(true);
    connect(scene, SIGNAL(mouseMoved(QPointF)), this, SLOT(mouseMovedInScene(QPointF)));

    view = new QGraphicsView(scene);
    mainLayout->addWidget(view);
    auto *buttons = new QVBoxLayout;
    mainLayout->addLayout(buttons);

    struct Action
    {
        QString text;
        const char *objectName;
        const char *slot;
    };
    const Action actions[] = {{tr("Export"), "exportButton", SLOT(exportToImage())},
                              {tr("Show all"), "showAllButton", SLOT(showAllInds())},
                              {tr("Zoom in"), "zoomInButton", SLOT(zoomIn())},
                              {tr("Zoom out"), "zoomOutButton", SLOT(zoomOut())}};
    for (const Action &action : actions) {
        auto *button = new QPushButton(action.text);
        button->setObjectName(QLatin1String(action.objectName));
        button->setMaximumSize(55, 25);
        connect(button, SIGNAL(clicked()), this, action.slot);
        buttons->addWidget(button, 0, Qt::AlignTop);
    }
    xLabel = new QLabel(QStringLiteral("x: 0"));
    xLabel->setObjectName(QStringLiteral("xLabel"));
    yLabel = new QLabel(QStringLiteral("y: 0"));
    yLabel->setObjectName(QStringLiteral("yLabel"));
    buttons->addWidget(xLabel, 0, Qt::AlignTop);
    buttons->addWidget(yLabel, 0, Qt::AlignTop);
    buttons->addSpacing(330);

    view->setRenderHint(QPainter::Antialiasing);
    view->setCacheMode(QGraphicsView::CacheBackground);
    view->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    view->setCursor(Qt::CrossCursor);

    leftMargin = 20;
    topMargin = 20;
    bottomY = h - 20;
    plotWidth = w - 20;

    freePointColors = seriesPalette();
    freeLineColors = seriesPalette();

    // Built by repeated addition, so the last step lands just above 1.0 and
    // 1.0 itself is not a level.
    for (qreal level = 0.05; level <= 1.0; level += 0.05)
        levels.append(level);

    titleItem = addTextAt(scene, title, w / 2, -10);
    if (!yAxisLabel.isEmpty())
        addTextAt(scene, QString::number(yMax, 'g', 6), 0, topMargin - 10);
    addTextAt(scene, QString::number(xMax, 'g', 6), w - leftMargin + 10, h - topMargin);
    addTextAt(scene, tr("Seconds"), w / 2, h - topMargin);
    addTextAt(scene, yAxisLabel, 0, h / 2)->setRotation(-90);
    addTextAt(scene, QStringLiteral("0"), 0, h - topMargin);

    const QPen axisPen(QBrush(Qt::black), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    scene->addLine(leftMargin, topMargin, leftMargin, bottomY, axisPen);
    scene->addLine(leftMargin, bottomY, w, bottomY, axisPen);

    setWindowTitle(title);
    legendOffset = 0;
    shownIndex = -1;
    initialWidth = w;
    initialHeight = h;
    this->yAxisLabel = yAxisLabel;
}

DataPlot::~DataPlot()
{
    for (QList<QPointF *> *points : std::as_const(ownedSeries)) {
        qDeleteAll(*points);
        delete points;
    }
}

void DataPlot::setTitle(const QString &title)
{
    scene->removeItem(titleItem);
    delete titleItem;
    titleItem = addTextAt(scene, title, initialWidth / 2, -10);
}

void DataPlot::addIntensityLabel()
{
    if (!yAxisLabel.isEmpty())
        return;
    addTextAt(scene, tr("Intensity"), 0, initialHeight / 2)->setRotation(-90);
    addTextAt(scene, QString::number(yMax, 'g', 6), 0, topMargin - 10);
}

void DataPlot::addPointSeries(QList<QPointF *> *points, const QString &name, const QColor &color,
                              bool animated)
{
    addSeries(points, name, color, animated, true);
}

void DataPlot::addLineSeries(QList<QPointF *> *points, const QString &name, const QColor &color,
                             bool animated)
{
    addSeries(points, name, color, animated, false);
}

qreal DataPlot::takeLevel()
{
    if (levels.isEmpty())
        return 1.0;
    levels.removeFirst();
    return levels.isEmpty() ? 1.0 : levels.first();
}

void DataPlot::showInd(int ind)
{
    if (ind <= shownIndex)
        return;
    // Indices past every series draw nothing, so the loop stops at the
    // longest one even when playback reports a far later second.
    const int last = std::min(ind, longestSeries() - 1);
    for (int k = shownIndex + 1; k <= last; ++k) {
        for (int s = 0; s < series.size(); ++s) {
            if (k < series[s]->size())
                draw(k, seriesColors[s], series[s], seriesIsPoints[s]);
        }
    }
    shownIndex = ind;
}

void DataPlot::exportToImage()
{
    ViewPicture::exportToImage(view, this, tr("Export Plot"));
}

void DataPlot::showAllInds()
{
    showInd(longestSeries() - 1);
}

void DataPlot::zoomIn()
{
    view->scale(1.25, 1.25);
}

void DataPlot::zoomOut()
{
    view->scale(0.8, 0.8);
}

void DataPlot::mouseMovedInScene(QPointF point)
{
    const qreal x = (point.x() - leftMargin) / plotWidth * xMax;
    const qreal y = 1 - (point.y() - topMargin) / (bottomY - topMargin);
    // Above the y axis or right of the x axis there is nothing to read off.
    if (y > 1 || x > xMax)
        return;
    xLabel->setText("x: " + QString::number(x, 'g', 6).left(6));
    yLabel->setText("y: " + QString::number(y, 'g', 6).left(6));
}

void DataPlot::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The main window only holds guarded pointers, so a closed plot is gone.
    deleteLater();
}

void DataPlot::addSeries(QList<QPointF *> *points, const QString &name, const QColor &color,
                         bool animated, bool isPoints)
{
    ownedSeries.append(points);

    QList<QColor> &pool = isPoints ? freePointColors : freeLineColors;
    QColor chosen = color;
    if (!pool.contains(color) && !pool.isEmpty())
        chosen = pool.first();
    pool.removeOne(chosen);

    const int firstIndex = isPoints ? 0 : 1;
    int lastIndex = int(points->size()) - 1;
    if (animated) {
        series.append(points);
        seriesColors.append(chosen);
        seriesIsPoints.append(isPoints);
        lastIndex = std::min(lastIndex, shownIndex);
    }
    for (int i = firstIndex; i <= lastIndex; ++i)
        draw(i, chosen, points, isPoints);

    addTextAt(scene, name, initialWidth + 40, initialHeight / 2 - 40 + legendOffset);
    if (isPoints) {
        QGraphicsEllipseItem *marker = scene->addEllipse(0, 0, 3, 3, QPen(chosen), QBrush(chosen));
        marker->setPos(initialWidth + 35, initialHeight / 2 - 30 + legendOffset);
    } else {
        const qreal m = initialHeight / 2 - 28 + legendOffset;
        scene->addLine(initialWidth + 33, m, initialWidth + 37, m,
                       QPen(QBrush(chosen), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    }
    legendOffset += 15;
}

int DataPlot::longestSeries() const
{
    int longest = 0;
    for (const QList<QPointF *> *points : std::as_const(series))
        longest = std::max(longest, int(points->size()));
    return longest;
}

void DataPlot::draw(int index, const QColor &color, const QList<QPointF *> *points, bool isPoints)
{
    if (isPoints)
        drawPoint(index, color, points);
    else
        drawSegment(index, color, points);
}

void DataPlot::drawPoint(int index, const QColor &color, const QList<QPointF *> *points)
{
    const qsizetype n = points->size();
    if (n > longSeriesPoints) {
        longSeriesItem(points, color, true)->addDot(scenePosition(*points->at(index), points));
        return;
    }
    qreal d = 1;
    if (n <= 50)
        d = 8;
    else if (n <= 400)
        d = 1 + 5.0 * (400 - n) / 400;
    QPen pen(color);
    pen.setCosmetic(true);
    QGraphicsEllipseItem *dot = scene->addEllipse(0, 0, d, d, pen, QBrush(color));
    const QPointF centre = scenePosition(*points->at(index), points);
    dot->setPos(centre.x() - d / 2, centre.y() - d / 2);
}

void DataPlot::drawSegment(int index, const QColor &color, const QList<QPointF *> *points)
{
    if (index == 0)
        return;
    const QPointF &previous = *points->at(index - 1);
    const QPointF &current = *points->at(index);
    // Only consecutive seconds are joined; a gap leaves the line broken.
    if (previous.x() + 1 != current.x())
        return;
    if (points->size() > longSeriesPoints) {
        longSeriesItem(points, color, false)
            ->addSegment(QLineF(scenePosition(previous, points), scenePosition(current, points)));
        return;
    }
    scene->addLine(QLineF(scenePosition(previous, points), scenePosition(current, points)),
                   QPen(QBrush(color), 3, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
}

QPointF DataPlot::scenePosition(const QPointF &point, const QList<QPointF *> *points) const
{
    // x is scaled by the series' own last point, y = 1 is the top of the axis.
    const qreal lastX = points->last()->x();
    const qreal r = lastX == 0 ? 0 : point.x() / lastX;
    return {leftMargin + r * plotWidth, topMargin + (bottomY - topMargin) * (1 - point.y())};
}

PlotSeriesItem *DataPlot::longSeriesItem(const QList<QPointF *> *points, const QColor &color,
                                         bool dots)
{
    PlotSeriesItem *&item = longSeriesItems[points];
    if (!item) {
        // The item spans every point the series can reveal, so revealing
        // more never changes its geometry.
        QPointF lowest = scenePosition(*points->first(), points);
        QPointF highest = lowest;
        for (const QPointF *point : *points) {
            const QPointF position = scenePosition(*point, points);
            lowest =
                QPointF(std::min(lowest.x(), position.x()), std::min(lowest.y(), position.y()));
            highest =
                QPointF(std::max(highest.x(), position.x()), std::max(highest.y(), position.y()));
        }
        item = new PlotSeriesItem(dots ? PlotSeriesItem::Dots : PlotSeriesItem::Segments, color,
                                  QRectF(lowest, highest));
        scene->addItem(item);
    }
    return item;
}
