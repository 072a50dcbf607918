#include "dataplot.h"

#include "elidedlegenditem.h"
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
#include <numeric>

namespace {

// Colours for series that are no emotion: dark or muted tones that stay
// apart from the bright emotion colours of the map.
const QList<QColor> &otherColors()
{
    static const QList<QColor> colors{
        QColor(0, 0, 0),     QColor(140, 86, 75),   QColor(31, 119, 180),  QColor(128, 128, 0),
        QColor(0, 128, 128), QColor(128, 0, 0),     QColor(247, 129, 191), QColor(0, 90, 0),
        QColor(0, 0, 128),   QColor(127, 127, 127), QColor(188, 143, 143), QColor(85, 60, 150)};
    return colors;
}

// Marker shapes in the order a colour shared by several series takes them.
const QList<QCPScatterStyle::ScatterShape> &shapes()
{
    static const QList<QCPScatterStyle::ScatterShape> list{
        QCPScatterStyle::ssDisc,    QCPScatterStyle::ssSquare, QCPScatterStyle::ssTriangle,
        QCPScatterStyle::ssDiamond, QCPScatterStyle::ssCross,  QCPScatterStyle::ssPlus,
        QCPScatterStyle::ssCircle,  QCPScatterStyle::ssStar,   QCPScatterStyle::ssTriangleInverted};
    return list;
}

double colorDistance(const QColor &a, const QColor &b)
{
    const int r = a.red() - b.red();
    const int g = a.green() - b.green();
    const int bl = a.blue() - b.blue();
    return std::sqrt(double(r * r + g * g + bl * bl));
}

// The value axis spans 0 to 1 with room for the markers on either end.
constexpr double valueMargin = 0.04;
// A press and release closer than this many pixels is a click, not a drag.
constexpr int clickDistance = 3;
// Hovering reads off the nearest point within this many pixels.
constexpr double hoverDistance = 20;
// The legend takes at most this share of the plot's width, and below the
// plot at most this share of its height.
constexpr int legendWidthShare = 3;
constexpr double legendHeightShare = 0.4;
// Legend names are elided to no less than this many pixels, and to make
// more columns below the plot, to no less than the second.
constexpr int narrowestLegendText = 20;
constexpr int narrowestColumnText = 60;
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

    plot->legend->setVisible(true);
    plot->legend->setBrush(QColor(255, 255, 255, 230));
    // Entries are added by hand, as entries that elide long names.
    plot->setAutoAddPlottableToLegend(false);
    // The legend's share and the level texts' room follow the plot's size.
    plot->installEventFilter(this);

    timeLine = new QCPItemStraightLine(plot);
    timeLine->setLayer(frontLayer);
    timeLine->setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    timeLine->point1->setCoords(0, 0);
    timeLine->point2->setCoords(0, 1);
    timeLine->setVisible(false);
    timeLine->setSelectable(false);

    hoverMark = new QCPItemTracer(plot);
    hoverMark->setLayer(QStringLiteral("overlay"));
    hoverMark->setStyle(QCPItemTracer::tsCircle);
    hoverMark->setSize(12);
    hoverMark->setPen(QPen(Qt::black, 1.5));
    hoverMark->setVisible(false);
    hoverMark->setSelectable(false);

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
            [this](int index) { placeLegend(LegendPlace(index)); });
    buttons->addWidget(legendPlace);
    buttons->addStretch(1);

    readout = new QLabel;
    readout->setObjectName(QStringLiteral("readout"));
    readout->setTextInteractionFlags(Qt::TextSelectableByMouse);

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

    placeLegend(LegendPlace::Right);
    updateAxes();
}

void DataPlot::setTitle(const QString &title)
{
    titleElement->setText(title);
    setWindowTitle(title);
    redrawAll();
}

void DataPlot::addPointSeries(const PlotSeries &series)
{
    addSeries(series, false, PlotLevel{0, QString()});
}

void DataPlot::extendPointSeries(const PlotSeries &series)
{
    const auto found =
        std::find_if(shownSeries.begin(), shownSeries.end(), [&series](const Shown &shown) {
            return shown.series.name == series.name && !shown.isLevel && !shown.stacked;
        });
    if (found == shownSeries.end()) {
        // One the user took away stays away.
        if (!removedNames.contains(series.name))
            addPointSeries(series);
        return;
    }
    const qsizetype held = std::min(found->series.times.size(), found->series.values.size());
    const qsizetype n = std::min(series.times.size(), series.values.size());
    if (n <= held)
        return;
    const bool all = showsAllTimes();
    const QVector<double> values = series.values.mid(held, n - held);
    const bool settle = appendPoints(*found, series.times.mid(held, n - held), values, values);
    if (all)
        fitTimes();
    if (settle || all)
        redrawAll();
    else
        frontLayer->replot();
}

void DataPlot::appendSeries(const QList<PlotSeries> &points, const QList<PlotLevel> &levels)
{
    const bool all = showsAllTimes();
    bool settle = false;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const PlotSeries &one = points.at(i);
        const auto found =
            std::find_if(shownSeries.begin(), shownSeries.end(), [&one](const Shown &shown) {
                return shown.series.name == one.name && !shown.stacked;
            });
        if (found != shownSeries.end()) {
            settle = appendPoints(*found, one.times, one.values, one.values) || settle;
            continue;
        }
        // One the user took away stays away.
        if (removedNames.contains(one.name))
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
    const bool all = showsAllTimes();
    // The frames' times, as every series of points has them.
    const QVector<double> times = points.first().times;
    QVector<double> stack(times.size(), 0.0);
    QCPGraph *below = nullptr;
    QList<bool> used(points.size(), false);
    for (Shown &shown : shownSeries) {
        if (!shown.stacked)
            continue;
        below = shown.graph;
        QVector<double> own(times.size(), 0.0);
        for (qsizetype i = 0; i < points.size(); ++i) {
            if (points.at(i).name == shown.series.name) {
                own = points.at(i).values;
                own.resize(times.size());
                used[i] = true;
            }
        }
        QVector<double> drawn(times.size());
        for (qsizetype f = 0; f < times.size(); ++f) {
            stack[f] += own.at(f);
            drawn[f] = stack.at(f);
        }
        appendPoints(shown, times, drawn, own);
    }
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (used.at(i))
            continue;
        // A new area on top of the others, filled down to them.
        PlotSeries drawn = points.at(i);
        drawn.values.resize(times.size());
        drawn.times = times;
        const QVector<double> own = drawn.values;
        for (qsizetype f = 0; f < times.size(); ++f) {
            stack[f] += own.at(f);
            drawn.values[f] = stack.at(f);
        }
        addSeries(drawn, false, PlotLevel{0, QString()});
        Shown &shown = shownSeries.back();
        shown.series.values = own;
        shown.stacked = true;
        shown.ownValues = own;
        styleAsArea(shown, below);
        below = shown.graph;
    }
    updateAxes();
    if (all)
        fitTimes();
    redrawAll();
}

void DataPlot::replaceStacked(const QList<PlotSeries> &series)
{
    for (auto shown = shownSeries.begin(); shown != shownSeries.end();) {
        if (!shown->stacked) {
            ++shown;
            continue;
        }
        plot->removeGraph(shown->graph);
        shown = shownSeries.erase(shown);
    }
    hoverMark->setVisible(false);
    readout->clear();
    addStackedSeries(series);
}

bool DataPlot::appendPoints(Shown &shown, const QVector<double> &times,
                            const QVector<double> &drawn, const QVector<double> &own)
{
    const qsizetype n = std::min({times.size(), drawn.size(), own.size()});
    // The graph lets go of its share of the points, so that they grow in
    // place instead of being copied whole for every few new ones.
    shown.graph->setSeries({});
    bool inOrder = true;
    for (qsizetype i = 0; i < n; ++i) {
        shown.series.times.append(times.at(i));
        shown.series.values.append(own.at(i));
        if (!std::isfinite(times.at(i)))
            continue;
        inOrder = inOrder && (shown.sorted.isEmpty() || shown.sorted.last().key <= times.at(i));
        shown.sorted.append(QCPGraphData(times.at(i), drawn.at(i)));
        if (shown.stacked)
            shown.ownValues.append(own.at(i));
    }
    if (!inOrder) {
        // A point before those shown: the series is revealed again from its
        // start, its own values sorted along with the points.
        QVector<qsizetype> order(shown.sorted.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&shown](qsizetype a, qsizetype b) {
            return shown.sorted.at(a).key < shown.sorted.at(b).key;
        });
        QVector<QCPGraphData> sorted;
        QVector<double> ownValues;
        for (const qsizetype i : std::as_const(order)) {
            sorted.append(shown.sorted.at(i));
            if (i < shown.ownValues.size())
                ownValues.append(shown.ownValues.at(i));
        }
        shown.sorted = sorted;
        if (shown.stacked)
            shown.ownValues = ownValues;
        shown.graph->data()->clear();
        shown.revealed = 0;
    }
    shown.graph->setSeries(shown.sorted);
    return reveal(shown) || !inOrder;
}

bool DataPlot::showsAllTimes() const
{
    const QCPRange range = plot->xAxis->range();
    return std::all_of(shownSeries.begin(), shownSeries.end(), [&range](const Shown &shown) {
        return shown.sorted.isEmpty() ||
               (range.lower <= shown.sorted.first().key && range.upper >= shown.sorted.last().key);
    });
}

void DataPlot::addLineSeries(const PlotSeries &series, const PlotLevel &level)
{
    addSeries(series, true, level);
}

void DataPlot::addStackedSeries(const QList<PlotSeries> &series)
{
    QVector<double> stack;
    QCPGraph *below = nullptr;
    for (const PlotSeries &one : series) {
        const qsizetype n = std::min(one.times.size(), one.values.size());
        stack.resize(std::max(stack.size(), n), 0.0);
        PlotSeries drawn = one;
        drawn.values.resize(n);
        for (qsizetype i = 0; i < n; ++i) {
            stack[i] += one.values.at(i);
            drawn.values[i] = stack.at(i);
        }
        addSeries(drawn, false, PlotLevel{0, QString()});

        Shown &shown = shownSeries.back();
        shown.series = one;
        shown.stacked = true;
        // The own values in the order the points were sorted into.
        QVector<QCPGraphData> own;
        for (qsizetype i = 0; i < n; ++i) {
            if (std::isfinite(one.times.at(i)))
                own.append(QCPGraphData(one.times.at(i), one.values.at(i)));
        }
        std::stable_sort(own.begin(), own.end(), [](const QCPGraphData &a, const QCPGraphData &b) {
            return a.key < b.key;
        });
        for (const QCPGraphData &point : std::as_const(own))
            shown.ownValues.append(point.value);

        styleAsArea(shown, below);
        below = shown.graph;
    }
    updateAxes();
    redrawAll();
}

void DataPlot::styleAsArea(Shown &shown, QCPGraph *below)
{
    const QColor color = shown.series.color;
    shown.marker = QCPScatterStyle(QCPScatterStyle::ssNone);
    shown.graph->setScatterStyle(shown.marker);
    shown.graph->setPen(QPen(color.darker(130), 1));
    shown.graph->setBrush(color);
    // The lowest area fills down to 0, each other one down to the area below
    // it.
    shown.graph->setChannelFillGraph(below);
}

void DataPlot::setWaiting(bool waiting)
{
    readout->setText(waiting ? tr("Working out the series...") : QString());
}

int DataPlot::levelsInUse() const
{
    return levelCount;
}

QList<PlotSeries> DataPlot::allSeries() const
{
    QList<PlotSeries> result;
    for (const Shown &shown : shownSeries)
        result.append(shown.series);
    return result;
}

bool DataPlot::saveTo(const QString &fileName)
{
    // The pointer's mark belongs to the screen, not to the picture.
    const bool marked = hoverMark->visible();
    hoverMark->setVisible(false);
    const bool saved = writePicture(fileName);
    hoverMark->setVisible(marked);
    return saved;
}

void DataPlot::showInd(qreal time)
{
    if (std::isnan(time))
        return;
    shownTime = time;
    bool settle = false;
    for (Shown &shown : shownSeries) {
        // The front layer draws lines, not the areas between them.
        settle = reveal(shown) || settle || shown.stacked;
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
    for (Shown &shown : shownSeries)
        reveal(shown);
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
    bool found = false;
    QCPRange range;
    for (const Shown &shown : shownSeries) {
        if (shown.sorted.isEmpty())
            continue;
        const double first = shown.sorted.first().key;
        const double last = shown.sorted.last().key;
        range = found ? QCPRange(std::min(range.lower, first), std::max(range.upper, last))
                      : QCPRange(first, last);
        found = true;
    }
    if (!found)
        range = QCPRange(0, 1);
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

void DataPlot::addSeries(const PlotSeries &series, bool isLevel, const PlotLevel &level)
{
    Shown shown;
    shown.series = series;
    shown.series.color = chooseColor(series.color);
    shown.isLevel = isLevel;
    shown.level = level;
    const qsizetype n = std::min(series.times.size(), series.values.size());
    shown.sorted.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        // A time that is not a finite number has no place on the axis.
        if (std::isfinite(series.times.at(i)))
            shown.sorted.append(QCPGraphData(series.times.at(i), series.values.at(i)));
    }
    // Times not in order are points at their own times all the same.
    std::stable_sort(shown.sorted.begin(), shown.sorted.end(),
                     [](const QCPGraphData &a, const QCPGraphData &b) { return a.key < b.key; });

    const QColor color = shown.series.color;
    shown.graph = new RevealGraph(plot->xAxis, plot->yAxis);
    shown.graph->setName(series.name);
    shown.graph->setSeries(shown.sorted);
    plot->legend->addItem(new ElidedLegendItem(plot->legend, shown.graph));
    if (isLevel) {
        shown.graph->setLineStyle(QCPGraph::lsStepLeft);
        shown.graph->setPen(QPen(color, 2.5, series.lineStyle));
        shown.marker = QCPScatterStyle(QCPScatterStyle::ssDisc, color, color, 4);
        ++levelCount;
    } else {
        const auto shape = shapes().at(sharingColor(color) % shapes().size());
        shown.graph->setLineStyle(QCPGraph::lsLine);
        shown.graph->setPen(QPen(color, 1.5, series.lineStyle));
        shown.marker = QCPScatterStyle(shape, color, color, 6);
    }
    shown.graph->setScatterStyle(rasterMarker(shown.marker));
    shownSeries.push_back(std::move(shown));
    reveal(shownSeries.back());
    updateAxes();
    fitLayout();
    if (shownSeries.size() == 1)
        fit();
    redrawAll();
}

QColor DataPlot::chooseColor(const QColor &preferred) const
{
    // An emotion keeps the map's colour, even when another agent's series of
    // the same emotion has it already (their markers then differ).
    if (preferred.isValid())
        return preferred;
    QList<QColor> used;
    for (const Shown &shown : shownSeries)
        used.append(shown.series.color);
    const QList<QColor> &palette = otherColors();
    for (const QColor &candidate : palette) {
        const bool apart = std::all_of(used.begin(), used.end(), [&](const QColor &c) {
            return colorDistance(c, candidate) >= 60;
        });
        if (apart)
            return candidate;
    }
    for (const QColor &candidate : palette) {
        if (!used.contains(candidate))
            return candidate;
    }
    // More series than colours: turn round the hue circle.
    return QColor::fromHsv(int(used.size() * 47) % 360, 200, 160);
}

int DataPlot::sharingColor(const QColor &color) const
{
    return int(std::count_if(shownSeries.begin(), shownSeries.end(), [&](const Shown &shown) {
        return !shown.isLevel && shown.series.color == color;
    }));
}

bool DataPlot::reveal(Shown &shown)
{
    const auto end =
        std::upper_bound(shown.sorted.constBegin(), shown.sorted.constEnd(), shownTime,
                         [](qreal time, const QCPGraphData &point) { return time < point.key; });
    const qsizetype wanted = end - shown.sorted.constBegin();
    // Read before the points change: going back below it needs a redraw.
    const int settled = shown.graph->settledCount();
    if (wanted > shown.revealed) {
        // Only the newly revealed points are added: playback costs a few
        // points per step, not a rebuild of the series.
        shown.graph->data()->add(
            QVector<QCPGraphData>(shown.sorted.constBegin() + shown.revealed, end), true);
    } else if (wanted < shown.revealed) {
        shown.graph->data()->removeAfter(shownTime);
    }
    shown.revealed = wanted;
    return wanted < settled || wanted - settled > maxFrontPoints;
}

void DataPlot::useVectorMarkers(bool vector)
{
    for (Shown &shown : shownSeries) {
        if (!shown.marker.isNone())
            shown.graph->setScatterStyle(vector ? shown.marker : rasterMarker(shown.marker));
    }
}

void DataPlot::redrawAll()
{
    for (Shown &shown : shownSeries)
        shown.graph->setSettledCount(shown.graph->data()->size());
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void DataPlot::removeSeries(QCPGraph *graph)
{
    const auto found = std::find_if(shownSeries.begin(), shownSeries.end(),
                                    [graph](const Shown &shown) { return shown.graph == graph; });
    // An area of a stack stays: the ones above it are drawn on it.
    if (found == shownSeries.end() || found->stacked)
        return;
    removedNames.insert(found->series.name);
    shownSeries.erase(found);
    plot->removeGraph(graph);
    hoverMark->setVisible(false);
    readout->clear();
    updateAxes();
    fitLayout();
    redrawAll();
}

void DataPlot::updateAxes()
{
    bool points = false;
    bool shares = false;
    QMap<double, QString> ticks;
    for (const Shown &shown : shownSeries) {
        shares = shares || shown.stacked;
        if (!shown.isLevel) {
            points = points || !shown.stacked;
            continue;
        }
        // Levels past the last one share the top; their texts are joined.
        QString &text = ticks[shown.level.value];
        if (!text.split(QStringLiteral(" / ")).contains(shown.level.label))
            text = text.isEmpty() ? shown.level.label : text + " / " + shown.level.label;
    }
    levelTicker->setTicks(ticks);
    const bool levels = !ticks.isEmpty();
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

void DataPlot::placeLegend(LegendPlace place)
{
    legendPlaceNow = place;
    QCPLegend *legend = plot->legend;
    if (legend->layout())
        legend->layout()->take(legend);
    if (legendHolder) {
        plot->plotLayout()->remove(legendHolder);
        legendHolder = nullptr;
    }
    plot->plotLayout()->simplify();
    legend->setVisible(place != LegendPlace::Hidden);
    if (place == LegendPlace::Inside || place == LegendPlace::Hidden) {
        plot->axisRect()->insetLayout()->addElement(legend, Qt::AlignTop | Qt::AlignRight);
    } else {
        // Outside the axis rectangle the legend takes the room its longest
        // name needs, so no name is ever cut; an empty element beside it
        // takes the rest of its row or column.
        legendHolder = new QCPLayoutGrid;
        legendHolder->setMargins(QMargins(4, 4, 8, 4));
        legendHolder->addElement(0, 0, legend);
        const bool right = place == LegendPlace::Right;
        legendHolder->addElement(right ? 1 : 0, right ? 0 : 1, new QCPLayoutElement(plot));
        if (right) {
            legendHolder->setRowStretchFactor(0, 0.001);
            plot->plotLayout()->addElement(1, 1, legendHolder);
            plot->plotLayout()->setColumnStretchFactor(1, 0.001);
        } else {
            legendHolder->setColumnStretchFactor(0, 0.001);
            plot->plotLayout()->addElement(2, 0, legendHolder);
            plot->plotLayout()->setRowStretchFactor(2, 0.001);
        }
    }
    fitLayout();
    redrawAll();
}

void DataPlot::fitLayout()
{
    QCPLegend *legend = plot->legend;
    const bool below = legendPlaceNow == LegendPlace::Below;
    const QMargins holder = legendHolder ? legendHolder->margins() : QMargins();
    const QMargins outer = legend->margins();
    QList<ElidedLegendItem *> items;
    for (int i = 0; i < legend->itemCount(); ++i) {
        if (auto *item = qobject_cast<ElidedLegendItem *>(legend->item(i)))
            items.append(item);
    }
    const QMargins itemMargins = items.isEmpty() ? QMargins() : items.first()->margins();
    // Everything of an entry but its text, and of the legend but its entries.
    const int entryFrame = legend->iconSize().width() + legend->iconTextPadding() +
                           itemMargins.left() + itemMargins.right();
    const int legendFrame = outer.left() + outer.right() + holder.left() + holder.right();
    const int available = std::max(plot->width() - legendFrame, 1);
    // A legend beside or inside the plot takes at most a third of its width;
    // below it, each column does.
    int textWidth =
        std::max(plot->width() / legendWidthShare - legendFrame - entryFrame, narrowestLegendText);
    const QFontMetrics metrics(legend->font());
    const int rowHeight = std::max(metrics.height(), legend->iconSize().height()) +
                          itemMargins.top() + itemMargins.bottom() + legend->rowSpacing();
    int columns = 1;
    auto columnsAt = [&](int width) {
        int widest = 0;
        for (ElidedLegendItem *item : std::as_const(items)) {
            widest = std::max(
                widest, std::min(metrics.horizontalAdvance(item->plottable()->name()), width));
        }
        return std::max(1, (available + legend->columnSpacing()) /
                               (widest + entryFrame + legend->columnSpacing()));
    };
    const int maxRows = std::max(1, int((plot->height() * legendHeightShare - outer.top() -
                                         outer.bottom() - holder.top() - holder.bottom()) /
                                        rowHeight));
    if (below && !items.isEmpty()) {
        columns = columnsAt(textWidth);
        // Too many rows for the share: narrower columns, more of them.
        const int wanted = int((items.size() + maxRows - 1) / maxRows);
        if (columns < wanted) {
            textWidth = std::max(available / wanted - entryFrame - legend->columnSpacing(),
                                 std::min(narrowestColumnText, textWidth));
            columns = columnsAt(textWidth);
        }
    }
    for (ElidedLegendItem *item : std::as_const(items))
        item->setMaximumTextWidth(textWidth);
    // The wrap takes effect when the entries are laid out anew by the order.
    legend->setWrap(below ? columns : 0);
    legend->setFillOrder(below ? QCPLayoutGrid::foColumnsFirst : QCPLayoutGrid::foRowsFirst, true);

    // Level texts are at least a line apart; between two levels are a few
    // hundredths of the value axis, so the axis needs room.
    int axisHeight = 0;
    const QList<double> levels = levelTicker->ticks().keys();
    for (int i = 1; i < levels.size(); ++i) {
        const double gap = levels.at(i) - levels.at(i - 1);
        const int line = QFontMetrics(plot->yAxis2->tickLabelFont()).height() + 2;
        axisHeight = std::max(axisHeight,
                              int(std::ceil(line * (1 + 2 * valueMargin) / std::max(gap, 1e-3))));
    }
    plot->axisRect()->setMinimumSize(0, axisHeight);

    // The plot never gets smaller than its texts need, and a legend below
    // it never takes more than its share of the height.
    QSize minimum = plot->plotLayout()->minimumOuterSizeHint().expandedTo(QSize(300, 200));
    if (below && legend->visible()) {
        const int rows = int((items.size() + columns - 1) / columns);
        const int legendHeight =
            rows * rowHeight + outer.top() + outer.bottom() + holder.top() + holder.bottom();
        minimum.setHeight(std::max(minimum.height(), int(legendHeight / legendHeightShare)));
        // Its columns follow the plot's width, so they must not hold it:
        // the plot would widen for every column it made room for.
        minimum.setWidth(300);
    }
    plot->setMinimumSize(minimum);
}

bool DataPlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == plot && event->type() == QEvent::Resize) {
        fitLayout();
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
    QString tip;
    if (plot->legend->visible()) {
        for (int i = 0; i < plot->legend->itemCount(); ++i) {
            auto *item = qobject_cast<ElidedLegendItem *>(plot->legend->item(i));
            if (item && item->isElided() && item->outerRect().contains(event->pos()))
                tip = item->plottable()->name();
        }
    }
    plot->setToolTip(tip);
    const QPointF pointer = event->pos();
    const Shown *nearest = nullptr;
    QCPGraphData nearestPoint;
    double nearestValue = 0;
    double best = hoverDistance;
    const double from = plot->xAxis->pixelToCoord(pointer.x() - hoverDistance);
    const double to = plot->xAxis->pixelToCoord(pointer.x() + hoverDistance);
    for (const Shown &shown : shownSeries) {
        const QCPGraphDataContainer &data = *shown.graph->data();
        for (auto it = data.findBegin(std::min(from, to), false),
                  end = data.findEnd(std::max(from, to), false);
             it != end; ++it) {
            if (std::isnan(it->value))
                continue;
            const QPointF at(plot->xAxis->coordToPixel(it->key),
                             plot->yAxis->coordToPixel(it->value));
            const double distance = std::hypot(at.x() - pointer.x(), at.y() - pointer.y());
            if (distance < best) {
                best = distance;
                nearest = &shown;
                nearestPoint = *it;
                // A stacked area reads its own share, not the top of the stack.
                const qsizetype index = it - data.constBegin();
                nearestValue = shown.stacked && index < shown.ownValues.size()
                                   ? shown.ownValues.at(index)
                                   : it->value;
            }
        }
    }
    hoverMark->setVisible(nearest);
    if (nearest) {
        hoverMark->position->setCoords(nearestPoint.key, nearestPoint.value);
        QString text = nearest->series.name + QStringLiteral(": ") +
                       tr("time %1 s, value %2")
                           .arg(QString::number(nearestPoint.key, 'g', 6),
                                QString::number(nearestValue, 'g', 6));
        if (nearest->isLevel)
            text += QStringLiteral(" (") + nearest->level.label + ')';
        readout->setText(text);
    } else {
        readout->clear();
    }
    hoverMark->layer()->replot();
}

void DataPlot::zoomBy(double factor)
{
    plot->xAxis->scaleRange(factor, plot->xAxis->range().center());
    redrawAll();
}
