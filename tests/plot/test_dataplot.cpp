#include "test_dataplot.h"

#include "plotseriesitem.h"

#include "clickableqgraphicsscene.h"
#include "plottesthelpers.h"

#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A series of one point per second with the given values.
QList<QPointF *> *secondsSeries(const QList<qreal> &values)
{
    auto *points = new QList<QPointF *>;
    for (int i = 0; i < values.size(); ++i)
        points->append(new QPointF(i, values[i]));
    return points;
}

QList<QPointF *> *seriesAt(const QList<QPointF> &at)
{
    auto *points = new QList<QPointF *>;
    for (const QPointF &p : at)
        points->append(new QPointF(p));
    return points;
}

QList<QPointF *> *flatSeries(int size)
{
    return secondsSeries(QList<qreal>(size, 0.5));
}

QString labelText(const DataPlot &plot, const char *name)
{
    return plot.findChild<QLabel *>(QLatin1String(name))->text();
}

} // namespace

void TestDataPlot::fixedLayout()
{
    DataPlot plot("Emotions", 1.0, 12.5, "Intensity", nullptr);
    QCOMPARE(plot.windowTitle(), QString("Emotions"));

    const struct
    {
        const char *text;
        QPointF pos;
        qreal rotation;
    } expected[] = {{"Emotions", {320, -10}, 0},  {"1", {0, 10}, 0},
                    {"12.5", {630, 460}, 0},      {"Seconds", {320, 460}, 0},
                    {"Intensity", {0, 240}, -90}, {"0", {0, 460}, 0}};
    for (const auto &e : expected) {
        const QList<QGraphicsTextItem *> items = textItems(&plot, e.text);
        QVERIFY2(items.size() == 1, e.text);
        QCOMPARE(items[0]->pos(), e.pos);
        QCOMPARE(items[0]->rotation(), e.rotation);
    }

    QList<QLineF> axes;
    for (QGraphicsItem *item : plotScene(&plot)->items()) {
        if (auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(item)) {
            QCOMPARE(line->pen().widthF(), 2.0);
            QCOMPARE(line->pen().color(), QColor(Qt::black));
            QCOMPARE(line->pen().capStyle(), Qt::SquareCap);
            axes.append(line->line());
        }
    }
    QCOMPARE(axes.size(), 2);
    QVERIFY(axes.contains(QLineF(20, 20, 20, 460)));
    QVERIFY(axes.contains(QLineF(20, 460, 640, 460)));
}

void TestDataPlot::numbersUseSixSignificantDigits()
{
    DataPlot plot("T", 0.123456789, 1234567.0, "Intensity", nullptr);
    QCOMPARE(textItems(&plot, "0.123457").size(), 1);
    QCOMPARE(textItems(&plot, "1.23457e+06").size(), 1);
}

void TestDataPlot::intensityLabelOnlyWithoutAxisText()
{
    DataPlot goals("Goals", 1.0, 5, "", nullptr);
    QVERIFY(textItems(&goals, "1").isEmpty());
    goals.addIntensityLabel();
    const QList<QGraphicsTextItem *> axisText = textItems(&goals, "Intensity");
    QCOMPARE(axisText.size(), 1);
    QCOMPARE(axisText[0]->pos(), QPointF(0, 240));
    QCOMPARE(axisText[0]->rotation(), -90.0);
    QCOMPARE(textItems(&goals, "1").size(), 1);
    QCOMPARE(textItems(&goals, "1")[0]->pos(), QPointF(0, 10));

    // The window keeps no note of it, so a second call adds the texts again.
    goals.addIntensityLabel();
    QCOMPARE(textItems(&goals, "Intensity").size(), 2);

    DataPlot emotions("Emotions", 1.0, 5, "Intensity", nullptr);
    emotions.addIntensityLabel();
    QCOMPARE(textItems(&emotions, "Intensity").size(), 1);
    QCOMPARE(textItems(&emotions, "1").size(), 1);
}

void TestDataPlot::setTitleReplacesSceneTitleOnly()
{
    DataPlot plot("Goals of the agent '7'", 1.0, 5, "", nullptr);
    plot.setTitle("Multiple plot");
    QVERIFY(textItems(&plot, "Goals of the agent '7'").isEmpty());
    const QList<QGraphicsTextItem *> title = textItems(&plot, "Multiple plot");
    QCOMPARE(title.size(), 1);
    QCOMPARE(title[0]->pos(), QPointF(320, -10));
    QCOMPARE(plot.windowTitle(), QString("Goals of the agent '7'"));
}

void TestDataPlot::takeLevelSequence()
{
    DataPlot plot("T", 1.0, 5, "", nullptr);
    // 0.05 is never handed out; the eighteenth level is 0.95.
    qreal expected = 0.05;
    for (int call = 1; call <= 18; ++call) {
        expected += 0.05;
        const qreal level = plot.takeLevel();
        QVERIFY2(qFuzzyCompare(level, expected),
                 qPrintable(QString("call %1 gave %2").arg(call).arg(level)));
        QVERIFY(level < 0.96);
    }
    QCOMPARE(plot.takeLevel(), 1.0);
    QCOMPARE(plot.takeLevel(), 1.0);
}

void TestDataPlot::colourChoice_data()
{
    QTest::addColumn<QList<bool>>("isPoints");
    QTest::addColumn<QList<QColor>>("preferred");
    QTest::addColumn<QList<QColor>>("expected");

    const QColor fear(122, 27, 224);
    QTest::newRow("red dots, red dots, black line")
        << QList<bool>{true, true, false} << QList<QColor>{Qt::red, Qt::red, Qt::black}
        << QList<QColor>{Qt::red, Qt::blue, Qt::red};
    QTest::newRow("palette colour taken out of order")
        << QList<bool>{true, true, true} << QList<QColor>{fear, Qt::black, fear}
        << QList<QColor>{fear, Qt::red, Qt::blue};
    QTest::newRow("line pool apart from dot pool")
        << QList<bool>{false, true, false, false}
        << QList<QColor>{Qt::green, Qt::green, Qt::black, Qt::black}
        << QList<QColor>{Qt::green, Qt::green, Qt::red, Qt::blue};

    const QList<QColor> palette = {Qt::red,         Qt::blue,     Qt::green,     Qt::yellow,
                                   Qt::cyan,        Qt::magenta,  fear,          Qt::lightGray,
                                   Qt::darkBlue,    Qt::darkGray, Qt::darkRed,   Qt::darkGreen,
                                   Qt::darkMagenta, Qt::darkCyan, Qt::darkYellow};
    QList<QColor> exhausted = palette;
    exhausted << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("palette exhausted after 15")
        << QList<bool>(17, false)
        << (QList<QColor>(15, Qt::black) << QColor(Qt::white) << QColor(Qt::black)) << exhausted;
}

void TestDataPlot::colourChoice()
{
    QFETCH(QList<bool>, isPoints);
    QFETCH(QList<QColor>, preferred);
    QFETCH(QList<QColor>, expected);

    DataPlot plot("T", 1.0, 3, "", nullptr);
    for (int i = 0; i < isPoints.size(); ++i) {
        if (isPoints[i])
            plot.addPointSeries(flatSeries(4), QString::number(i), preferred[i], true);
        else
            plot.addLineSeries(flatSeries(4), QString::number(i), preferred[i], true);
    }
    QCOMPARE(legendColors(&plot), expected);

    // The series are drawn in the legend's colours.
    plot.showAllInds();
    for (int i = 0; i < isPoints.size(); ++i) {
        if (isPoints[i])
            QVERIFY(!dots(&plot, expected[i]).isEmpty());
        else
            QVERIFY(!segments(&plot, expected[i]).isEmpty());
    }
}

void TestDataPlot::legendEntries()
{
    DataPlot plot("T", 1.0, 3, "", nullptr);
    plot.addPointSeries(flatSeries(4), "happy, n='7'", Qt::red, true);
    plot.addLineSeries(flatSeries(4), "eat, n='7'", Qt::black, true);

    QCOMPARE(textItems(&plot, "happy, n='7'").value(0)->pos(), QPointF(680, 200));
    QCOMPARE(textItems(&plot, "eat, n='7'").value(0)->pos(), QPointF(680, 215));

    bool dotMarker = false;
    bool lineMarker = false;
    for (QGraphicsItem *item : plotScene(&plot)->items()) {
        if (auto *e = qgraphicsitem_cast<QGraphicsEllipseItem *>(item)) {
            QCOMPARE(e->pos(), QPointF(675, 210));
            QCOMPARE(e->rect(), QRectF(0, 0, 3, 3));
            dotMarker = true;
        }
        auto *l = qgraphicsitem_cast<QGraphicsLineItem *>(item);
        if (l && l->line().x1() > kLegendX) {
            QCOMPARE(l->line(), QLineF(673, 227, 677, 227));
            QCOMPARE(l->pen().widthF(), 3.0);
            lineMarker = true;
        }
    }
    QVERIFY(dotMarker);
    QVERIFY(lineMarker);
}

void TestDataPlot::dotPositions()
{
    // x is scaled by the series' own last point, not by the axis' end.
    DataPlot plot("T", 1.0, 100, "Intensity", nullptr);
    plot.addPointSeries(seriesAt({{0, 0}, {1, 0.5}, {2, 1}}), "s", Qt::red, true);
    plot.showAllInds();

    QList<QPointF> centres;
    for (QGraphicsEllipseItem *dot : allDots(&plot)) {
        QCOMPARE(dot->rect(), QRectF(0, 0, 8, 8));
        centres.append(dot->pos() + QPointF(4, 4));
    }
    std::sort(centres.begin(), centres.end(),
              [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    QCOMPARE(centres, (QList<QPointF>{{20, 460}, {330, 240}, {640, 20}}));
}

void TestDataPlot::dotsAtOneSecondSeriesSitOnTheAxis()
{
    DataPlot plot("T", 1.0, 0.5, "Intensity", nullptr);
    plot.addPointSeries(seriesAt({{0, 0.25}}), "s", Qt::red, true);
    plot.showInd(0);
    const QList<QGraphicsEllipseItem *> all = allDots(&plot);
    QCOMPARE(all.size(), 1);
    QCOMPARE(all[0]->pos() + QPointF(4, 4), QPointF(20, 350));
}

void TestDataPlot::dotDiameter_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<qreal>("diameter");
    QTest::newRow("50") << 50 << 8.0;
    QTest::newRow("51") << 51 << 5.3625;
    QTest::newRow("400") << 400 << 1.0;
    QTest::newRow("401") << 401 << 1.0;
}

void TestDataPlot::dotDiameter()
{
    QFETCH(int, points);
    QFETCH(qreal, diameter);
    DataPlot plot("T", 1.0, points - 1, "Intensity", nullptr);
    plot.addPointSeries(flatSeries(points), "s", Qt::red, true);
    plot.showInd(1);
    const QList<QGraphicsEllipseItem *> all = allDots(&plot);
    QCOMPARE(all.size(), 2);
    for (QGraphicsEllipseItem *dot : all) {
        QCOMPARE(dot->rect().width(), diameter);
        QCOMPARE(dot->rect().height(), diameter);
        // Centred on the point: the first point lies on the y axis.
        if (dot->pos().x() < 20)
            QCOMPARE(dot->pos(), QPointF(20 - diameter / 2, 240 - diameter / 2));
    }
}

void TestDataPlot::segmentsOnlyBetweenConsecutiveSeconds()
{
    DataPlot plot("T", 1.0, 6, "", nullptr);
    plot.addLineSeries(seriesAt({{0, 0.5}, {1, 0.5}, {2, 0.5}, {4, 0.5}, {5, 0.5}, {6, 1}}), "s",
                       Qt::red, true);
    plot.showAllInds();
    const QList<QLineF> lines = segments(&plot, Qt::red);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QLineF(20, 240, 20 + 620.0 / 6, 240));
    QCOMPARE(lines[1].p2(), QPointF(20 + 2 * 620.0 / 6, 240));
    // 2 to 4 is not joined; 4 to 5 and 5 to 6 are.
    QCOMPARE(lines[2].p1(), QPointF(20 + 4 * 620.0 / 6, 240));
    QCOMPARE(lines[3], QLineF(20 + 5 * 620.0 / 6, 240, 640, 20));
    for (QGraphicsItem *item : plotScene(&plot)->items()) {
        auto *l = qgraphicsitem_cast<QGraphicsLineItem *>(item);
        if (l && l->pen().widthF() == 3 && l->line().x1() < kLegendX)
            QCOMPARE(l->pen().capStyle(), Qt::FlatCap);
    }
}

void TestDataPlot::longSeriesDrawnByOneItem()
{
    // Three thousand seconds; the point of second 1500 lies half a second
    // late, which breaks the line on both sides of it.
    auto longSeries = [](qreal y) {
        auto *points = new QList<QPointF *>;
        for (int i = 0; i < 3000; ++i)
            points->append(new QPointF(i == 1500 ? 1500.5 : i, y));
        return points;
    };
    DataPlot plot("T", 1.0, 2999, "", nullptr);
    plot.addPointSeries(longSeries(0.5), "dots", Qt::red, true);
    plot.addLineSeries(longSeries(0.25), "lines", Qt::blue, true);
    plot.showInd(999);

    QList<PlotSeriesItem *> items;
    for (QGraphicsItem *item : plotScene(&plot)->items()) {
        if (auto *seriesItem = dynamic_cast<PlotSeriesItem *>(item))
            items.append(seriesItem);
    }
    QCOMPARE(items.size(), 2);
    QVERIFY(allDots(&plot).isEmpty());
    QVERIFY(segments(&plot, Qt::blue).isEmpty());
    PlotSeriesItem *dotItem = items[0]->kind() == PlotSeriesItem::Dots ? items[0] : items[1];
    PlotSeriesItem *lineItem = dotItem == items[0] ? items[1] : items[0];
    QCOMPARE(dotItem->color(), QColor(Qt::red));
    QCOMPARE(lineItem->color(), QColor(Qt::blue));
    QCOMPARE(dotItem->dots().size(), 1000);
    QCOMPARE(dotItem->dots().first(), QPointF(20, 240));
    QCOMPARE(dotItem->dots().last(), QPointF(20 + 999.0 / 2999 * 620, 240));
    QCOMPARE(lineItem->segments().size(), 999);
    QCOMPARE(lineItem->segments().first(), QLineF(20, 350, 20 + 620.0 / 2999, 350));

    plot.showAllInds();
    QCOMPARE(dotItem->dots().size(), 3000);
    QCOMPARE(lineItem->segments().size(), 2997);
    QCOMPARE(dotItem->dots().last(), QPointF(640, 240));

    // What the items hold is what is painted.
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    plotScene(&plot)->render(&painter, QRectF(0, 0, 640, 480), QRectF(0, 0, 640, 480));
    painter.end();
    int red = 0, blue = 0;
    for (int x = 30; x < 630; ++x) {
        red += qRed(picture.pixel(x, 240)) > 200 && qGreen(picture.pixel(x, 240)) < 100;
        blue += qBlue(picture.pixel(x, 350)) > 200 && qRed(picture.pixel(x, 350)) < 100;
    }
    QVERIFY2(red > 500, qPrintable(QString::number(red)));
    QVERIFY2(blue > 500, qPrintable(QString::number(blue)));
}

void TestDataPlot::showIndRevealsOnlyForward()
{
    DataPlot plot("T", 1.0, 5, "", nullptr);
    plot.addPointSeries(flatSeries(6), "dots", Qt::red, true);
    plot.addLineSeries(flatSeries(6), "lines", Qt::red, true);
    QCOMPARE(dots(&plot, Qt::red).size(), 0);
    QCOMPARE(segments(&plot, Qt::red).size(), 0);

    plot.showInd(3);
    QCOMPARE(dots(&plot, Qt::red).size(), 4);
    QCOMPARE(segments(&plot, Qt::red).size(), 3);

    // A seek backwards leaves the plot as it is.
    plot.showInd(2);
    QCOMPARE(dots(&plot, Qt::red).size(), 4);

    // A series added later is drawn at once up to what is already revealed.
    plot.addPointSeries(flatSeries(6), "late", Qt::blue, true);
    QCOMPARE(dots(&plot, Qt::blue).size(), 4);

    // Playback past the series' end draws what there is and no more.
    plot.showInd(1000000000);
    QCOMPARE(dots(&plot, Qt::red).size(), 6);
    QCOMPARE(dots(&plot, Qt::blue).size(), 6);
    QCOMPARE(segments(&plot, Qt::red).size(), 5);
}

void TestDataPlot::unanimatedSeriesDrawnWhole()
{
    DataPlot plot("T", 1.0, 5, "", nullptr);
    plot.addPointSeries(flatSeries(6), "dots", Qt::red, false);
    plot.addLineSeries(flatSeries(6), "lines", Qt::red, false);
    QCOMPARE(dots(&plot, Qt::red).size(), 6);
    QCOMPARE(segments(&plot, Qt::red).size(), 5);
    // Not registered for revealing, so nothing is drawn twice.
    plot.showInd(5);
    QCOMPARE(dots(&plot, Qt::red).size(), 6);
    QCOMPARE(segments(&plot, Qt::red).size(), 5);
}

void TestDataPlot::showAllInds()
{
    DataPlot empty("T", 1.0, 5, "", nullptr);
    const int items = plotScene(&empty)->items().size();
    empty.showAllInds();
    QCOMPARE(plotScene(&empty)->items().size(), items);

    DataPlot plot("T", 1.0, 5, "", nullptr);
    plot.addPointSeries(flatSeries(3), "short", Qt::red, true);
    plot.addPointSeries(flatSeries(6), "long", Qt::blue, true);
    plot.findChild<QPushButton *>("showAllButton")->click();
    QCOMPARE(dots(&plot, Qt::red).size(), 3);
    QCOMPARE(dots(&plot, Qt::blue).size(), 6);
}

void TestDataPlot::pointerReadout_data()
{
    QTest::addColumn<qreal>("xMax");
    QTest::addColumn<QPointF>("scenePoint");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");

    QTest::newRow("top of the y axis") << 10.0 << QPointF(20, 20) << "x: 0"
                                       << "y: 1";
    QTest::newRow("middle") << 10.0 << QPointF(330, 240) << "x: 5"
                            << "y: 0.5";
    QTest::newRow("end of the x axis") << 10.0 << QPointF(640, 460) << "x: 10"
                                       << "y: 0";
    QTest::newRow("cut to six characters")
        << 100.0 << QPointF(20 + 12.34567 * 6.2, 240) << "x: 12.345"
        << "y: 0.5";
    QTest::newRow("negative left of and below the axes") << 10.0 << QPointF(0, 470) << "x: -0.322"
                                                         << "y: -0.022";
    QTest::newRow("above the y axis") << 10.0 << QPointF(330, 19) << "x: 0"
                                      << "y: 0";
    QTest::newRow("right of the x axis") << 10.0 << QPointF(641, 240) << "x: 0"
                                         << "y: 0";
}

void TestDataPlot::pointerReadout()
{
    QFETCH(qreal, xMax);
    QFETCH(QPointF, scenePoint);
    QFETCH(QString, x);
    QFETCH(QString, y);

    DataPlot plot("T", 2.0, xMax, "Intensity", nullptr);
    auto *scene = qobject_cast<ClickableQGraphicsScene *>(plotScene(&plot));
    QVERIFY(scene);
    emit scene->mouseMoved(scenePoint);
    QCOMPARE(labelText(plot, "xLabel"), x);
    QCOMPARE(labelText(plot, "yLabel"), y);
}

void TestDataPlot::zoomButtons()
{
    DataPlot plot("T", 1.0, 5, "", nullptr);
    QGraphicsView *view = plot.findChild<QGraphicsView *>();
    plot.findChild<QPushButton *>("zoomInButton")->click();
    QCOMPARE(view->transform().m11(), 1.25);
    QCOMPARE(view->transform().m22(), 1.25);
    plot.findChild<QPushButton *>("zoomOutButton")->click();
    QVERIFY(qFuzzyCompare(view->transform().m11(), 1.0));
}

void TestDataPlot::closingDestroysTheWindow()
{
    QPointer<DataPlot> plot = new DataPlot("T", 1.0, 5, "", nullptr);
    plot->addPointSeries(flatSeries(6), "s", Qt::red, true);
    plot->show();
    QVERIFY(QTest::qWaitForWindowExposed(plot));
    plot->close();
    QTRY_VERIFY(plot.isNull());
}

void TestDataPlot::exportPicture_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("warning");

    QTest::newRow("png") << "plot.png" << true << "";
    QTest::newRow("cancelled") << "" << false << "";
    QTest::newRow("no such folder")
        << "missing/plot.png" << false << "The picture could not be saved to %1.";
    QTest::newRow("suffix names no format")
        << "plot.nothing" << false << "The picture could not be saved to %1.";
}

void TestDataPlot::exportPicture()
{
    QFETCH(QString, fileName);
    QFETCH(bool, written);
    QFETCH(QString, warning);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = fileName.isEmpty() ? QString() : dir.filePath(fileName);

    DataPlot plot("T", 1.0, 5, "Intensity", nullptr);
    plot.addPointSeries(flatSeries(6), "s", Qt::red, true);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));

    // Answers the save dialog, then records and closes any box that follows.
    QString dialogCaption;
    QString boxTitle;
    QString boxText;
    QTimer answerer;
    answerer.setInterval(10);
    connect(&answerer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialogCaption = dialog->windowTitle();
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                // Accepted directly: the dialog's own checks would refuse
                // the unwritable names this test needs.
                dialog->findChild<QLineEdit *>("fileNameEdit")->setText(path);
                QMetaObject::invokeMethod(dialog, "done", Q_ARG(int, QDialog::Accepted));
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxTitle = box->windowTitle();
            boxText = box->text();
            box->close();
        }
    });
    answerer.start();
    plot.exportToImage();
    answerer.stop();

    QCOMPARE(dialogCaption, QString("Export Plot"));
    if (warning.isEmpty()) {
        QVERIFY(boxTitle.isEmpty());
    } else {
        QCOMPARE(boxTitle, QString("Export Plot"));
        QCOMPARE(boxText, warning.arg(path));
    }
    QCOMPARE(QFileInfo::exists(path), written);
    if (written) {
        const QImage picture(path);
        QCOMPARE(picture.size(), plot.findChild<QGraphicsView *>()->size());
        // The axes were rendered: the picture is not blank white.
        bool drawn = false;
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < picture.width() && !drawn; ++x)
                drawn = picture.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY(drawn);
    }
}
