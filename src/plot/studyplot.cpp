/*
 * Turns a study's bands, its run summaries and the chosen emotions into graphs on one plot. The
 * setters for the study and the choices store what they get and call rebuild(), which throws away
 * the graphs and items and adds them again: run lines, then bands, then the difference below, then
 * the time lines. showTime() takes a shorter path and moves just the time lines. runGraphs and
 * runOfGraph are filled side by side, so that released() can turn the line nearest a click back
 * into a run's index.
 */
#include "studyplot.h"

#include <QPicture>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// How near a click must come to a run's line, in pixels.
constexpr double clickReach = 6;

// The index is the emotion's position among those shown, not its index in the study, and must not
// be negative. The styles repeat from the sixth emotion: index 5 is solid again.
Qt::PenStyle emotionStyle(int index)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    return styles[index % 5];
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// A text of 30 characters becomes its first 23 and the ellipsis, 24 in all.
QString elided(const QString &text)
{
    constexpr int longest = 24;
    return text.size() <= longest ? text : text.left(longest - 1) + QChar(0x2026);
}

} // namespace

StudyPlot::StudyPlot(QWidget *parent)
    : QWidget(parent), plot(new QCustomPlot(this)), time(notANumber)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot);
    // Graphs enter the legend just where addBand() asks for it, which keeps run lines and the
    // edges of the bands out.
    plot->setAutoAddPlottableToLegend(false);
    // Selecting beyond the axis rectangle lets selectTest() in released() find a line for a click
    // just outside the axes.
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottablesBeyondAxisRect);
    plot->axisRect()->setRangeDrag(Qt::Horizontal);
    plot->axisRect()->setRangeZoom(Qt::Horizontal);
    plot->setNoAntialiasingOnDrag(true);
    // The new row pushes the main axes down to row 1, which is why rebuild() puts the difference
    // in row 2.
    plot->plotLayout()->insertRow(0);
    titleElement = new QCPTextElement(plot, QString(), QFont(font().family(), 12, QFont::Bold));
    plot->plotLayout()->addElement(0, 0, titleElement);
    plot->xAxis->setLabel(tr("Time (s)"));
    plot->legend->setVisible(true);
    plot->legend->setBrush(QColor(255, 255, 255, 220));
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    connect(plot, &QCustomPlot::mousePress, this,
            [this](QMouseEvent *event) { pressedAt = event->position(); });
    connect(plot, &QCustomPlot::mouseRelease, this, &StudyPlot::released);
    rebuild();
}

void StudyPlot::setTitle(const QString &title)
{
    titleElement->setText(title);
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void StudyPlot::setStudy(const StudyBands &bands, const QList<RunSummary> &runs,
                         const QList<int> &conditions)
{
    study = bands;
    summaries = runs;
    conditionOf = conditions;
    rebuild();
}

void StudyPlot::setEmotions(const QList<int> &chosen)
{
    emotions = chosen;
    rebuild();
}

void StudyPlot::setRunsShown(bool shown)
{
    runsShown = shown;
    rebuild();
}

void StudyPlot::setDifference(int a, int b)
{
    differenceA = a;
    differenceB = b;
    rebuild();
}

// Colours repeat after ten conditions: condition 12 gets the colour at index 2. The absolute value
// keeps a negative condition inside the table.
QColor StudyPlot::conditionColor(int condition)
{
    // Tableau's ten colours, told apart by most eyes.
    static const QColor colors[] = {
        QColor(31, 119, 180),  QColor(255, 127, 14), QColor(44, 160, 44),   QColor(214, 39, 40),
        QColor(148, 103, 189), QColor(140, 86, 75),  QColor(227, 119, 194), QColor(127, 127, 127),
        QColor(188, 189, 34),  QColor(23, 190, 207)};
    return colors[std::abs(condition) % 10];
}

// The plot is laid out no smaller than its minimum and then scaled to the size asked for. With a
// minimum width of 400, a width of 200 is recorded at 400 and drawn at scale 0.5. Width and height
// scale separately, so a size below the minimum can change the proportions.
void StudyPlot::draw(QPainter &painter, const QSize &size)
{
    const QSize minimum = plot->plotLayout()->minimumOuterSizeHint();
    const int width = std::max(size.width(), minimum.width());
    const int height = std::max(size.height(), minimum.height());
    // Recorded as a picture, so that vector targets stay vectors.
    QPicture picture;
    {
        // The recorder has to be destroyed, which ends the recording, before the picture is played
        // back; hence the inner block.
        QCPPainter recorder(&picture);
        plot->toPainter(&recorder, width, height);
    }
    painter.save();
    painter.scale(double(size.width()) / width, double(size.height()) / height);
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

// Looks at the first chosen emotion alone, though a run has a line for each emotion shown. The
// height comes from the summary's value at the place found for the time, while the horizontal
// position is the time itself.
QPoint StudyPlot::runPoint(int run, double at) const
{
    const qsizetype graph = runOfGraph.indexOf(run);
    if (graph < 0 || emotions.isEmpty() || run >= summaries.size())
        return QPoint();
    const RunSummary &summary = summaries.at(run);
    const double value = summary.value(
        study.getMeasure(), study.getEmotions().value(emotions.first()), summary.placeAt(at));
    if (std::isnan(value))
        return QPoint();
    const QPoint inPlot(int(std::lround(plot->xAxis->coordToPixel(at))),
                        int(std::lround(plot->yAxis->coordToPixel(value))));
    // The axes give pixels of the inner plot; callers expect them in this widget.
    return plot->mapTo(this, inPlot);
}

// Runs on each change of the clock, so it leaves the graphs alone. Queued replots that come close
// together are merged into one.
void StudyPlot::showTime(double at)
{
    time = at;
    placeTimeLines();
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void StudyPlot::rebuild()
{
    // Graphs and items go first, because some of them use the axes of the difference's rectangle,
    // which is deleted further down. clearGraphs() deletes the graphs, so the plain pointers in
    // runGraphs must be dropped before anything can use them.
    plot->clearItems();
    timeLines.clear();
    plot->clearGraphs();
    plot->legend->clearItems();
    runGraphs.clear();
    runOfGraph.clear();
    bands = 0;
    if (differenceRect) {
        plot->plotLayout()->remove(differenceRect);
        // Removes the row left empty, which would otherwise stay in the layout.
        plot->plotLayout()->simplify();
        differenceRect = nullptr;
    }

    // Keeps the order of choice but drops repeats and indexes out of range: with five emotions,
    // the choice 3, 9, 3 leaves just 3. The position in this list picks the line style.
    QList<int> shown;
    for (const int emotion : std::as_const(emotions)) {
        if (emotion >= 0 && emotion < study.getEmotions().size() && !shown.contains(emotion))
            shown << emotion;
    }
    // The runs under the bands.
    if (runsShown) {
        for (const int emotion : std::as_const(shown))
            addRunLines(emotion);
    }
    for (qsizetype s = 0; s < shown.size(); ++s) {
        for (int c = 0; c < study.getConditions().size(); ++c)
            addBand(c, shown.at(s), int(s));
    }
    const bool shares = study.getMeasure() == RunSummary::Measure::Shares;
    plot->yAxis->setLabel(shares ? tr("Share of agents") : tr("Mean intensity"));
    const QVector<double> &grid = study.getGrid();
    // A grid of a single time would give a range of no width, which the axis refuses; the tiny
    // addition keeps it valid.
    if (!grid.isEmpty())
        plot->xAxis->setRange(grid.first(), std::max(grid.last(), grid.first() + 1e-9));
    // The values lie within 0 and 1; an interval of few runs may reach far
    // beyond and is cut at the plot's edge.
    plot->yAxis->setRange(shares ? -0.02 : 0, 1.02);

    const int conditions = int(study.getConditions().size());
    // Out-of-range conditions, two equal ones or no emotion to show leave differenceRect null,
    // which is also what showsDifference() reports.
    if (differenceA >= 0 && differenceB >= 0 && differenceA < conditions &&
        differenceB < conditions && differenceA != differenceB && !shown.isEmpty()) {
        differenceRect = new QCPAxisRect(plot);
        plot->plotLayout()->addElement(2, 0, differenceRect);
        plot->plotLayout()->setRowStretchFactor(2, 0.45);
        // Sharing left and right margins keeps equal times exactly below each other, however wide
        // the labels of the two value axes are.
        auto *group = new QCPMarginGroup(plot);
        plot->axisRect()->setMarginGroup(QCP::msLeft | QCP::msRight, group);
        differenceRect->setMarginGroup(QCP::msLeft | QCP::msRight, group);
        QCPAxis *x = differenceRect->axis(QCPAxis::atBottom);
        x->setRange(plot->xAxis->range());
        x->setLabel(tr("Time (s)"));
        // The lower time axis follows the upper one when it is dragged or zoomed. The connection
        // ends by itself when rebuild() deletes the lower axis.
        connect(plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), x,
                qOverload<const QCPRange &>(&QCPAxis::setRange));
        differenceRect->axis(QCPAxis::atLeft)
            ->setLabel(elided(study.getConditions().at(differenceA)) + QStringLiteral(" \u2212 ") +
                       elided(study.getConditions().at(differenceB)));
        // A straight line has no ends, so two points at height 0 draw it across the whole
        // rectangle. New items refer to the main axes, so both the clipping and the points' axes
        // are set to the lower ones.
        auto *zero = new QCPItemStraightLine(plot);
        zero->setClipAxisRect(differenceRect);
        for (QCPItemPosition *end : {zero->point1, zero->point2})
            end->setAxes(x, differenceRect->axis(QCPAxis::atLeft));
        zero->point1->setCoords(0, 0);
        zero->point2->setCoords(1, 0);
        zero->setPen(QPen(Qt::gray, 1, Qt::DotLine));
        for (qsizetype s = 0; s < shown.size(); ++s)
            addDifference(shown.at(s), int(s));
        // Must follow addDifference(), since it fits the axis to the graphs present, interval
        // edges included. The range is then widened to hold at least -0.05 to 0.05, which keeps
        // the zero line in view, and both ends grow by 5 %: 0.10 to 0.30 becomes -0.05 to 0.30,
        // then -0.0525 to 0.315.
        differenceRect->axis(QCPAxis::atLeft)->rescale();
        QCPRange range = differenceRect->axis(QCPAxis::atLeft)->range();
        range.lower = std::min(range.lower, -0.05);
        range.upper = std::max(range.upper, 0.05);
        differenceRect->axis(QCPAxis::atLeft)->setRange(range.lower * 1.05, range.upper * 1.05);
    }

    // Comes after the difference is built, so that its rectangle gets a time line as well.
    for (QCPAxisRect *rect : plot->axisRects()) {
        auto *line = new QCPItemStraightLine(plot);
        line->setClipAxisRect(rect);
        for (QCPItemPosition *end : {line->point1, line->point2})
            end->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
        line->setPen(QPen(QColor(200, 0, 0), 1));
        timeLines << line;
    }
    placeTimeLines();
    plot->replot(QCustomPlot::rpQueuedReplot);
}

// A condition without rows for the emotion adds nothing and is not counted in bands. The rows must
// be in order of time, because the graphs are told that their data are sorted.
void StudyPlot::addBand(int condition, int emotion, int styleIndex)
{
    const QList<StudyBands::Row> rows = study.band(condition, emotion);
    if (rows.isEmpty())
        return;
    const QVector<double> &grid = study.getGrid();
    QVector<double> keys;
    QVector<double> means;
    QVector<double> lows;
    QVector<double> highs;
    qsizetype previous = -1;
    for (const StudyBands::Row &row : rows) {
        // The row's place in the sorted grid shows whether times were skipped. With a grid of 0,
        // 1, 2, 3 and rows at 0, 1 and 3, the places are 0, 1, 3; as 3 is more than 1 + 1, a point
        // that is not a number goes in at time 3 just before the real one, and the line and
        // shading stop there.
        const qsizetype at = std::lower_bound(grid.cbegin(), grid.cend(), row.time) - grid.cbegin();
        // A time of the grid without a row breaks the band.
        if (previous >= 0 && at > previous + 1) {
            keys << row.time;
            means << notANumber;
            lows << notANumber;
            highs << notANumber;
        }
        previous = at;
        keys << row.time;
        means << row.mean;
        lows << row.ciLow;
        highs << row.ciHigh;
    }
    const QColor color = conditionColor(condition);
    // The shading is the fill between two graphs without a pen. Both need the same keys, breaks
    // included, for the fill to match the mean line.
    QCPGraph *low = newGraph(plot->axisRect(), Qt::transparent, Qt::NoPen, 0);
    low->setData(keys, lows, true);
    QCPGraph *high = newGraph(plot->axisRect(), Qt::transparent, Qt::NoPen, 0);
    high->setData(keys, highs, true);
    high->setBrush(withAlpha(color, 60));
    high->setChannelFillGraph(low);
    QCPGraph *mean = newGraph(plot->axisRect(), color, emotionStyle(styleIndex), 2);
    mean->setData(keys, means, true);
    const QString conditionName = study.getConditions().at(condition);
    mean->setName(emotions.size() > 1
                      ? conditionName + QStringLiteral(": ") + study.getEmotions().at(emotion)
                      : conditionName);
    mean->addToLegend();
    ++bands;
}

// Runs with an empty summary, no condition or no value at all for this emotion are skipped, so a
// graph's position is not its run's index. If run 1 of three is skipped, runOfGraph gets 0 and 2.
// With several emotions a run is listed once for each line it has.
void StudyPlot::addRunLines(int emotion)
{
    const QString name = study.getEmotions().at(emotion);
    for (qsizetype r = 0; r < summaries.size(); ++r) {
        const RunSummary &summary = summaries.at(r);
        const int condition = conditionOf.value(r, -1);
        if (summary.isEmpty() || condition < 0)
            continue;
        QVector<double> values;
        values.reserve(summary.getTimes().size());
        bool any = false;
        for (int place = 0; place < summary.getTimes().size(); ++place) {
            values << summary.value(study.getMeasure(), name, place);
            any = any || !std::isnan(values.last());
        }
        if (!any)
            continue;
        QCPGraph *graph =
            newGraph(plot->axisRect(), withAlpha(conditionColor(condition), 55), Qt::SolidLine, 1);
        graph->setData(summary.getTimes(), values, true);
        runGraphs << graph;
        runOfGraph << int(r);
    }
}

// Needs differenceRect and two valid conditions, which rebuild() makes sure of before the call.
void StudyPlot::addDifference(int emotion, int styleIndex)
{
    const QList<StudyBands::Difference> points =
        study.difference(differenceA, differenceB, emotion);
    QVector<double> keys;
    QVector<double> values;
    QVector<double> lows;
    QVector<double> highs;
    for (const StudyBands::Difference &point : points) {
        keys << point.time;
        values << point.value;
        lows << point.ciLow;
        highs << point.ciHigh;
    }
    const QColor color(60, 60, 60);
    QCPGraph *low = newGraph(differenceRect, Qt::transparent, Qt::NoPen, 0);
    low->setData(keys, lows, true);
    QCPGraph *high = newGraph(differenceRect, Qt::transparent, Qt::NoPen, 0);
    high->setData(keys, highs, true);
    high->setBrush(withAlpha(color, 50));
    high->setChannelFillGraph(low);
    QCPGraph *line = newGraph(differenceRect, color, emotionStyle(styleIndex), 2);
    line->setData(keys, values, true);
}

QCPGraph *StudyPlot::newGraph(QCPAxisRect *rect, const QColor &color, Qt::PenStyle style,
                              double width)
{
    QCPGraph *graph = plot->addGraph(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    graph->setPen(style == Qt::NoPen ? QPen(Qt::NoPen) : QPen(color, width, style));
    // Keeps the plot from selecting graphs itself; released() does its own hit test, which ignores
    // this setting.
    graph->setSelectable(QCP::stNone);
    return graph;
}

void StudyPlot::placeTimeLines()
{
    for (const QPointer<QCPItemStraightLine> &line : std::as_const(timeLines)) {
        if (!line)
            continue;
        // Without a finite time the lines are hidden and parked at 0, so that their coordinates
        // stay valid numbers. Otherwise the same time at heights 0 and 1 makes the line vertical.
        line->setVisible(std::isfinite(time));
        line->point1->setCoords(std::isfinite(time) ? time : 0, 0);
        line->point2->setCoords(std::isfinite(time) ? time : 0, 1);
    }
}

void StudyPlot::released(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || runGraphs.isEmpty())
        return;
    const QPointF at = event->position();
    // Lines end at the edges of the axes: a click just outside still counts.
    const int reach = int(clickReach);
    // The distance is the sum of both directions: a press at (100, 50) released at (104, 53) has
    // moved 7, more than 6, and counts as a drag.
    if ((at - pressedAt).manhattanLength() > clickReach ||
        !plot->axisRect()->rect().adjusted(-reach, -reach, reach, reach).contains(at.toPoint()))
        return;
    // Starting at the reach makes it the limit too: a line exactly 6 pixels away is not hit.
    // selectTest() gives a negative distance for no hit. Of two lines equally near, the one added
    // first wins.
    double nearest = clickReach;
    int run = -1;
    for (qsizetype g = 0; g < runGraphs.size(); ++g) {
        const double distance = runGraphs.at(g)->selectTest(at, false);
        if (distance >= 0 && distance < nearest) {
            nearest = distance;
            run = runOfGraph.at(g);
        }
    }
    // The time sent is that of the click itself, not of the nearest data point.
    if (run >= 0)
        emit runClicked(run, plot->xAxis->pixelToCoord(at.x()));
}
