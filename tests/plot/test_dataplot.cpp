/*
 * Drives DataPlot windows through their public methods and through synthetic mouse, wheel and
 * dialog input, then checks what the QCustomPlot inside holds, draws or exports. A typical test
 * fills a window with series, sets the time with showInd or reveals everything with showAllInds,
 * and lays the plot out before it turns plot coordinates into pixels. Those steps depend on their
 * order: pixel positions and legend rectangles are valid after a replot, and graphs stay empty
 * until a time is shown. Functions ending in _data supply the rows that the test of the same name
 * fetches. Windows live in a unique_ptr or on the stack, and a cleanup after each test deletes
 * what is left.
 */
#include "test_dataplot.h"

#include "dialogprompts.h"

#include "elidedlegenditem.h"
#include "plottesthelpers.h"
#include "revealgraph.h"
#include "seriesoperations.h"
#include "testclasses.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// A break in a series is stored as NaN. NaN does not compare equal to itself, so checks on values
// go through std::isnan or through the text "-" that pointText writes for it.
const double kBreak = std::nan("");

// Times and values are parallel lists and must have the same length. An invalid colour, QColor(),
// leaves the choice of colour to the plot.
PlotSeries series(const QString &name, const QColor &color, const QList<double> &times,
                  const QList<double> &values)
{
    // Aggregate initialisation: the order here has to match the order of the members in
    // PlotSeries.
    return PlotSeries{name, color, times, values};
}

// A shown plot window that deletes itself at the end of the test.
std::unique_ptr<DataPlot> shownPlot(const QString &title = QStringLiteral("T"))
{
    // Returns null when the window is not exposed in time. The QVERIFY macro leaves its function
    // with a plain return and so cannot be used here, which is why callers check the pointer
    // themselves.
    auto plot = std::make_unique<DataPlot>(title);
    plot->resize(800, 500);
    plot->show();
    if (!QTest::qWaitForWindowExposed(plot.get()))
        return nullptr;
    return plot;
}

// Answers the save dialog with a path (cancels for an empty one), then
// records and closes any box that follows.
struct SaveAnswer
{
    // Stays empty when no file dialog came up.
    QString dialogCaption;
    // Empty when no message box followed, which is how the tests tell a quiet success from a
    // warning.
    QString boxTitle;
    QString boxText;
};

// The action blocks in the modal dialog's own event loop, so the answer has to come from inside
// that loop: a timer fires there every 10 ms and deals with whatever modal widget is active. One
// tick can answer the file dialog and a later one the message box. The pointer to member lets
// saveData be driven the same way as exportToImage.
SaveAnswer exportThroughDialog(DataPlot &plot, const QString &path,
                               const QString &filter = QString(),
                               void (DataPlot::*action)() = &DataPlot::exportToImage)
{
    SaveAnswer answer;
    QTimer answerer;
    answerer.setInterval(10);
    // The lambda captures locals by reference. That holds because the timer is a local too and
    // dies with them when the function returns.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            answer.dialogCaption = dialog->windowTitle();
            if (path.isEmpty()) {
                // An empty path stands for a user who cancels.
                dialog->reject();
            } else {
                // Accepted directly: the dialog's own checks would refuse
                // the unwritable names this test needs.
                dialog->findChild<QLineEdit *>("fileNameEdit")->setText(path);
                if (!filter.isEmpty())
                    dialog->selectNameFilter(filter);
                // QFileDialog makes done protected, but it is a slot of QDialog, so it can be
                // called by name through the meta-object.
                QMetaObject::invokeMethod(dialog, "done", Q_ARG(int, QDialog::Accepted));
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            answer.boxTitle = box->windowTitle();
            answer.boxText = box->text();
            // Closing the box ends its event loop, which lets the action return; left open, it
            // would block the test.
            box->close();
        }
    });
    // Must run before the action, which does not return until its dialogs are closed.
    answerer.start();
    (plot.*action)();
    return answer;
}

// Tells whether something dark, such as text, was drawn in an area. A pixel counts as dark when
// its grey value is below 128 of 255.
bool darkPixelIn(const QImage &image, const QRect &area)
{
    // Clipping keeps the pixel reads inside the image. An area wholly outside becomes empty, the
    // loops do not run and the answer is false.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

// Moves the pointer over the widget without a button pressed.
void hover(QWidget *widget, const QPoint &at)
{
    // Sent as an event instead of moving the real pointer, so the result does not depend on where
    // the pointer is. With no button held the plot cannot take it for a drag.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     {});
    // sendEvent delivers at once, so the readout, tooltip or mark can be checked right after hover
    // returns.
    QApplication::sendEvent(widget, &move);
}

// The ending matters: exportFormats measures the width of "12'" to find where the end of this
// legend entry is drawn.
const QString kLongName =
    QStringLiteral("an emotion with a very long name that a legend elides, n='agent 12'");

} // namespace

// QtTest runs this once before the first test, so the prompts are installed by the time the export
// tests wait for a message box.
void TestDataPlot::initTestCase()
{
    Prompts::install(DialogPrompts::instance());
}

// QtTest runs this after each test function and each data row. Windows held by a unique_ptr are
// gone by then; this catches a raw one left behind when a failed check returned early. It uses
// openPlots, not visiblePlots, so that hidden windows go too.
void TestDataPlot::cleanup()
{
    qDeleteAll(openPlots());
}

void TestDataPlot::revealFollowsTime_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<QStringList>("shown");

    // Frames at 0, 0.5, 1 and 3, one out of order, and a break at 1.5.
    QTest::newRow("before all") << -1.0 << QStringList{};
    // The limit is inclusive: a point at exactly the shown time is revealed.
    QTest::newRow("on the first frame") << 0.0 << QStringList{"0=0.1"};
    QTest::newRow("between frames: never the next one") << 0.99 << QStringList{"0=0.1", "0.5=0.9"};
    QTest::newRow("on a frame") << 1.0 << QStringList{"0=0.1", "0.5=0.9", "1=0.2"};
    // A break is revealed like a point, so at time 2 the series ends in the gap and not at the
    // value 0.2.
    QTest::newRow("break included") << 2.0 << QStringList{"0=0.1", "0.5=0.9", "1=0.2", "1.5=-"};
    QTest::newRow("after all") << 10.0
                               << QStringList{"0=0.1", "0.5=0.9", "1=0.2", "1.5=-", "3=0.7"};
}

// Checks that the revealed points depend on the time alone and not on the way there. The point at
// 3 is handed over second, yet the expected texts are in time order, so the graph has to sort what
// it is given.
void TestDataPlot::revealFollowsTime()
{
    QFETCH(double, time);
    QFETCH(QStringList, shown);

    DataPlot plot("T");
    plot.addPointSeries(
        series("happy", Qt::red, {0, 3, 0.5, 1, 1.5}, {0.1, 0.7, 0.9, 0.2, kBreak}));
    QCPGraph *graph = graphNamed(&plot, "happy");
    QVERIFY(graph);
    // Nothing is shown before the window knows the map's time.
    QCOMPARE(shownPoints(graph), QStringList{});

    // The same state whether the map moved forward or back to the time.
    plot.showInd(time);
    QCOMPARE(shownPoints(graph), shown);
    // Beyond the last frame and back: points revealed on the way have to be hidden again.
    plot.showInd(100);
    plot.showInd(time);
    QCOMPARE(shownPoints(graph), shown);
    // Before the first frame, which hides everything, so that the next call has to reveal from
    // nothing.
    plot.showInd(-5);
    plot.showInd(time);
    QCOMPARE(shownPoints(graph), shown);

    // "Show all" reveals every point without moving the time line.
    plot.showAllInds();
    // Four values and the break.
    QCOMPARE(shownPoints(graph).size(), 5);
    auto *line = customPlot(&plot)->findChild<QCPItemStraightLine *>();
    QVERIFY(line);
    // Both points of the line share one time, which makes it vertical at the time last passed to
    // showInd.
    QCOMPARE(line->point1->coords().x(), time);
    QCOMPARE(line->point2->coords().x(), time);
}

// The time is set while the window is still empty. A series added afterwards is revealed up to
// that time at once, so of 0, 1 and 2 the last stays hidden without a further showInd.
void TestDataPlot::seriesAddedLaterRevealedToTheWindowsTime()
{
    DataPlot plot("T");
    plot.showInd(1);
    plot.addPointSeries(series("fear", Qt::blue, {0, 1, 2}, {0.3, 0.4, 0.5}));
    QCOMPARE(shownPoints(graphNamed(&plot, "fear")), (QStringList{"0=0.3", "1=0.4"}));
}

// The plot as it is on screen now, without asking for a new full redraw.
QImage onScreen(DataPlot &plot)
{
    // Two rounds, so that work queued while the first one runs, such as a repaint, gets its turn
    // in the second.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // One fixed format lets pictures from different windows be compared pixel by pixel.
    return customPlot(&plot)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Adds one for each pixel whose colour is not exactly equal.
int differingPixels(const QImage &a, const QImage &b)
{
    // Pictures of different size have no matching pixels, so the whole area counts, which is far
    // above the limit the caller allows.
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

// "steps" is the last second stepped to and "back" is how far the time then returns: 150 and 40
// end at 110. The rows with 150 steps also cross the break at 60, the rows with 10 do not reach
// it.
void TestDataPlot::steppingDrawsWhatAFullRedrawDraws_data()
{
    QTest::addColumn<bool>("levels");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("back");

    // A few steps stay on the front layer; many settle into the graphs
    // more than once; going back settles at once.
    QTest::newRow("points, a few steps") << false << 10 << 0;
    QTest::newRow("points, many steps") << false << 150 << 0;
    QTest::newRow("points, back after steps") << false << 150 << 40;
    QTest::newRow("levels, a few steps") << true << 10 << 0;
    QTest::newRow("levels, many steps") << true << 150 << 0;
}

// Draws the same state in two ways and compares the pictures. One window gets its series first and
// is then moved second by second, the other is told the final time first and gets its series
// afterwards. A difference means that the drawing done in steps left something out or behind.
void TestDataPlot::steppingDrawsWhatAFullRedrawDraws()
{
    QFETCH(bool, levels);
    QFETCH(int, steps);
    QFETCH(int, back);

    // 200 frames one second apart; a break at 60 s.
    QList<double> times;
    QList<double> values;
    for (int i = 0; i < 200; ++i) {
        times.append(i);
        // Levels hold for 25 frames and cycle through 0.1, 0.15 and 0.2: frame 60 apart, frame 50
        // gives 50 / 25 % 3 = 2 and so 0.2, frame 75 is back at 0.1. Points repeat every 7 frames
        // from 0 to 6/7, so neighbours differ in height; frame 8 gives 1/7.
        values.append(i == 60 ? kBreak : levels ? 0.1 + 0.05 * (i / 25 % 3) : (i % 7) / 7.0);
    }
    auto add = [&](DataPlot &plot) {
        if (levels)
            plot.addLineSeries(series("goal", QColor(), times, values), PlotLevel{0.1, "goal"});
        else
            plot.addPointSeries(series("happy", Qt::red, times, values));
    };
    const double end = steps - back;

    auto stepped = shownPlot();
    QVERIFY(stepped);
    add(*stepped);
    stepped->showInd(0);
    // Draws the starting state, so that the steps that follow build on a finished picture.
    onScreen(*stepped);
    for (int i = 1; i <= steps; ++i) {
        stepped->showInd(i);
        // Gives each step the chance to be drawn; without it several steps could merge into one
        // redraw.
        QCoreApplication::processEvents();
    }
    // Zero means the row does not go back, and the window already shows the end time.
    if (back)
        stepped->showInd(end);
    const QImage steppedPicture = onScreen(*stepped);

    auto direct = shownPlot();
    QVERIFY(direct);
    // Set before the series is added, so this window has no earlier steps to draw.
    direct->showInd(end);
    add(*direct);
    const QImage directPicture = onScreen(*direct);

    // Lines drawn in pieces may differ in a few blended pixels at joins.
    QVERIFY2(differingPixels(steppedPicture, directPicture) < 40,
             qPrintable(QString::number(differingPixels(steppedPicture, directPicture))));
    // Nothing past the time: the next point's place is still background.
    const QPoint next = pixelOf(stepped.get(), end + 1, values.value(int(end) + 1));
    const QPoint last = pixelOf(stepped.get(), end, values.value(int(end)));
    // A break has no height and so no pixel to look at.
    if (!std::isnan(values.value(int(end)))) {
        QCOMPARE(steppedPicture.pixelColor(last).alpha(), 255);
        QVERIFY(steppedPicture.pixelColor(last) != QColor(Qt::white));
    }
    // On the rows with levels the next point has the same height as the last one, so what is drawn
    // for the last could reach its place; the check is made where the heights differ. For points
    // ending at 10 they are 3/7 and 4/7.
    if (next.y() != last.y() && !std::isnan(values.value(int(end) + 1)))
        QCOMPARE(steppedPicture.pixelColor(next), QColor(Qt::white));
}

// The graphs come back in the order in which the series were added: indices 0 and 1 carry the
// given colour, 2 to 4 were added without one.
void TestDataPlot::colours()
{
    DataPlot plot("T");
    const QColor custom(10, 200, 30);
    plot.addPointSeries(series("happy", custom, {0}, {0.5}));
    plot.addPointSeries(series("happy, n='2'", custom, {0}, {0.5}));
    plot.addPointSeries(series("bored", QColor(), {0}, {0.5}));
    plot.addPointSeries(series("sleepy", QColor(), {0}, {0.5}));
    plot.addLineSeries(series("eat", QColor(), {0}, {0.1}), PlotLevel{0.1, "eat"});

    const QList<QCPGraph *> all = graphs(&plot);
    QCOMPARE(all.size(), 5);
    // The map's colour, even one no palette holds; the same emotion of two
    // agents shares it, with another marker.
    QCOMPARE(all[0]->pen().color(), custom);
    QCOMPARE(all[1]->pen().color(), custom);
    // The markers are pixmaps, so they are compared as images.
    QVERIFY(all[0]->scatterStyle().pixmap().toImage() != all[1]->scatterStyle().pixmap().toImage());
    // Names without a colour get colours of their own, apart from every
    // other colour in the window and from the emotion colours.
    const QList<QColor> emotionColors{Qt::red,    Qt::blue, QColor(122, 27, 224), Qt::green,
                                      Qt::yellow, Qt::cyan, Qt::magenta,          custom};
    // Grows inside the loop, so each colour is compared with those found before it.
    QList<QColor> others;
    for (int i = 2; i < 5; ++i) {
        const QColor color = all[i]->pen().color();
        QVERIFY(color.isValid());
        QVERIFY2(!emotionColors.contains(color), qPrintable(color.name()));
        QVERIFY2(!others.contains(color), qPrintable(color.name()));
        others.append(color);
    }
    // The colours drawn are the colours the window reports for its series.
    const QList<PlotSeries> held = plot.allSeries();
    for (int i = 0; i < 5; ++i)
        QCOMPARE(held[i].color, all[i]->pen().color());
}

void TestDataPlot::levelTicksLabelled()
{
    DataPlot plot("T");
    plot.addLineSeries(series("eat, n='1'", QColor(), {0, 1}, {0.1, 0.1}), PlotLevel{0.1, "eat"});
    plot.addLineSeries(series("sleep, n='1'", QColor(), {0}, {0.15}), PlotLevel{0.15, "sleep"});
    QCOMPARE(plot.levelsInUse(), 2);
    QCustomPlot *custom = customPlot(&plot);
    // With lsStepLeft a value holds until the next point, so a level is drawn as a horizontal line
    // with steps and not as a slope.
    QCOMPARE(graphNamed(&plot, "eat, n='1'")->lineStyle(), QCPGraph::lsStepLeft);

    // Gives an empty map when the axis has no text ticker. An axis that shows plain numbers
    // therefore compares as having no named ticks.
    auto ticks = [](QCPAxis *axis) {
        auto text = axis->ticker().dynamicCast<QCPAxisTickerText>();
        return text ? text->ticks() : QMap<double, QString>();
    };
    // Goals alone: the left axis names the levels.
    QCOMPARE(ticks(custom->yAxis), (QMap<double, QString>{{0.1, "eat"}, {0.15, "sleep"}}));
    QVERIFY(!custom->yAxis2->visible());

    // With intensities the left axis counts, the right one names the levels.
    plot.addPointSeries(series("happy, n='1'", Qt::red, {0}, {0.5}));
    QCOMPARE(custom->yAxis->label(), QString("Intensity"));
    QVERIFY(ticks(custom->yAxis).isEmpty());
    QVERIFY(custom->yAxis2->visible());
    QCOMPARE(ticks(custom->yAxis2), (QMap<double, QString>{{0.1, "eat"}, {0.15, "sleep"}}));
    QCOMPARE(custom->xAxis->label(), QString("Time (s)"));
    // The range reaches past 0 and 1 on both sides, which leaves room for points at the extreme
    // values.
    QVERIFY(custom->yAxis->range().lower < 0 && custom->yAxis->range().upper > 1);
}

void TestDataPlot::clickSeeksDragPans()
{
    auto plot = shownPlot();
    QVERIFY(plot);
    plot->addPointSeries(series("happy", Qt::red, {0, 10}, {0.2, 0.8}));
    layOut(plot.get());
    QCustomPlot *custom = customPlot(plot.get());
    // Has to exist before the click, since a spy records signals from its construction on.
    QSignalSpy seeks(plot.get(), &DataPlot::seekRequested);

    // Rounded to a whole pixel, so the time reported for the click cannot be expected to be
    // exactly 4.
    const QPoint at = pixelOf(plot.get(), 4, 0.5);
    QTest::mouseClick(custom, Qt::LeftButton, {}, at);
    QCOMPARE(seeks.size(), 1);
    // Within a pixel of the time under the pointer.
    QVERIFY(qAbs(seeks.at(0).at(0).toReal() - 4) <
            custom->xAxis->range().size() / custom->axisRect()->width());

    // A drag pans the time axis and does not seek.
    const QCPRange before = custom->xAxis->range();
    QTest::mousePress(custom, Qt::LeftButton, {}, at);
    // The last button argument says that the left button is held during the move, which makes it a
    // drag and not a hover.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(60, 0), custom->mapToGlobal(at + QPoint(60, 0)),
                     Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(custom, &move);
    QTest::mouseRelease(custom, Qt::LeftButton, {}, at + QPoint(60, 0));
    // Still the one seek from the click above; the release at the end of the drag added none.
    QCOMPARE(seeks.size(), 1);
    // Dragging to the right pulls earlier times into view, so the lower end of the range falls.
    QVERIFY(custom->xAxis->range().lower < before.lower);
    QCOMPARE(custom->yAxis->range(), QCPRange(-0.04, 1.04));

    // A click outside the plotting area (on the axis captions) does not seek.
    QTest::mouseClick(custom, Qt::LeftButton, {}, QPoint(at.x(), custom->height() - 3));
    // Three pixels above the widget's bottom edge is where the time axis has its caption.
    QCOMPARE(seeks.size(), 1);
}

void TestDataPlot::wheelZoomsAroundPointerDoubleClickFits()
{
    auto plot = shownPlot();
    QVERIFY(plot);
    plot->addPointSeries(series("happy", Qt::red, {0, 100}, {0.2, 0.8}));
    layOut(plot.get());
    QCustomPlot *custom = customPlot(plot.get());
    // Kept to compare with after the double click and after the fit button, both of which must
    // restore exactly this range.
    const QCPRange fitted = custom->xAxis->range();
    QVERIFY(fitted.lower <= 0 && fitted.upper >= 100);

    const QPoint at = pixelOf(plot.get(), 30, 0.5);
    // An angle delta of 120 is one notch of a usual mouse wheel, turned away from the user.
    QWheelEvent wheel(at, custom->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(custom, &wheel);
    const QCPRange zoomed = custom->xAxis->range();
    QVERIFY(zoomed.size() < fitted.size());
    // The time under the pointer stays under it; the value axis is fixed.
    QVERIFY(qAbs(custom->xAxis->pixelToCoord(at.x()) - 30) < 0.5);
    QCOMPARE(custom->yAxis->range(), QCPRange(-0.04, 1.04));

    QTest::mouseDClick(custom, Qt::LeftButton, {}, at);
    QCOMPARE(custom->xAxis->range(), fitted);

    // The buttons reach the same results as wheel and double click: a smaller range, then the
    // fitted one.
    plot->findChild<QPushButton *>("zoomInButton")->click();
    QVERIFY(custom->xAxis->range().size() < fitted.size());
    plot->findChild<QPushButton *>("fitButton")->click();
    QCOMPARE(custom->xAxis->range(), fitted);
}

// The pointer is placed a few pixels beside a point, so the readout has to find the nearest one
// and give its exact time and value, not those under the pointer.
void TestDataPlot::hoverReadsNearestPoint()
{
    auto plot = shownPlot();
    QVERIFY(plot);
    plot->addPointSeries(series("happy, n='7'", Qt::red, {0, 2.5, 5}, {0.2, 0.35, 0.8}));
    plot->addLineSeries(series("eat, n='7'", QColor(), {0, 5}, {0.1, 0.1}), PlotLevel{0.1, "eat"});
    // No time has been set, so without this the graphs would hold no points to find.
    plot->showAllInds();
    layOut(plot.get());
    QCustomPlot *custom = customPlot(plot.get());
    auto *readout = plot->findChild<QLabel *>("readout");

    // An offset of 4 and 3 pixels is a distance of 5.
    hover(custom, pixelOf(plot.get(), 2.5, 0.35) + QPoint(4, -3));
    QCOMPARE(readout->text(), QString("happy, n='7': time 2.5 s, value 0.35"));
    hover(custom, pixelOf(plot.get(), 5, 0.1) + QPoint(-2, 2));
    // For a series on a level the readout adds the level's name after the number.
    QCOMPARE(readout->text(), QString("eat, n='7': time 5 s, value 0.1 (eat)"));
    // Far from every point there is nothing to read.
    hover(custom, pixelOf(plot.get(), 1.2, 0.9));
    // The text is cleared and does not keep the previous reading.
    QCOMPARE(readout->text(), QString());
}

// Legend entries are addressed by position, and positions shift when one is removed: index 1 is
// "fear" at first and "eat" after the first right click.
void TestDataPlot::rightClickOnLegendRemovesSeries()
{
    auto plot = shownPlot();
    QVERIFY(plot);
    plot->addPointSeries(series("happy", Qt::red, {0}, {0.5}));
    plot->addPointSeries(series("fear", Qt::blue, {0}, {0.5}));
    plot->addLineSeries(series("eat", QColor(), {0}, {0.1}), PlotLevel{0.1, "eat"});
    layOut(plot.get());
    QCustomPlot *custom = customPlot(plot.get());
    // Looks the rectangle up at each call, so it follows removals, provided the plot has been laid
    // out since.
    auto entryCentre = [&](int index) { return custom->legend->item(index)->outerRect().center(); };

    // A left click on an entry leaves the legend as it is.
    QTest::mouseClick(custom, Qt::LeftButton, {}, entryCentre(1));
    QCOMPARE(legendTexts(plot.get()), (QStringList{"happy", "fear", "eat"}));
    QTest::mouseClick(custom, Qt::RightButton, {}, entryCentre(1));
    QCOMPARE(legendTexts(plot.get()), (QStringList{"happy", "eat"}));
    QCOMPARE(graphs(plot.get()).size(), 2);
    QVERIFY(!graphNamed(plot.get(), "fear"));

    // Removing the last goal takes its level off the axis.
    layOut(plot.get());
    QTest::mouseClick(custom, Qt::RightButton, {}, entryCentre(1));
    QCOMPARE(legendTexts(plot.get()), QStringList{"happy"});
    // The right axis was there to name the level; with the last level gone it is hidden.
    QVERIFY(!custom->yAxis2->visible());
    QCOMPARE(plot->allSeries().size(), 1);
}

// extendPointSeries finds a series by name and takes the whole list of points, not just the new
// ones. Three cases are covered: a known name grows, an unknown name is added at the end, and a
// name removed through the legend is ignored.
void TestDataPlot::extendedSeriesTakeTheirNewPoints()
{
    auto plot = shownPlot();
    QVERIFY(plot);
    plot->addPointSeries(series("happy", Qt::red, {0, 1}, {0.5, 0.6}));
    plot->addPointSeries(series("fear", Qt::blue, {0}, {0.5}));
    // A time beyond all points used here, so that added points are revealed at once and can be
    // counted in the graph.
    plot->showInd(10);
    layOut(plot.get());

    // Passed in green on purpose: the check below expects the red it was added with.
    plot->extendPointSeries(series("happy", Qt::green, {0, 1, 2}, {0.5, 0.6, 0.7}));
    QCOMPARE(graphNamed(plot.get(), "happy")->data()->size(), 3);
    QCOMPARE(plot->allSeries().at(0).times, QVector<double>({0, 1, 2}));
    // It keeps its look.
    QCOMPARE(plot->allSeries().at(0).color, QColor(Qt::red));
    // A point before those shown takes its place in time.
    plot->extendPointSeries(series("happy", Qt::red, {0, 1, 2, 0.5}, {0.5, 0.6, 0.7, 0.1}));
    const QCPGraph *happy = graphNamed(plot.get(), "happy");
    QCOMPARE(happy->data()->size(), 4);
    // The point at 0.5 was last in the list and sits second in the graph, between 0 and 1.
    QCOMPARE(happy->data()->at(1)->key, 0.5);
    QCOMPARE(happy->data()->at(1)->value, 0.1);

    plot->extendPointSeries(series("hope", Qt::yellow, {3}, {0.2}));
    QCOMPARE(legendTexts(plot.get()), (QStringList{"happy", "fear", "hope"}));
    // One the user removed does not come back.
    layOut(plot.get());
    QCustomPlot *custom = customPlot(plot.get());
    QTest::mouseClick(custom, Qt::RightButton, {}, custom->legend->item(1)->outerRect().center());
    QCOMPARE(legendTexts(plot.get()), (QStringList{"happy", "hope"}));
    plot->extendPointSeries(series("fear", Qt::blue, {0, 1}, {0.5, 0.4}));
    QCOMPARE(legendTexts(plot.get()), (QStringList{"happy", "hope"}));
}

// "marked" has one entry per point and tells whether its marker fits. A point crowded on one side
// is enough to lose it: in the first row 0.02 is far from 50 but next to 0.01.
void TestDataPlot::markersOnlyWhereThereIsRoom_data()
{
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<bool>>("marked");

    // 100 s over some 600 px: a hundredth of a second is a fraction of a pixel.
    QTest::newRow("dense stretch, then sparse points")
        << QList<double>{0, 0.01, 0.02, 50, 100} << QList<double>{0.5, 0.5, 0.5, 0.5, 0.5}
        << QList<bool>{false, false, false, true, true};
    // The break separates 0 from 0.02, so the first point stands alone and gets its marker. The
    // break itself gets none, and 0.02 and 0.03 crowd each other.
    QTest::newRow("a break frees a point")
        << QList<double>{0, 0.01, 0.02, 0.03, 100} << QList<double>{0.5, kBreak, 0.5, 0.5, 0.5}
        << QList<bool>{true, false, false, false, true};
    // 0 and 0.01 share nearly the same horizontal place, but 0.1 and 0.9 lie far apart in height.
    QTest::newRow("a jump in value is room")
        << QList<double>{0, 0.01, 100} << QList<double>{0.1, 0.9, 0.9}
        << QList<bool>{true, true, true};
}

void TestDataPlot::markersOnlyWhereThereIsRoom()
{
    QFETCH(QList<double>, times);
    QFETCH(QList<double>, values);
    QFETCH(QList<bool>, marked);
    auto plot = shownPlot();
    QVERIFY(plot);
    plot->addPointSeries(series("happy", Qt::red, times, values));
    plot->showAllInds();
    layOut(plot.get());
    auto *graph = qobject_cast<RevealGraph *>(graphNamed(plot.get(), "happy"));
    QVERIFY(graph);
    QList<bool> found;
    // The index counts points in time order, which here is also the order of the lists.
    for (int i = 0; i < times.size(); ++i)
        found << graph->hasRoomForMarker(i);
    QCOMPARE(found, marked);

    // Zoomed in far enough, the dense stretch has room too.
    customPlot(plot.get())->xAxis->setRange(0, 0.05);
    // With 0.05 s over the same width, 0.01 s takes some 120 pixels instead of a fraction of one.
    layOut(plot.get());
    QVERIFY(graph->hasRoomForMarker(0) || std::isnan(values.at(0)));
    QVERIFY(graph->hasRoomForMarker(2) || std::isnan(values.at(2)));
}

// "place" is an index into the legendPlace box: 0 puts the legend on the right, 1 below.
void TestDataPlot::legendTakesAThirdAtMost_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<QSize>("size");
    QTest::newRow("right") << 0 << QSize(800, 500);
    QTest::newRow("below") << 1 << QSize(800, 500);
    QTest::newRow("right, small window") << 0 << QSize(320, 240);
    QTest::newRow("below, small window") << 1 << QSize(320, 240);
}

void TestDataPlot::legendTakesAThirdAtMost()
{
    QFETCH(int, place);
    QFETCH(QSize, size);
    auto plot = shownPlot();
    QVERIFY(plot);
    plot->addPointSeries(series(kLongName, Qt::red, {0, 1}, {0.5, 0.6}));
    plot->addPointSeries(series("fear", Qt::blue, {0}, {0.5}));
    auto *choice = plot->findChild<QComboBox *>("legendPlace");
    choice->setCurrentIndex(place);
    plot->resize(size);
    layOut(plot.get());
    QCustomPlot *custom = customPlot(plot.get());
    QCPLegend *legend = custom->legend;
    QVERIFY(custom->rect().contains(legend->outerRect()));
    // Integer division rounds the limit down: at a width of 800 an entry may take 266 pixels.
    for (int i = 0; i < legend->itemCount(); ++i)
        QVERIFY2(legend->item(i)->outerRect().width() <= custom->width() / 3,
                 qPrintable(QString::number(legend->item(i)->outerRect().width())));
    // Below the plot the legend may be wider as a whole, so there the limit applies to its entries
    // alone.
    if (place == 0)
        QVERIFY(legend->outerRect().width() <= custom->width() / 3);
    // The axis rectangle keeps most of the room.
    if (size.width() >= 800)
        QVERIFY(custom->axisRect()->width() >= custom->width() / 2);

    // The long name is elided, with the full name as tooltip; the short one
    // is whole and has none.
    hover(custom, legend->item(0)->outerRect().center());
    QCOMPARE(custom->toolTip(), kLongName);
    hover(custom, legend->item(1)->outerRect().center());
    // Moving on to the short entry has to clear the tooltip that the long one set.
    QCOMPARE(custom->toolTip(), QString());
    // These names come from the graphs and not from the drawn text, so eliding must not have
    // changed them.
    QCOMPARE(legendTexts(plot.get()), (QStringList{kLongName, "fear"}));

    // Hidden and shown again.
    choice->setCurrentIndex(3);
    // Index 3 hides the legend; the change is visible at once, without a new layout.
    QVERIFY(!legend->visible());
    choice->setCurrentIndex(2);
    QVERIFY(legend->visible());
}

// "placedFirst" tells whether the legend is already below while the entries arrive or is moved
// there with all of them present. Both ways have to end in the same kind of layout.
void TestDataPlot::legendBelowFlowsIntoColumns_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("placedFirst");
    QTest::newRow("4 entries") << 4 << true;
    QTest::newRow("40 entries") << 40 << true;
    QTest::newRow("40 entries, placed below afterwards") << 40 << false;
    QTest::newRow("120 entries") << 120 << true;
}

void TestDataPlot::legendBelowFlowsIntoColumns()
{
    QFETCH(int, entries);
    QFETCH(bool, placedFirst);
    auto plot = shownPlot();
    QVERIFY(plot);
    auto *place = plot->findChild<QComboBox *>("legendPlace");
    if (placedFirst)
        place->setCurrentIndex(1);
    for (int i = 0; i < entries; ++i)
        plot->addPointSeries(series(QStringLiteral("emotion number %1, n='agent 7'").arg(i),
                                    QColor(), {0, 1}, {0.5, 0.6}));
    // Changes nothing for the rows that chose this place before adding the series.
    place->setCurrentIndex(1);
    plot->resize(800, 500);
    // Lets the events caused by the resize run before the layout is measured.
    QCoreApplication::processEvents();
    layOut(plot.get());
    QCustomPlot *custom = customPlot(plot.get());
    QCPLegend *legend = custom->legend;
    // Side by side in columns, under the axis rectangle, which keeps at
    // least 60 % of the height.
    QVERIFY(legend->columnCount() > 1);
    // Four entries may all stand in one row; with more, the legend has to wrap.
    QVERIFY(legend->columnCount() < entries || entries < 5);
    // The second entry stands beside the first and not under it.
    QVERIFY(legend->item(0)->outerRect().top() == legend->item(1)->outerRect().top());
    // Every entry shows some of its name (the grid's last cells may be empty).
    int shown = 0;
    for (int i = 0; i < legend->itemCount(); ++i) {
        auto *entry = qobject_cast<ElidedLegendItem *>(legend->item(i));
        if (!entry)
            continue;
        ++shown;
        // The names start with "emotion", so "em" means that at least two letters survived the
        // eliding.
        QVERIFY2(entry->shownText().startsWith("em"), qPrintable(entry->shownText()));
        QVERIFY(custom->rect().contains(entry->outerRect()));
    }
    // Compared with the number added, so an entry dropped from the grid would show.
    QCOMPARE(shown, entries);
    QVERIFY(legend->outerRect().top() >= custom->axisRect()->bottom());
    QVERIFY(custom->rect().contains(legend->outerRect()));
    // The columns follow the window's width and never widen it.
    QTest::qWait(50);
    // The wait gives a late layout pass the time to resize the window, if it were to.
    QCOMPARE(plot->width(), 800);
    QVERIFY2(
        legend->outerRect().height() <= 0.4 * custom->height(),
        qPrintable(
            QStringLiteral("%1 of %2").arg(legend->outerRect().height()).arg(custom->height())));
}

void TestDataPlot::levelTextsNeverOverlap_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("withPoints");
    QTest::newRow("levels alone") << 0 << false;
    QTest::newRow("beside intensities") << 0 << true;
    QTest::newRow("beside intensities, legend below") << 1 << true;
}

// Fills the axis with 19 levels and checks that neighbouring labels are at least one line of text
// apart, with the level names on the left axis or on the right one.
void TestDataPlot::levelTextsNeverOverlap()
{
    QFETCH(int, place);
    QFETCH(bool, withPoints);
    auto plot = shownPlot();
    QVERIFY(plot);
    if (withPoints)
        plot->addPointSeries(series("happy", Qt::red, {0, 1}, {0.5, 0.6}));
    for (int i = 0; i < 19; ++i) {
        const PlotLevel level{SeriesOperations::level(i), QStringLiteral("goal %1").arg(i)};
        plot->addLineSeries(series(level.label, QColor(), {0, 1}, {level.value, level.value}),
                            level);
    }
    plot->findChild<QComboBox *>("legendPlace")->setCurrentIndex(place);
    plot->resize(800, 500);
    QCoreApplication::processEvents();
    layOut(plot.get());
    QCustomPlot *custom = customPlot(plot.get());
    // Levels alone are named on the left axis; beside intensities they move to the right one.
    QCPAxis *axis = withPoints ? custom->yAxis2 : custom->yAxis;
    const int line = QFontMetrics(axis->tickLabelFont()).height();
    for (int i = 1; i < 18; ++i) {
        // Pixels count downwards from the top, so the lower level has the larger coordinate and
        // the gap is positive.
        const double gap = axis->coordToPixel(SeriesOperations::level(i - 1)) -
                           axis->coordToPixel(SeriesOperations::level(i));
        QVERIFY2(gap >= line, qPrintable(QStringLiteral("%1 < %2").arg(gap).arg(line)));
    }
    // An exported picture is laid out the same, at least at the plot's size.
    QTemporaryDir dir;
    QVERIFY(plot->saveTo(dir.filePath("levels.png")));
    const QImage picture(dir.filePath("levels.png"));
    QVERIFY(picture.height() >= custom->height());
}

// "written" is the one file expected in the folder afterwards, empty for none, and "warns" tells
// whether a message box has to follow. Cancelling writes nothing and stays silent, a failed save
// writes nothing and warns.
void TestDataPlot::exportFormats_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("warns");

    const QString svgFilter = QStringLiteral("SVG Files (*.svg)");
    QTest::newRow("png") << "plot.png" << QString() << "plot.png" << false;
    // Without a suffix the format comes from the chosen filter, and PNG is used when none was
    // picked.
    QTest::newRow("no suffix: png") << "plot" << QString() << "plot.png" << false;
    QTest::newRow("no suffix, SVG chosen: svg") << "plot" << svgFilter << "plot.svg" << false;
    QTest::newRow("svg") << "plot.svg" << QString() << "plot.svg" << false;
    QTest::newRow("pdf") << "plot.pdf" << QString() << "plot.pdf" << false;
    QTest::newRow("cancelled") << "" << QString() << "" << false;
    QTest::newRow("no such folder") << "missing/plot.png" << QString() << "" << true;
    // A suffix that is there but unknown is an error; it is not replaced or extended with ".png".
    QTest::newRow("suffix names no format") << "plot.nothing" << QString() << "" << true;
}

// Exports through the real dialog, checks the caption, any warning and the files in the folder,
// and then looks into the file by format: pixels for PNG, markup for SVG, extracted text for PDF.
void TestDataPlot::exportFormats()
{
    QFETCH(QString, fileName);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(bool, warns);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto plot = shownPlot("Emotions of the agent '12'");
    QVERIFY(plot);
    plot->addPointSeries(series(kLongName, Qt::red, {0, 1, 2}, {0.5, 0.6, 0.2}));
    plot->addPointSeries(series("fear", Qt::blue, {0, 2}, {0.9, 0.1}));
    plot->showAllInds();
    // Asked smaller than the legend needs.
    plot->resize(420, 300);
    layOut(plot.get());

    // Joining an empty name to the folder would give the folder's own path, which
    // exportThroughDialog would not take for a cancel.
    const QString path = fileName.isEmpty() ? QString() : dir.filePath(fileName);
    const SaveAnswer answer = exportThroughDialog(*plot, path, filter);
    QCOMPARE(answer.dialogCaption, QString("Export Plot"));
    if (warns) {
        QCOMPARE(answer.boxTitle, QString("Export Plot"));
        QCOMPARE(answer.boxText, QString("The picture could not be saved to %1.").arg(path));
    } else {
        QVERIFY(answer.boxTitle.isEmpty());
    }
    // Compares the whole listing, so a stray file or a wrong suffix fails as well as a missing
    // file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             written.isEmpty() ? QStringList() : QStringList{written});
    if (written.isEmpty())
        return;

    QCustomPlot *custom = customPlot(plot.get());
    const QSize needed = custom->plotLayout()->minimumOuterSizeHint();
    // Width and height are chosen separately. If the widget were 420 by 260 and the layout needed
    // 500 by 240, the picture would be 500 by 260.
    const QSize size(std::max(custom->width(), needed.width()),
                     std::max(custom->height(), needed.height()));
    QFile file(dir.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (written.endsWith(".png")) {
        const QImage picture = QImage::fromData(bytes, "PNG");
        QCOMPARE(picture.size(), size);
        // Laid out as written: the legend's longest entry lies inside the
        // picture, and its last letters (the elision mark) are drawn.
        custom->toPixmap(picture.width(), picture.height());
        const QRect entry = custom->legend->item(0)->outerRect();
        QVERIFY(picture.rect().contains(entry));
        const QFontMetrics metrics(custom->legend->font());
        // The width of the name's last three characters plus a few pixels of slack, measured back
        // from the right edge of the entry.
        const int tail = metrics.horizontalAdvance("12'") + 4;
        QVERIFY(
            darkPixelIn(picture, QRect(entry.right() - tail, entry.top(), tail, entry.height())));
        // The time axis caption is drawn below the axis rectangle.
        QVERIFY(darkPixelIn(picture, QRect(custom->axisRect()->left(), custom->axisRect()->bottom(),
                                           custom->axisRect()->width(),
                                           picture.height() - custom->axisRect()->bottom())));
    } else if (written.endsWith(".svg")) {
        QVERIFY(bytes.contains("<svg"));
        // The text stops after the width, so the height is not compared here.
        QVERIFY(bytes.contains("viewBox=\"0 0 " + QByteArray::number(size.width())));
        QVERIFY(bytes.contains("Time (s)"));
    } else {
        QVERIFY(bytes.startsWith("%PDF"));
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        // The tool is optional. The header has been checked by now; just the check of the text is
        // skipped.
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        QProcess text;
        // The final "-" makes pdftotext write to standard output, where the test reads it.
        text.start(pdftotext, {"-layout", file.fileName(), "-"});
        QVERIFY(text.waitForFinished());
        const QString content = QString::fromUtf8(text.readAllStandardOutput());
        // Looks for the start of the long name alone, since the legend may elide the rest.
        QVERIFY2(content.contains("an emotion"), qPrintable(content));
        QVERIFY(content.contains("fear"));
        QVERIFY(content.contains("Time (s)"));
    }
}

void TestDataPlot::exportLeavesOutTheHoverMark_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("png") << "plot.png";
    QTest::newRow("svg") << "plot.svg";
}

// Saves the same plot before and after the pointer rests on a point. The files have to match, and
// the mark still has to be on screen afterwards, so exporting may not change what the user sees.
void TestDataPlot::exportLeavesOutTheHoverMark()
{
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto plot = shownPlot();
    QVERIFY(plot);
    plot->addPointSeries(series("happy", Qt::red, {0, 2.5, 5}, {0.2, 0.35, 0.8}));
    plot->showAllInds();
    layOut(plot.get());
    QCustomPlot *custom = customPlot(plot.get());
    auto *mark = custom->findChild<QCPItemTracer *>();
    QVERIFY(mark);

    const QString unmarked = dir.filePath("unmarked-" + fileName);
    // Saved before the first hover, so it can serve as the reference.
    QVERIFY(plot->saveTo(unmarked));
    hover(custom, pixelOf(plot.get(), 2.5, 0.35));
    // Without this check a mark that never appeared would let the comparison pass.
    QVERIFY(mark->visible());
    const QString marked = dir.filePath("marked-" + fileName);
    QVERIFY(plot->saveTo(marked));
    // The picture is the one without the mark; the screen keeps it.
    auto contents = [](const QString &path) {
        QFile file(path);
        // Gives empty bytes when the file cannot be opened. Two unreadable files would compare
        // equal, hence the check further down that the contents are not empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    if (fileName.endsWith(".png")) {
        // PNG files are compared as decoded images, SVG files byte by byte.
        QCOMPARE(QImage(marked), QImage(unmarked));
        // On screen the mark is drawn: the comparison above could tell.
        const QImage screen = custom->toPixmap().toImage().convertToFormat(QImage::Format_RGB32);
        // Equal sizes make sure that the inequality below comes from the pixels and not from the
        // dimensions.
        QCOMPARE(screen.size(), QImage(unmarked).size());
        QVERIFY(screen != QImage(unmarked).convertToFormat(QImage::Format_RGB32));
    } else {
        QCOMPARE(contents(marked), contents(unmarked));
    }
    QVERIFY(!contents(marked).isEmpty());
    QVERIFY(mark->visible());
}

void TestDataPlot::saveDataAddsCsvSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << "data"
                               << "data.csv";
    QTest::newRow("csv") << "data.csv"
                         << "data.csv";
    // A suffix the user typed is kept, even when it is not "csv".
    QTest::newRow("another suffix") << "data.txt"
                                    << "data.txt";
}

void TestDataPlot::saveDataAddsCsvSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto plot = shownPlot();
    QVERIFY(plot);
    plot->addPointSeries(series("happy", Qt::red, {0, 1}, {0.25, 0.5}));

    // The same helper as for pictures, with saveData as the action and no filter to choose.
    const SaveAnswer answer =
        exportThroughDialog(*plot, dir.filePath(typed), QString(), &DataPlot::saveData);
    QCOMPARE(answer.dialogCaption, QString("Save Data"));
    QVERIFY(answer.boxTitle.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    QFile file(dir.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // 0.25 is one of the two values of the series, so the file holds data and was not merely
    // created.
    QVERIFY(file.readAll().contains("0.25"));
}

// The window deletes itself when closed, so it is created with new; a unique_ptr would delete it a
// second time. The QPointer turns null once the object is gone.
void TestDataPlot::closingDestroysTheWindow()
{
    QPointer<DataPlot> plot = new DataPlot("T");
    plot->addPointSeries(series("s", Qt::red, {0, 1}, {0.5, 0.5}));
    plot->show();
    QVERIFY(QTest::qWaitForWindowExposed(plot));
    plot->close();
    // Retries while events are processed, because the deletion may come some time after close
    // returns.
    QTRY_VERIFY(plot.isNull());
}

// Fills the window with a level, points and a stacked series, so that clearSeries has to empty
// each kind. Title and time are expected to survive.
void TestDataPlot::clearedWindowIsFilledAnew()
{
    auto plot = shownPlot(QStringLiteral("Emotions of a1"));
    plot->addLineSeries(series("eat, n='1'", QColor(), {0, 1}, {0.1, 0.1}), PlotLevel{0.1, "eat"});
    plot->addPointSeries(series("happy, n='1'", Qt::red, {0, 1}, {0.5, 0.6}));
    plot->addStackedSeries({series("none", Qt::gray, {0, 1}, {1, 1})});
    plot->showInd(1);
    plot->clearSeries();
    QVERIFY(graphs(plot.get()).isEmpty());
    QVERIFY(legendTexts(plot.get()).isEmpty());
    QVERIFY(plot->allSeries().isEmpty());
    QCOMPARE(plot->levelsInUse(), 0);
    QCustomPlot *custom = customPlot(plot.get());
    QVERIFY(!custom->yAxis2->visible());

    // Filled again it shows what it is given now, up to the time shown.
    plot->addPointSeries(series("happy, n='1'", Qt::red, {0, 1, 2}, {0.2, 0.4, 0.6}));
    QCOMPARE(plot->windowTitle(), QStringLiteral("Emotions of a1"));
    QCOMPARE(legendTexts(plot.get()), QStringList{"happy, n='1'"});
    // The time set before clearing still holds: without another showInd the points at 0 and 1 are
    // shown and the one at 2 is not.
    QCOMPARE(shownPoints(graphs(plot.get()).first()), (QStringList{"0=0.2", "1=0.4"}));
}

ORVELLE_TEST_CLASS(TestDataPlot)
