#include "dataplot.h"

#include "hoverreadout.h"
#include "prompts.h"
#include "revealfront.h"
#include "revealgraph.h"
#include "seriescsv.h"
#include "viewpicture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Marker shapes in the order a colour shared by several series takes them.
const QList<QCPScatterStyle::ScatterShape> &shapes()
{
    static const QList<QCPScatterStyle::ScatterShape> list{
        QCPScatterStyle::ssDisc,    QCPScatterStyle::ssSquare, QCPScatterStyle::ssTriangle,
        QCPScatterStyle::ssDiamond, QCPScatterStyle::ssCross,  QCPScatterStyle::ssPlus,
        QCPScatterStyle::ssCircle,  QCPScatterStyle::ssStar,   QCPScatterStyle::ssTriangleInverted};
    return list;
}

// The value axis spans 0 to 1 with room for the markers on either end.
constexpr double valueMargin = 0.04;
// A press and release closer than this many pixels is a click, not a drag.
constexpr int clickDistance = 3;
// A legend below the plot takes at most this share of its height.
constexpr double legendHeightShare = 0.4;
// The layout of a plot with up to this many series is fitted at once, as
// each comes, so that the window's size follows it straight away; a larger
// one once before the plot is next drawn, however many series came.
constexpr int fittedAtOnce = 64;
// Points revealed while playing are drawn on the front layer alone until a
// series has this many there; then everything is redrawn once.
constexpr int maxFrontPoints = 64;

// A marker drawn once into a picture: copying that picture to every point
// is many times faster than drawing the shape anew at each of thousands.
QCPScatterStyle rasterMarker(const QCPScatterStyle &shape)
{
    const int side = int(std::ceil(shape.size())) + 4;
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QCPPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    shape.applyTo(&painter, shape.pen());
    shape.drawShape(&painter, side / 2.0, side / 2.0);
    painter.end();
    return QCPScatterStyle(picture);
}

} // namespace

DataPlot::DataPlot(const QString &title, QWidget *parent)
    : QWidget(parent), shownTime(-std::numeric_limits<qreal>::infinity())
{
    setWindowTitle(title);
    resize(800, 500);

    plot = new QCustomPlot(this);
    plot->setObjectName(QStringLiteral("plot"));
    // Hovering reads points off without a button pressed.
    plot->setMouseTracking(true);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot->axisRect()->setRangeDrag(Qt::Horizontal);
    plot->axisRect()->setRangeZoom(Qt::Horizontal);
    plot->setNoAntialiasingOnDrag(true);
    // Lines drawn segment by segment: stroking a long zigzag of thousands of
    // points as one wide polyline takes seconds.
    plot->setPlottingHint(QCP::phFastPolylines, true);
    // Newly revealed points and the time line go on a layer of their own,
    // and the pointer's mark on another, so that playback and hovering
    // repaint only those.
    plot->addLayer(QStringLiteral("front"), plot->layer(QStringLiteral("main")),
                   QCustomPlot::limAbove);
    frontLayer = plot->layer(QStringLiteral("front"));
    frontLayer->setMode(QCPLayer::lmBuffered);
    plot->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmBuffered);
    front = new RevealFront(plot, frontLayer->name());

    plot->plotLayout()->insertRow(0);
    titleElement = new QCPTextElement(plot, title, QFont(font().family(), 12, QFont::Bold));
    plot->plotLayout()->addElement(0, 0, titleElement);

    plot->xAxis->setLabel(tr("Time (s)"));
    plot->yAxis->setRange(-valueMargin, 1 + valueMargin);
    levelTicker.reset(new QCPAxisTickerText);
    plot->yAxis2->setTicker(levelTicker);
    plot->yAxis2->setRange(-valueMargin, 1 + valueMargin);
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis, plot->yAxis2}) {
        axis->grid()->setPen(QPen(QColor(220, 220, 220), 0, Qt::SolidLine));
        axis->grid()->setSubGridVisible(false);
    }
    plot->yAxis->grid()->setZeroLinePen(Qt::NoPen);

    legend = std::make_unique<LegendFitter>(plot);
    // The legend's share and the level texts' room follow the plot's size,
    // fitted once before the plot is drawn.
    plot->installEventFilter(this);
    connect(plot, &QCustomPlot::beforeReplot, this, [this] {
        if (layoutPending)
            fitLayout();
        // Drawing every layer, the plot draws every revealed point.
        for (Drawn &one : drawn)
            one.graph->setSettledCount(one.graph->data()->size());
    });

    timeLine = new QCPItemStraightLine(plot);
    timeLine->setLayer(frontLayer);
    timeLine->setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    timeLine->point1->setCoords(0, 0);
    timeLine->point2->setCoords(0, 1);
    timeLine->setVisible(false);
    timeLine->setSelectable(false);

    auto *buttons = new QVBoxLayout;
    struct Action
    {
        QString text;
        const char *objectName;
        void (DataPlot::*slot)();
    };
    const Action actions[] = {{tr("Export"), "exportButton", &DataPlot::exportToImage},
                              {tr("Save Data..."), "saveDataButton", &DataPlot::saveData},
                              {tr("Show all"), "showAllButton", &DataPlot::showAllInds},
                              {tr("Fit"), "fitButton", &DataPlot::fit},
                              {tr("Zoom in"), "zoomInButton", &DataPlot::zoomIn},
                              {tr("Zoom out"), "zoomOutButton", &DataPlot::zoomOut}};
    for (const Action &action : actions) {
        auto *button = new QPushButton(action.text);
        button->setObjectName(QLatin1String(action.objectName));
        connect(button, &QPushButton::clicked, this, action.slot);
        buttons->addWidget(button);
    }
    legendPlace = new QComboBox;
    legendPlace->setObjectName(QStringLiteral("legendPlace"));
    legendPlace->addItems(
        {tr("Legend right"), tr("Legend below"), tr("Legend inside"), tr("No legend")});
    connect(legendPlace, &QComboBox::currentIndexChanged, this,
            [this](int index) { placeLegend(LegendFitter::Place(index)); });
    buttons->addWidget(legendPlace);
    buttons->addStretch(1);

    readout = new QLabel;
    readout->setObjectName(QStringLiteral("readout"));
    readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hover = std::make_unique<HoverReadout>(plot, readout);

    auto *plotColumn = new QVBoxLayout;
    plotColumn->addWidget(plot, 1);
    plotColumn->addWidget(readout);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(plotColumn, 1);
    layout->addLayout(buttons);

    connect(plot, &QCustomPlot::mousePress, this, &DataPlot::pressed);
    connect(plot, &QCustomPlot::mouseRelease, this, &DataPlot::clicked);
    connect(plot, &QCustomPlot::mouseMove, this, &DataPlot::hovered);
    connect(plot, &QCustomPlot::mouseDoubleClick, this, &DataPlot::fit);
    connect(plot, &QCustomPlot::legendClick, this,
            [this](QCPLegend *, QCPAbstractLegendItem *item, QMouseEvent *event) {
                auto *entry = qobject_cast<QCPPlottableLegendItem *>(item);
                if (entry && event->button() == Qt::RightButton)
                    removeSeries(qobject_cast<QCPGraph *>(entry->plottable()));
            });

    placeLegend(LegendFitter::Place::Right);
    updateAxes();
}

DataPlot::~DataPlot() = default;

void DataPlot::setTitle(const QString &title)
{
    titleElement->setText(title);
    setWindowTitle(title);
    redrawAll();
}

void DataPlot::addPointSeries(const PlotSeries &series)
{
    addSeries(series, SeriesStore::Kind::Points, PlotLevel{0, QString()});
}

void DataPlot::extendPointSeries(const PlotSeries &series)
{
    const int found = store.find(series.name, false);
    if (found < 0) {
        // One the user took away stays away.
        if (!store.wasRemoved(series.name))
            addPointSeries(series);
        return;
    }
    const PlotSeries &held = store.at(found).series;
    const qsizetype count = std::min(held.times.size(), held.values.size());
    const qsizetype n = std::min(series.times.size(), series.values.size());
    if (n <= count)
        return;
    const bool all = store.liesWithin(plot->xAxis->range().lower, plot->xAxis->range().upper);
    const QVector<double> values = series.values.mid(count, n - count);
    const bool settle = appendPoints(found, series.times.mid(count, n - count), values, values);
    if (all)
        fitTimes();
    if (settle || all)
        redrawAll();
    else
        frontLayer->replot();
}

void DataPlot::appendSeries(const QList<PlotSeries> &points, const QList<PlotLevel> &levels)
{
    const bool all = store.liesWithin(plot->xAxis->range().lower, plot->xAxis->range().upper);
    bool settle = false;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const PlotSeries &one = points.at(i);
        const int found = store.find(one.name, true);
        if (found >= 0) {
            settle = appendPoints(found, one.times, one.values, one.values) || settle;
            continue;
        }
        // One the user took away stays away.
        if (store.wasRemoved(one.name))
            continue;
        if (levels.size() == points.size())
            addLineSeries(one, levels.at(i));
        else
            addPointSeries(one);
        settle = true;
    }
    if (all)
        fitTimes();
    if (settle || all)
        redrawAll();
    else
        frontLayer->replot();
}

void DataPlot::appendStacked(const QList<PlotSeries> &points)
{
    if (points.isEmpty())
        return;
    const bool all = store.liesWithin(plot->xAxis->range().lower, plot->xAxis->range().upper);
    const bool first = store.size() == 0;
    QCPGraph *below = nullptr;
    const SeriesStore::StackGrowth growth = store.appendStacked(points);
    for (const int index : growth.grown) {
        QCPGraphDataContainer &data = *drawn[std::size_t(index)].graph->data();
        // Points before those shown are revealed again from the start.
        if (store.at(index).revealed == 0)
            data.clear();
        reveal(index);
        below = drawn[std::size_t(index)].graph;
    }
    for (const int index : growth.added) {
        drawSeries(index);
        styleAsArea(index, below);
        below = drawn[std::size_t(index)].graph;
    }
    updateAxes();
    layOutSoon();
    if (first && store.size() > 0)
        fit();
    else if (all)
        fitTimes();
    redrawAll();
}

void DataPlot::replaceStacked(const QList<PlotSeries> &series)
{
    for (std::size_t index = graphs.size(); index-- > 0;) {
        if (store.at(int(index)).kind != SeriesStore::Kind::Stacked)
            continue;
        legend->remove(graphs[index]);
        plot->removeGraph(graphs[index]);
        graphs.erase(graphs.begin() + std::ptrdiff_t(index));
        drawn.erase(drawn.begin() + std::ptrdiff_t(index));
    }
    store.removeStacked();
    hover->clear();
    addStackedSeries(series);
}

bool DataPlot::appendPoints(int index, const QVector<double> &times,
                            const QVector<double> &drawnValues, const QVector<double> &own)
{
    const bool resorted = store.append(index, times, drawnValues, own);
    if (resorted)
        drawn[std::size_t(index)].graph->data()->clear();
    return reveal(index) || resorted;
}

void DataPlot::addLineSeries(const PlotSeries &series, const PlotLevel &level)
{
    addSeries(series, SeriesStore::Kind::Level, level);
}

void DataPlot::addStackedSeries(const QList<PlotSeries> &series)
{
    const bool first = store.size() == 0;
    QCPGraph *below = nullptr;
    for (const int index : store.addStacked(series)) {
        drawSeries(index);
        styleAsArea(index, below);
        below = drawn[std::size_t(index)].graph;
    }
    updateAxes();
    layOutSoon();
    if (first && store.size() > 0)
        fit();
    redrawAll();
}

void DataPlot::styleAsArea(int index, QCPGraph *below)
{
    Drawn &area = drawn[std::size_t(index)];
    const QColor color = store.at(index).series.color;
    area.marker = QCPScatterStyle(QCPScatterStyle::ssNone);
    area.graph->setScatterStyle(area.marker);
    area.graph->setPen(QPen(color.darker(130), 1));
    area.graph->setBrush(color);
    // The lowest area fills down to 0, each other one down to the area below
    // it.
    area.graph->setChannelFillGraph(below);
}

void DataPlot::clearSeries()
{
    for (QCPGraph *graph : graphs) {
        legend->remove(graph);
        plot->removeGraph(graph);
    }
    graphs.clear();
    drawn.clear();
    store.clear();
    hover->clear();
    setWaiting(false);
    updateAxes();
    layOutSoon();
    redrawAll();
}

void DataPlot::setWaiting(bool waiting)
{
    readout->setText(waiting ? tr("Working out the series...") : QString());
}

int DataPlot::levelsInUse() const
{
    return store.levelsInUse();
}

QList<PlotSeries> DataPlot::allSeries() const
{
    return store.allSeries();
}

bool DataPlot::saveTo(const QString &fileName)
{
    // The pointer's mark belongs to the screen, not to the picture.
    const bool marked = hover->isMarkVisible();
    hover->setMarkVisible(false);
    const bool saved = writePicture(fileName);
    hover->setMarkVisible(marked);
    return saved;
}

void DataPlot::showInd(qreal time)
{
    if (std::isnan(time))
        return;
    shownTime = time;
    bool settle = false;
    for (int i = 0; i < store.size(); ++i) {
        // The front layer draws lines, not the areas between them.
        settle = reveal(i) || settle || store.at(i).kind == SeriesStore::Kind::Stacked;
    }
    timeLine->point1->setCoords(time, 0);
    timeLine->point2->setCoords(time, 1);
    timeLine->setVisible(std::isfinite(time));
    if (settle)
        redrawAll();
    else
        frontLayer->replot();
}

void DataPlot::exportToImage()
{
    const QString fileName = ViewPicture::askFileName(this, tr("Export Plot"));
    if (fileName.isEmpty())
        return;
    if (!saveTo(fileName) && Prompts::installed())
        Prompts::installed()->warn(this, tr("Export Plot"),
                                   tr("The picture could not be saved to %1.").arg(fileName));
}

void DataPlot::saveData()
{
    Prompts *prompts = Prompts::installed();
    if (!prompts)
        return;
    QString fileName =
        prompts->saveFileName(this, tr("Save Data"), SeriesCsv::fileFilter(), nullptr);
    if (fileName.isEmpty())
        return;
    // A name typed without a suffix still makes a file that opens as CSV.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".csv");
    QString error;
    if (!SeriesCsv::write(fileName, allSeries(), &error))
        prompts->warn(this, tr("Save Data"),
                      tr("The data could not be saved to %1.").arg(fileName));
}

void DataPlot::showAllInds()
{
    const qreal time = shownTime;
    shownTime = std::numeric_limits<qreal>::infinity();
    for (int i = 0; i < store.size(); ++i)
        reveal(i);
    // The time line stays where the map is.
    shownTime = time;
    redrawAll();
}

void DataPlot::fit()
{
    fitTimes();
    plot->yAxis->setRange(-valueMargin, 1 + valueMargin);
    redrawAll();
}

void DataPlot::fitTimes()
{
    // Unrevealed points count too: fitting shows the whole recording.
    double first = 0;
    double last = 1;
    store.timeSpan(first, last);
    QCPRange range(first, last);
    if (range.size() == 0)
        range = QCPRange(range.lower - 0.5, range.upper + 0.5);
    const double margin = range.size() * 0.02;
    plot->xAxis->setRange(range.lower - margin, range.upper + margin);
}

void DataPlot::zoomIn()
{
    zoomBy(0.8);
}

void DataPlot::zoomOut()
{
    zoomBy(1.25);
}

void DataPlot::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The main window only holds guarded pointers, so a closed plot is gone.
    deleteLater();
}

bool DataPlot::writePicture(const QString &fileName)
{
    // The layout needs room for every axis text and legend name; a window
    // made smaller than that is still written whole.
    if (layoutPending)
        fitLayout();
    const QSize minimum = plot->plotLayout()->minimumOuterSizeHint();
    const int width = std::max(plot->width(), minimum.width());
    const int height = std::max(plot->height(), minimum.height());
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        useVectorMarkers(true);
        const bool saved = plot->savePdf(fileName, width, height);
        useVectorMarkers(false);
        return saved;
    }
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(fileName);
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setTitle(titleElement->text());
        QCPPainter painter;
        if (!painter.begin(&svg))
            return false;
        useVectorMarkers(true);
        plot->toPainter(&painter, width, height);
        useVectorMarkers(false);
        return painter.end();
    }
    const QByteArray format = suffix.isEmpty() ? QByteArray("PNG") : suffix.toLatin1();
    return plot->saveRastered(fileName, width, height, 1.0, format.constData());
}

void DataPlot::addSeries(const PlotSeries &series, SeriesStore::Kind kind, const PlotLevel &level)
{
    drawSeries(store.add(series, kind, level));
    updateAxes();
    layOutSoon();
    if (store.size() == 1)
        fit();
    redrawAll();
}

void DataPlot::drawSeries(int index)
{
    const SeriesStore::Entry &entry = store.at(index);
    const QColor color = entry.series.color;
    auto *graph = new RevealGraph(plot->xAxis, plot->yAxis);
    graph->setName(entry.series.name);
    graph->setSeries(&entry.sorted);
    legend->add(graph);
    QCPScatterStyle marker;
    if (entry.kind == SeriesStore::Kind::Level) {
        graph->setLineStyle(QCPGraph::lsStepLeft);
        graph->setPen(QPen(color, 2.5, entry.series.lineStyle));
        marker = QCPScatterStyle(QCPScatterStyle::ssDisc, color, color, 4);
    } else {
        // The series before this one in its colour take the shapes before.
        const auto shape = shapes().at((store.sharingColor(color) - 1) % shapes().size());
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setPen(QPen(color, 1.5, entry.series.lineStyle));
        marker = QCPScatterStyle(shape, color, color, 6);
    }
    graph->setScatterStyle(rasterMarker(marker));
    drawn.push_back(Drawn{graph, marker});
    graphs.push_back(graph);
    reveal(index);
}

bool DataPlot::reveal(int index)
{
    RevealGraph *graph = drawn[std::size_t(index)].graph;
    // Read before the points change: going back below it needs a redraw.
    const int settled = graph->settledCount();
    const SeriesStore::Revealed revealed = store.reveal(index, shownTime);
    if (revealed.now > revealed.before) {
        // Only the newly revealed points are added: playback costs a few
        // points per step, not a rebuild of the series.
        const QVector<SeriesStore::Point> &points = store.at(index).sorted;
        QVector<QCPGraphData> added;
        added.reserve(revealed.now - revealed.before);
        for (qsizetype i = revealed.before; i < revealed.now; ++i)
            added.append(QCPGraphData(points.at(i).time, points.at(i).value));
        graph->data()->add(added, true);
    } else if (revealed.now < revealed.before) {
        graph->data()->removeAfter(shownTime);
    }
    return revealed.now < settled || revealed.now - settled > maxFrontPoints;
}

void DataPlot::useVectorMarkers(bool vector)
{
    for (Drawn &one : drawn) {
        if (!one.marker.isNone())
            one.graph->setScatterStyle(vector ? one.marker : rasterMarker(one.marker));
    }
}

void DataPlot::redrawAll()
{
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void DataPlot::removeSeries(QCPGraph *graph)
{
    const auto found = std::find(graphs.begin(), graphs.end(), graph);
    const int index = int(found - graphs.begin());
    // An area of a stack stays: the ones above it are drawn on it.
    if (found == graphs.end() || store.at(index).kind == SeriesStore::Kind::Stacked)
        return;
    store.remove(index);
    drawn.erase(drawn.begin() + index);
    graphs.erase(found);
    legend->remove(graph);
    plot->removeGraph(graph);
    hover->clear();
    updateAxes();
    layOutSoon();
    redrawAll();
}

void DataPlot::updateAxes()
{
    const bool points = store.hasPoints();
    const bool shares = store.hasStacked();
    levelTicker->setTicks(store.levelTexts());
    const bool levels = !store.levelTexts().isEmpty();
    // Intensities take the left axis; level texts take it when there are no
    // intensities, otherwise the right one.
    plot->yAxis->setLabel(shares && !points   ? tr("Share")
                          : points || !levels ? tr("Intensity")
                                              : QString());
    if (levels && !points) {
        plot->yAxis->setTicker(levelTicker);
        plot->yAxis2->setVisible(false);
    } else {
        if (plot->yAxis->ticker() == levelTicker)
            plot->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        plot->yAxis2->setVisible(levels);
    }
}

void DataPlot::placeLegend(LegendFitter::Place place)
{
    legend->setPlace(place);
    layOutSoon();
    redrawAll();
}

void DataPlot::layOutSoon()
{
    layoutPending = true;
    if (store.size() <= fittedAtOnce)
        fitLayout();
}

void DataPlot::fitLayout()
{
    layoutPending = false;
    legend->fit();

    // Level texts are at least a line apart; between two levels are a few
    // hundredths of the value axis, so the axis needs room.
    int axisHeight = 0;
    const QList<double> levels = levelTicker->ticks().keys();
    const int line = QFontMetrics(plot->yAxis2->tickLabelFont()).height() + 2;
    for (int i = 1; i < levels.size(); ++i) {
        const double gap = levels.at(i) - levels.at(i - 1);
        axisHeight = std::max(axisHeight,
                              int(std::ceil(line * (1 + 2 * valueMargin) / std::max(gap, 1e-3))));
    }
    plot->axisRect()->setMinimumSize(0, axisHeight);

    // The plot never gets smaller than its texts need, and a legend below
    // it never takes more than its share of the height.
    QSize minimum = plot->plotLayout()->minimumOuterSizeHint().expandedTo(QSize(300, 200));
    if (const int below = legend->heightBelow(); below > 0) {
        minimum.setHeight(std::max(minimum.height(), int(below / legendHeightShare)));
        // Its columns follow the plot's width, so they must not hold it:
        // the plot would widen for every column it made room for.
        minimum.setWidth(300);
    }
    plot->setMinimumSize(minimum);
}

bool DataPlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == plot && event->type() == QEvent::Resize) {
        layOutSoon();
        redrawAll();
    }
    return QWidget::eventFilter(watched, event);
}

void DataPlot::pressed(QMouseEvent *event)
{
    pressPosition = event->pos();
}

void DataPlot::clicked(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton ||
        (event->pos() - pressPosition).manhattanLength() > clickDistance)
        return;
    if (!plot->axisRect()->rect().contains(event->pos()))
        return;
    if (plot->legend->visible() && plot->legend->outerRect().contains(event->pos()))
        return;
    emit seekRequested(plot->xAxis->pixelToCoord(event->pos().x()));
}

void DataPlot::hovered(QMouseEvent *event)
{
    // An elided legend name shows whole as the entry's tooltip.
    plot->setToolTip(legend->elidedNameAt(event->pos()));
    hover->hover(event->pos(), store, graphs);
}

void DataPlot::zoomBy(double factor)
{
    plot->xAxis->scaleRange(factor, plot->xAxis->range().center());
    redrawAll();
}
