/*
 * Runs a map widget through construction, clicks, playback, seeking, zooming, legend use and
 * picture export, and compares what it draws and signals with expected positions, colours and
 * counts. A map test builds a recording frame by frame, constructs the map on it, acts through
 * public calls or synthetic mouse events, and then reads the result from the agent layer, the
 * graphics scene or signal spies. The recording is declared before the map, so the map, which is
 * given a bare pointer to it, is destroyed first. Playback is mostly stepped by hand, so results
 * do not hang on timing. Tests that open a modal dialog start its answering poll first, because
 * the opening call blocks.
 */
#include "agent.h"
#include "agentclicks.h"
#include "agenthover.h"
#include "agentlayer.h"
#include "agenttrail.h"
#include "clickableqgraphicsscene.h"
#include "dialogprompts.h"
#include "emotion.h"
#include "emotionpalette.h"
#include "frame.h"
#include "mappingrawdata.h"
#include "playback.h"
#include "selectionring.h"
#include "spacialandtemporalmapwidget.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

// QSignalSpy hands arguments back as QVariant and data columns are stored as QVariant too, so both
// types need a metatype. The declarations stand at global scope, ahead of the code that calls
// value<Agent *>() or fetches a std::function column.
Q_DECLARE_METATYPE(Agent *)
Q_DECLARE_METATYPE(std::function<void(SpacialAndTemporalMapWidget &)>)

namespace {

using EmotionList = QList<QPair<QString, double>>;

// Builds one agent with the id "agent<number>" and hangs it on the frame. The returned pointer is
// the very object the frame holds, so tests compare it with the pointer a signal carries to tell
// which frame was reported. Without an emotion list the agent is fully happy, which draws as pure
// red.
Agent *addAgent(Frame *frame, int number, const QPointF &position,
                const EmotionList &emotions = {{QStringLiteral("happy"), 1.0}})
{
    auto *agent = new Agent(number, position, QStringLiteral("agent%1").arg(number));
    // The list order is kept: it decides ties between equally strong emotions and the order of
    // names in the legend.
    for (const auto &emotion : emotions)
        agent->addEmotion(new Emotion(emotion.first, emotion.second));
    frame->addAgent(agent);
    return agent;
}

// Finds the view by type among the map's children, so no accessor is needed. The callers use the
// result unchecked, which relies on the map having a QGraphicsView from its construction on.
QGraphicsView *viewOf(const SpacialAndTemporalMapWidget &map)
{
    return map.findChild<QGraphicsView *>();
}

// The selection ring is itself an ellipse item, so a cast by item type cannot tell it from another
// ellipse; the dynamic cast can. A null item gives false.
bool isRing(const QGraphicsEllipseItem *item)
{
    return dynamic_cast<const SelectionRing *>(item);
}

// One agent circle of the frame on screen as the agent layer draws it.
struct DrawnCircle
{
    // Top left corner of the square around the circle, in scene coordinates, not the centre. A
    // circle of diameter 10 centred on (0, 80) has position (-5, 75).
    QPointF position;
    qreal diameter = 0;
    // Full transparency marks an agent that is in the frame but not shown, for example because its
    // emotion is hidden in the legend.
    QColor color;

    QPointF pos() const { return position; }
    QRectF rect() const { return QRectF(0, 0, diameter, diameter); }
    bool isVisible() const { return color.alpha() != 0; }
};

// Turns the layer's own list of circles into scene coordinates, in the layer's order; several
// tests take first() to be the agent added first. Transparent circles are kept, so the size of the
// list counts agents of the frame and not what the eye sees.
QList<DrawnCircle> circles(const SpacialAndTemporalMapWidget &map)
{
    QList<DrawnCircle> result;
    const AgentLayer *layer = agentLayerOf(map);
    for (const AgentLayer::Circle &circle : layer->getCircles()) {
        result.append({layer->mapToScene(QPointF(circle.x, circle.y)), layer->getDiameter(),
                       QColor::fromRgba(circle.color)});
    }
    return result;
}

// Searches the scene for the ring and gives null when there is none. A ring that exists may still
// be hidden, so tests of an absent agent accept either no ring or an invisible one.
QGraphicsEllipseItem *ring(const SpacialAndTemporalMapWidget &map)
{
    for (QGraphicsItem *item : viewOf(map)->scene()->items()) {
        auto *ellipse = qgraphicsitem_cast<QGraphicsEllipseItem *>(item);
        if (ellipse && isRing(ellipse))
            return ellipse;
    }
    return nullptr;
}

// Goes through the item's own mapping, so the result is right wherever the item's origin and
// rectangle lie.
QPointF centreOf(const QGraphicsEllipseItem *item)
{
    return item->mapToScene(item->rect().center());
}

// Adds half the diameter to the top left corner: position (-5, 75) with diameter 10 gives (0, 80).
QPointF centreOf(const DrawnCircle &circle)
{
    return circle.pos() + circle.rect().center();
}

// The circle of the frame on screen whose centre is at the given scene point.
std::optional<DrawnCircle> circleAt(const SpacialAndTemporalMapWidget &map, const QPointF &centre)
{
    // The distance is a sum of the two axis differences, with a tolerance of 1e-4 for rounding in
    // the stored coordinates. Transparent circles match as well, so a hidden agent gives a value
    // whose isVisible() is false, while an agent missing from the frame gives no value at all.
    for (const DrawnCircle &circle : circles(map)) {
        if ((centreOf(circle) - centre).manhattanLength() < 1e-4)
            return circle;
    }
    return std::nullopt;
}

// Sends a press and a release to the viewport, since that is the widget of a graphics view that
// receives mouse events. The scene point is rounded to a whole view pixel on the way. The tests
// that click show the map first, so that the view has its real size and transform.
void clickAt(const SpacialAndTemporalMapWidget &map, const QPointF &scenePoint,
             Qt::MouseButton button = Qt::LeftButton)
{
    QGraphicsView *view = viewOf(map);
    QTest::mouseClick(view->viewport(), button, {}, view->mapFromScene(scenePoint));
}

// Allows each colour channel to be off by one, which covers rounding in conversions between colour
// models. Alpha must match exactly, so a hidden circle does not pass for a shown one of the same
// colour.
bool sameRgb(const QColor &actual, const QColor &expected)
{
    return std::abs(actual.red() - expected.red()) <= 1 &&
           std::abs(actual.green() - expected.green()) <= 1 &&
           std::abs(actual.blue() - expected.blue()) <= 1 && actual.alpha() == expected.alpha();
}

// One playback step, as the running timer makes it.
void playStep(const SpacialAndTemporalMapWidget &map)
{
    // Makes the step directly instead of waiting for the timer, so a test decides exactly how many
    // steps happen between two checks.
    map.getPlayback()->playStep();
}

// Counts playback steps, not frames. The two numbers differ once frames share a time, as such
// frames take a single step.
int clockStep(const SpacialAndTemporalMapWidget &map)
{
    return map.getPlayback()->currentStep();
}

// Runs the handler on the first modal dialog of the given type that opens.
// The poll dies with its owner if no such dialog ever opens.
void answerModal(QObject *owner, const std::function<void(QWidget *)> &handler,
                 const char *className)
{
    // A modal dialog blocks its caller in an event loop of its own, and timers keep firing in that
    // loop. Therefore this must be called before the code that opens the dialog. The handler is
    // copied into the lambda, but className is kept as a bare pointer and has to outlive the poll;
    // string literals do.
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        // Dialogs of another type are left alone and the poll goes on. That lets a test start one
        // poll for a file dialog and one for a message box together, each waiting for its own
        // kind.
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->inherits(className)) {
            // Stopped before the handler runs, so that events processed while the dialog is being
            // answered cannot start the handler a second time. Deletion is deferred because this
            // lambda is still running as part of the timer's signal.
            poll->stop();
            poll->deleteLater();
            handler(modal);
            // A dialog the handler failed to close would hang the test.
            if (modal->isVisible())
                modal->close();
        }
    });
    poll->start(10);
}

// Picks directory/name in the save dialog, or cancels it for an empty name.
void answerFileDialog(QObject *owner, const QString &directory, const QString &name)
{
    // Works on the dialog's own widgets through the QFileDialog interface. An empty name stands
    // for the user pressing Cancel.
    answerModal(
        owner,
        [directory, name](QWidget *widget) {
            auto *dialog = static_cast<QFileDialog *>(widget);
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            // The folder is set before the name, because the name given to selectFile is meant
            // relative to it; "missing/map.png" thus points into a subfolder.
            dialog->setDirectory(directory);
            // The dialog leaves a focused name field alone.
            if (QWidget *focused = dialog->focusWidget())
                focused->clearFocus();
            dialog->selectFile(name);
            // accept() is protected in QFileDialog but public in QDialog. Calling it through the
            // base type compiles, and virtual dispatch still runs the file dialog's version.
            static_cast<QDialog *>(dialog)->accept();
        },
        "QFileDialog");
}

// What a message box said, copied out before the box closes. Both strings stay empty if no box
// appeared, which is how the cancelled export shows that nothing was reported.
struct Box
{
    QString title;
    QString text;
};

// Writes into the caller's Box from inside the poll, so the Box must stay alive until the poll has
// fired or its owner is gone.
void answerMessageBox(QObject *owner, Box *box)
{
    answerModal(
        owner,
        [box](QWidget *widget) {
            auto *messageBox = static_cast<QMessageBox *>(widget);
            box->title = messageBox->windowTitle();
            box->text = messageBox->text();
            messageBox->close();
        },
        "QMessageBox");
}

} // namespace

// Qt Test runs the private slots as tests in the order of declaration, except that initTestCase
// runs once before them and init before each one, for each data row again. A slot whose name ends
// in _data fills the table of the test it is named after.
class TestMapView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void startsStoppedOnFirstFrame();
    void backgroundKeepsItsShape();
    void zoomedBackgroundIsSmooth();
    void unreadablePictureLeavesNoBackground();
    void namedPipeIsNeverOpenedAsPicture();
    void areaKeepsItsShape();
    void borderOnlyWithoutPicture_data();
    void borderOnlyWithoutPicture();
    void emotionColorLookup();

    void position_data();
    void position();
    void colour_data();
    void colour();

    void clickSelects_data();
    void clickSelects();
    void clickRightAfterConstructionReportsFirstFrame();
    void clickOnRingChangesNothing();
    void clickOnBackgroundChangesNothing_data();
    void clickOnBackgroundChangesNothing();
    void selectedAgentReportedOncePerDrawnFrame();
    void clickReportsFrameOnScreen();
    void agentMissingFromShownFrameIsNotShown();
    void agentAppearingLaterIsDrawnAndSelectable();

    void playsThroughAndRewinds();
    void stopShowsFirstFrame();
    void frameShownFollowsEveryChange_data();
    void frameShownFollowsEveryChange();
    void playbackFinishedOnlyAfterLastFramePlayed();
    void seekTime_data();
    void seekTime();
    void paintFrameWithoutShowing();
    void seekWhileStopped_data();
    void seekWhileStopped();
    void seekWhilePlayingDrawsAtOnce();
    void frameRate_data();
    void frameRate();
    void rateChangeReachesTimerAtOnce();
    void timerDrivesPlayback();

    void zoom_data();
    void zoom();

    void exportWritesViewContent();
    void exportAddsChosenSuffix();
    void exportCancelledWritesNothing();
    void exportFailureIsReported_data();
    void exportFailureIsReported();

    void legendListsEmotionsInOrderOfFirstAppearance();
    void unknownEmotionsHaveColoursOfTheirOwn();
    void exportKeepsTheLegendNoteWhole_data();
    void exportKeepsTheLegendNoteWhole();
    void legendClickHidesAgentsOfThatEmotion();
    void legendVisibilityIsRemembered();
    void legendInPaintedFrameOnlyWhenAsked();
    void legendOfFiveHundredEmotionsScrolls();
    void hoverText_data();
    void hoverText();
    void selectById_data();
    void selectById();
    void selectByIdAsSoonAsItAppears();
    void selectionRingShowsInACrowd_data();
    void selectionRingShowsInACrowd();
    void trail_data();
    void trail();
    void trailFollowsFramesAndSelection();
    void stepping_data();
    void stepping();
    void steppingWhilePlayingPauses();
    void loopPlaysOnFromFirstFrame();
    void wheelWithControlZoomsAroundPointer();
    void zoomKeysAndFit();

    void sceneReportsTopmostItem();
    void sceneReportsMovesOnlyWhenTracking_data();
    void sceneReportsMovesOnlyWhenTracking();

private:
    // A member, so that the folder lasts as long as the test object; it is removed together with
    // it.
    QTemporaryDir settingsDir;
    // Three frames, times 0, 1, 2; agent 0 moves right by 20 each frame and
    // agent 1 stays put, on a 100 x 100 area shown on a 100 x 100 scene.
    static std::unique_ptr<MappingRawData> threeFrames();
    // Gives agent 0's x on screen: 10, 30 or 50 for frames 0, 1 and 2 of threeFrames(), or -1 when
    // no visible circle stands on its line.
    static qreal shownX(const SpacialAndTemporalMapWidget &map);
    // A failing QVERIFY inside leaves this helper and not the test that called it; the failure is
    // recorded all the same.
    static void show(SpacialAndTemporalMapWidget &map);
};

void TestMapView::initTestCase()
{
    // The export tests answer the desktop's dialogs, as the window installs them.
    Prompts::install(DialogPrompts::instance());
    // The spies below record these pointer types from signals named by string, so the types must
    // be known by name at run time before the first spy is made.
    qRegisterMetaType<Agent *>();
    qRegisterMetaType<QGraphicsItem *>();
    // The legend's visibility is remembered; the tests keep their own settings.
    QVERIFY(settingsDir.isValid());
    // Organisation, format and path are set before the first QSettings object is created, because
    // a default constructed one takes them up at that moment. Afterwards the settings live as INI
    // files under the temporary folder and the user's own are not touched.
    QCoreApplication::setOrganizationName(QStringLiteral("OrvelleMapViewTest"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
}

void TestMapView::init()
{
    // Legend visibility outlasts a map on purpose. Without clearing it here, a test that hides the
    // legend would change the layout of the map in the tests after it.
    QSettings().clear();
    // The offscreen platform's own notice about size hints is harmless.
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("^(?!This plugin does not support propagateSizeHints)")));
}

std::unique_ptr<MappingRawData> TestMapView::threeFrames()
{
    // The area's y axis points up and the scene's points down. On a 100 x 100 scene agent 1 at
    // (50, 80) is therefore drawn at (50, 20), while agent 0 at y 50 stays at y 50.
    auto data = std::make_unique<MappingRawData>(QPointF(0, 0), QPointF(100, 100));
    for (int i = 0; i < 3; ++i) {
        auto *frame = new Frame(i);
        // The x values are 10, 30 and 50, so one circle's position is enough to tell which frame
        // is on screen.
        addAgent(frame, 0, QPointF(10 + 20 * i, 50));
        addAgent(frame, 1, QPointF(50, 80));
        data->addFrame(frame);
    }
    return data;
}

// Agent 0's circle centre; tells which of threeFrames() is on screen.
qreal TestMapView::shownX(const SpacialAndTemporalMapWidget &map)
{
    // Agent 0 is the one whose centre has y 50; agent 1 is at scene y 20. Transparent circles are
    // passed over.
    for (const DrawnCircle &circle : circles(map)) {
        if (circle.isVisible() && centreOf(circle).y() == 50)
            return centreOf(circle).x();
    }
    return -1;
}

void TestMapView::show(SpacialAndTemporalMapWidget &map)
{
    // The minimum size plus 100 each way leaves the view room beyond what the surrounding controls
    // ask for. The wait matters because a view that has not been laid out yet would map clicks
    // with the wrong transform.
    map.resize(map.minimumSize() + QSize(100, 100));
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));
}

void TestMapView::startsStoppedOnFirstFrame()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);

    // Nothing has been called on the map yet, so these are the starting values: step 0, two frames
    // a second, no agent selected, which is written as -1.
    QCOMPARE(clockStep(map), 0);
    QCOMPARE(map.getFrameRate(), 2.0);
    QVERIFY(!map.isPlaying());
    QCOMPARE(map.getSelectedAgent(), -1);
    QCOMPARE(viewOf(map)->backgroundBrush(), QBrush(Qt::white));
    QVERIFY(viewOf(map)->renderHints() & QPainter::Antialiasing);

    // The first frame is drawn before anything is played.
    QCOMPARE(map.getShownFrameIndex(), 0);
    QCOMPARE(map.getShownTime(), 0.0);
    // Area (10, 50) stays at scene (10, 50), and area (50, 80) lands at (50, 100 - 80).
    QVERIFY(circleAt(map, QPointF(10, 50)));
    QVERIFY(circleAt(map, QPointF(50, 20)));
}

void TestMapView::backgroundKeepsItsShape()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("area.png"));
    // A picture twice as wide as it is high. The width limits the factor: 100 / 4 = 25, against
    // 100 / 2 = 50 for the height. It becomes 100 x 50, and the free 50 units of height are split
    // into 25 above and 25 below.
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(path));

    auto data = threeFrames();
    data->setBackgroundImage(path);
    SpacialAndTemporalMapWidget map(data.get(), 200, 100);

    // The square area becomes a 100 x 100 scene; the 2 : 1 picture is scaled
    // by one factor and centred on it.
    QCOMPARE(viewOf(map)->sceneRect(), QRectF(0, 0, 100, 100));
    QList<QGraphicsPixmapItem *> pixmaps;
    for (QGraphicsItem *item : viewOf(map)->scene()->items())
        if (auto *pixmap = qgraphicsitem_cast<QGraphicsPixmapItem *>(item))
            pixmaps.append(pixmap);
    QCOMPARE(pixmaps.size(), 1);
    QCOMPARE(pixmaps.first()->sceneBoundingRect(), QRectF(0, 25, 100, 50));
    // Without a picture the view has a white brush behind the scene; with one set the brush is
    // gone.
    QCOMPARE(viewOf(map)->backgroundBrush().style(), Qt::NoBrush);
}

// A 2 x 2 checkerboard zoomed in: drawn smooth, its squares blend into greys
// between them; drawn as blocks, only black and white show.
void TestMapView::zoomedBackgroundIsSmooth()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Saved as PNG because it is lossless: the four source pixels must stay pure black and white,
    // or grey could come from the file itself.
    const QString path = dir.filePath(QStringLiteral("checks.png"));
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(1, 1, qRgb(0, 0, 0));
    picture.setPixel(1, 0, qRgb(255, 255, 255));
    picture.setPixel(0, 1, qRgb(255, 255, 255));
    QVERIFY(picture.save(path));

    // The one agent stands in a corner, out of the zoomed view.
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    auto *frame = new Frame(0);
    addAgent(frame, 0, QPointF(0, 0));
    data.addFrame(frame);
    data.setBackgroundImage(path);
    SpacialAndTemporalMapWidget map(&data, 300, 300);
    map.setLegendVisible(false);
    show(map);
    // The highest level, 1.25 to the power 10 or about 9.3 times the fitted size. The middle of
    // the view then lies across the soft transition between the squares.
    map.setZoom(20);
    QVERIFY(viewOf(map)->renderHints() & QPainter::SmoothPixmapTransform);

    const QImage shown = viewOf(map)->viewport()->grab().toImage();
    int greys = 0;
    int counted = 0;
    // Counts over the middle half of each axis, well away from the view's edges. Levels of 30 or
    // less and 225 or more count as black and white, so slight blurring along an edge does not
    // make up the quarter of greys that is asked for.
    for (int y = shown.height() / 4; y < shown.height() * 3 / 4; ++y) {
        for (int x = shown.width() / 4; x < shown.width() * 3 / 4; ++x) {
            const int level = qGray(shown.pixel(x, y));
            ++counted;
            if (level > 30 && level < 225)
                ++greys;
        }
    }
    QVERIFY2(greys > counted / 4, qPrintable(QStringLiteral("%1 of %2").arg(greys).arg(counted)));
}

void TestMapView::areaKeepsItsShape()
{
    // A square area in the window's 500 x 281: both axes get one factor.
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    auto *frame = new Frame(0);
    addAgent(frame, 0, QPointF(0, 0));
    addAgent(frame, 1, QPointF(100, 100));
    addAgent(frame, 2, QPointF(50, 25));
    data.addFrame(frame);
    SpacialAndTemporalMapWidget map(&data, 500, 281);

    // The height limits the factor: 281 / 100 = 2.81 against 500 / 100 = 5. Both axes use 2.81, so
    // the scene is 281 wide and not 500.
    QCOMPARE(viewOf(map)->sceneRect(), QRectF(0, 0, 281, 281));
    QVERIFY(circleAt(map, QPointF(0, 281)));
    QVERIFY(circleAt(map, QPointF(281, 0)));
    // Agent 2 at (50, 25): x is 50 * 2.81 = 140.5, and y is 281 - 25 * 2.81 = 210.75.
    QVERIFY(circleAt(map, QPointF(140.5, 210.75)));

    // Shown, the view fits the whole area with margins on the long side.
    map.resize(900, 400);
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));
    QGraphicsView *view = viewOf(map);
    const QRect area = view->mapFromScene(view->sceneRect()).boundingRect();
    // One pixel of slack on each side covers the rounding of mapFromScene to whole pixels. The
    // height check then makes sure the area really fills the short side and is not merely
    // somewhere inside.
    QVERIFY(view->viewport()->rect().adjusted(-1, -1, 1, 1).contains(area));
    QVERIFY2(area.height() >= view->viewport()->height() - 2,
             qPrintable(QString::number(area.height())));
    QCOMPARE(view->transform().m11(), view->transform().m22());
}

void TestMapView::borderOnlyWithoutPicture_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("border");
    QTest::newRow("no picture") << QString() << true;
    // A picture that cannot be read is treated like a missing one as far as the border goes.
    QTest::newRow("unreadable picture") << QStringLiteral("/nonexistent/area.png") << true;
    QTest::newRow("picture") << QStringLiteral("area.png") << false;
}

void TestMapView::borderOnlyWithoutPicture()
{
    QFETCH(QString, picture);
    QFETCH(bool, border);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto data = threeFrames();
    // Only the relative name is turned into a real file. The absolute path is passed on as it is,
    // and the empty string means that no picture was chosen.
    if (!picture.isEmpty() && !picture.startsWith('/')) {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::green);
        picture = dir.filePath(picture);
        QVERIFY(image.save(picture));
    }
    data->setBackgroundImage(picture);
    SpacialAndTemporalMapWidget map(data.get(), 200, 100);

    int borders = 0;
    for (QGraphicsItem *item : viewOf(map)->scene()->items()) {
        // The border is recognised by its looks: the exact scene rectangle, a drawn outline and no
        // fill. The fill matters for the search, as a filled rectangle of that size would be
        // something else.
        auto *rect = qgraphicsitem_cast<QGraphicsRectItem *>(item);
        if (rect && rect->rect() == QRectF(0, 0, 100, 100) && rect->pen().style() != Qt::NoPen &&
            rect->brush().style() == Qt::NoBrush)
            ++borders;
    }
    QCOMPARE(borders, border ? 1 : 0);
}

void TestMapView::unreadablePictureLeavesNoBackground()
{
    auto data = threeFrames();
    data->setBackgroundImage(QStringLiteral("/nonexistent/area.png"));
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);

    // The brush tells this case from a recording without any picture, where it is white: once a
    // path is set the brush is empty, even though the file could not be loaded. The agents must be
    // drawn regardless.
    QCOMPARE(viewOf(map)->backgroundBrush().style(), Qt::NoBrush);
    map.seek(0);
    QVERIFY(circleAt(map, QPointF(10, 50)));
}

void TestMapView::namedPipeIsNeverOpenedAsPicture()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("area.png"));
    // A named pipe has a normal path and here even a picture's suffix, but opening it for reading
    // blocks until some process opens it for writing. A check of the name alone would not notice
    // the difference.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    auto data = threeFrames();
    data->setBackgroundImage(pipe);
    // Opening the pipe to read would wait for a writer; this one comes after
    // a while, so that a map that opens it still ends, late.
    std::thread writer([pipe] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        // Without O_NONBLOCK this open would itself wait for a reader. With it the call fails at
        // once when nobody has the pipe open, which is the expected case, and the negative handle
        // is then not closed.
        const int handle = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (handle >= 0)
            ::close(handle);
    });
    QElapsedTimer clock;
    clock.start();
    {
        SpacialAndTemporalMapWidget map(data.get(), 100, 100);
        QCOMPARE(viewOf(map)->backgroundBrush().style(), Qt::NoBrush);
    }
    // Read before the join, so the writer's 1.5 seconds of sleep are not counted. A map that had
    // waited for the writer would show at least about 1500 ms, well above the limit of 1000.
    const qint64 elapsed = clock.elapsed();
    writer.join();
    QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
}

void TestMapView::emotionColorLookup()
{
    auto data = threeFrames();
    // Set before the map is built, so the map uses it. The colour for "fear" below is set
    // afterwards and must not reach the map, which keeps answering with the colour it had at
    // construction.
    data->setEmotionColor(QStringLiteral("calm"), QColor(1, 2, 3));
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    data->setEmotionColor(QStringLiteral("fear"), QColor(9, 9, 9));

    QCOMPARE(map.getEmotionColor(QStringLiteral("fear")), QColor(122, 27, 224));
    QCOMPARE(map.getEmotionColor(QStringLiteral("calm")), QColor(1, 2, 3));
    // Names are compared with their case, and the lookup answers black for a name it has no colour
    // for, the empty one included.
    QCOMPARE(map.getEmotionColor(QStringLiteral("Fear")), QColor(Qt::black));
    QCOMPARE(map.getEmotionColor(QString()), QColor(Qt::black));
}

void TestMapView::position_data()
{
    QTest::addColumn<QPointF>("lowerLeft");
    QTest::addColumn<QPointF>("upperRight");
    QTest::addColumn<QPointF>("agent");
    QTest::addColumn<QPointF>("expectedPos");

    // The factor for the 50 x 20 area is the smaller of 200 / 50 = 4 and 100 / 20 = 5. The middle
    // agent (25, 10) gets its centre at (100, 80 - 40) and its origin at (95, 35).
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A 50 x 20 area in 200 x 100 keeps its shape: scene 200 x 80. Circles
    // of size 10: the item's origin is 5 up and left of the centre.
    QTest::newRow("lower-left corner")
        << QPointF(0, 0) << QPointF(50, 20) << QPointF(0, 0) << QPointF(-5, 75);
    // The centre is at (200, 0), the scene's corner, so a quarter of the circle lies inside the
    // scene and its origin has a negative y.
    QTest::newRow("upper-right corner")
        << QPointF(0, 0) << QPointF(50, 20) << QPointF(50, 20) << QPointF(195, -5);
    QTest::newRow("middle") << QPointF(0, 0) << QPointF(50, 20) << QPointF(25, 10)
                            << QPointF(95, 35);
    // Only the extent matters: the stored position is not shifted.
    QTest::newRow("area away from the origin")
        << QPointF(10, 20) << QPointF(60, 40) << QPointF(25, 10) << QPointF(95, 35);
    // The scene is still 200 x 80, but both extents are negative and the signs are kept. The
    // centre is at x = 25 * -4 = -100 and y = 80 + 5 * 4 = 100; taking off the radius of 5 gives
    // (-105, 95).
    QTest::newRow("flipped area") << QPointF(50, 20) << QPointF(0, 0) << QPointF(25, 5)
                                  << QPointF(-105, 95);
    // Without a usable extent the scene keeps the size asked for.
    QTest::newRow("zero width") << QPointF(5, 0) << QPointF(5, 20) << QPointF(5, 10)
                                << QPointF(0, 45);
    // Here y would be a division by zero. An axis without a finite result puts the circle's origin
    // at 0 rather than at -5, while x is worked out as usual: centre 0, origin -5.
    QTest::newRow("zero height") << QPointF(0, 3) << QPointF(50, 3) << QPointF(0, 3)
                                 << QPointF(-5, 0);
    // Each axis is handled for itself: the unusable x becomes origin 0, while y 10 still gives 80
    // - 40 - 5 = 35. The two infinity rows show the same on either axis.
    QTest::newRow("nan x") << QPointF(0, 0) << QPointF(50, 20) << QPointF(nan, 10)
                           << QPointF(0, 35);
    QTest::newRow("inf y") << QPointF(0, 0) << QPointF(50, 20) << QPointF(25, inf)
                           << QPointF(95, 0);
    QTest::newRow("-inf x") << QPointF(0, 0) << QPointF(50, 20) << QPointF(-inf, 10)
                            << QPointF(0, 35);
}

void TestMapView::position()
{
    QFETCH(QPointF, lowerLeft);
    QFETCH(QPointF, upperRight);
    QFETCH(QPointF, agent);
    QFETCH(QPointF, expectedPos);

    MappingRawData data(lowerLeft, upperRight);
    auto *frame = new Frame(0);
    addAgent(frame, 0, agent);
    data.addFrame(frame);
    SpacialAndTemporalMapWidget map(&data, 200, 100);
    map.seek(0);

    // A single agent in a single frame, so a second circle would mean that something was drawn
    // twice. The rectangle check also fixes the default diameter at 10.
    const QList<DrawnCircle> items = circles(map);
    QCOMPARE(items.size(), 1);
    QVERIFY2(
        (items.first().pos() - expectedPos).manhattanLength() < 1e-4,
        qPrintable(
            QStringLiteral("%1 %2").arg(items.first().pos().x()).arg(items.first().pos().y())));
    QCOMPARE(items.first().rect(), QRectF(0, 0, 10, 10));
}

// The expected colours follow one rule: the table colour's HSL lightness plus 0.35 * (1 -
// intensity), held between 0 and 1. Red has lightness 0.5; at intensity 0.6 it rises to 0.64,
// which gives (255, 71, 71). The drawn emotion is the strongest of the agent's list.
void TestMapView::colour_data()
{
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QColor>("tableColour");
    QTest::addColumn<EmotionList>("emotions");
    QTest::addColumn<QColor>("expected");

    const QString none;
    const QString happy = QStringLiteral("happy");
    const QString unhappy = QStringLiteral("unhappy");
    const QString fear = QStringLiteral("fear");
    // What an agent without emotions gets: black's lightness 0 plus the full 0.35, and 0.35 * 255
    // is 89.
    const QColor grey(89, 89, 89);

    QTest::newRow("full intensity keeps the table colour")
        << none << QColor() << EmotionList{{happy, 1}} << QColor(255, 0, 0);
    QTest::newRow("zero intensity lightens")
        << none << QColor() << EmotionList{{happy, 0}} << QColor(255, 178, 178);
    // Both names are in the table, so the result is pure blue with no trace of the weaker
    // emotion's red.
    QTest::newRow("strongest emotion decides")
        << none << QColor() << EmotionList{{happy, 0.2}, {unhappy, 1}} << QColor(0, 0, 255);
    // With equal intensities the one listed first wins, so the circle is a light red and not a
    // light blue.
    QTest::newRow("tie takes the first")
        << none << QColor() << EmotionList{{happy, 0.6}, {unhappy, 0.6}} << QColor(255, 71, 71);
    // HSV saturation, not HSL, goes into the drawn colour.
    QTest::newRow("fear at full intensity")
        << none << QColor() << EmotionList{{fear, 1}} << QColor(122, 15, 236);
    // The table colour (122, 27, 224) has HSV saturation 197 / 224 = 0.88, which is then used as
    // HSL saturation. With lightness raised from 0.49 to 0.84 this gives (213, 179, 250); at full
    // intensity the same swap turns (122, 27, 224) into (122, 15, 236).
    QTest::newRow("fear at zero intensity")
        << none << QColor() << EmotionList{{fear, 0}} << QColor(213, 179, 250);
    // A name the table lacks gets a colour of its own, the palette's first
    // when it is the recording's only emotion; weak, it is lighter too.
    QTest::newRow("name outside the table at full intensity")
        << none << QColor() << EmotionList{{QStringLiteral("bored"), 1}} << QColor(220, 9, 9);
    // The palette colour (220, 9, 9) has lightness 0.45, so intensity 0 raises it to 0.80.
    QTest::newRow("name outside the table at zero intensity")
        << none << QColor() << EmotionList{{QStringLiteral("bored"), 0}} << QColor(251, 157, 157);
    // "Happy" is not the table's "happy": it is handled like any unlisted name and gets the same
    // colour as "bored" in the row before.
    QTest::newRow("names are case-sensitive")
        << none << QColor() << EmotionList{{QStringLiteral("Happy"), 0}} << QColor(251, 157, 157);
    QTest::newRow("no emotions") << none << QColor() << EmotionList{} << grey;
    // 0.5 + 0.35 * (1 - 5) is -0.9, which is held at 0. The intensity itself is not cut to 1, or
    // the result would be plain red.
    QTest::newRow("intensity above one darkens to black")
        << none << QColor() << EmotionList{{happy, 5}} << QColor(0, 0, 0);
    // 0.5 + 0.35 * 2 is 1.2, which is held at 1, hence white.
    QTest::newRow("negative intensity lightens to white")
        << none << QColor() << EmotionList{{happy, -1}} << QColor(255, 255, 255);
    // A comparison with NaN is false whichever way it is written, so such an intensity has to be
    // handled on purpose. The expected colour is the one of intensity 0.
    QTest::newRow("nan intensity counts as zero")
        << none << QColor() << EmotionList{{happy, std::numeric_limits<double>::quiet_NaN()}}
        << QColor(255, 178, 178);
    QTest::newRow("replaced table colour")
        << happy << QColor(0, 128, 0) << EmotionList{{happy, 1}} << QColor(0, 128, 0);
    // sameRgb compares alpha exactly, so the row fails if the table's alpha of 100 reaches the
    // circle. Alpha is needed for another purpose here: 0 marks a hidden agent.
    QTest::newRow("table alpha is dropped")
        << happy << QColor(255, 0, 0, 100) << EmotionList{{happy, 1}} << QColor(255, 0, 0);
    QTest::newRow("white stays white when weak")
        << QStringLiteral("calm") << QColor(Qt::white) << EmotionList{{QStringLiteral("calm"), 0}}
        << QColor(255, 255, 255);
    // An invalid QColor is set for the name, and the agent still gets the palette's first colour,
    // just as if the table had no entry.
    QTest::newRow("invalid table colour counts as none")
        << QStringLiteral("odd") << QColor() << EmotionList{{QStringLiteral("odd"), 0}}
        << QColor(251, 157, 157);
}

void TestMapView::colour()
{
    QFETCH(QString, tableName);
    QFETCH(QColor, tableColour);
    QFETCH(EmotionList, emotions);
    QFETCH(QColor, expected);

    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    // The colour goes in before the map is built, since a later change would not reach the map. An
    // empty table name marks the rows that use the built-in table.
    if (!tableName.isEmpty())
        data.setEmotionColor(tableName, tableColour);
    auto *frame = new Frame(0);
    addAgent(frame, 0, QPointF(50, 50), emotions);
    data.addFrame(frame);
    SpacialAndTemporalMapWidget map(&data, 100, 100);
    map.seek(0);

    const QList<DrawnCircle> items = circles(map);
    QCOMPARE(items.size(), 1);
    const QColor drawn = items.first().color;
    QVERIFY2(sameRgb(drawn, expected), qPrintable(drawn.name(QColor::HexArgb)));
}

void TestMapView::clickSelects_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
}

void TestMapView::clickSelects()
{
    QFETCH(Qt::MouseButton, button);
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    show(map);
    map.seek(0);
    // Created after the seek, so that reports made while the frame was drawn are not counted.
    QSignalSpy info(&map, SIGNAL(adicionalInfoChanged(Agent *)));

    clickAt(map, QPointF(50, 20), button);

    QCOMPARE(map.getSelectedAgent(), 1);
    QCOMPARE(info.size(), 1);
    // Each frame holds Agent objects of its own, so comparing pointers proves that the report came
    // from frame 0 and not from the same agent in a later frame.
    QCOMPARE(info.first().first().value<Agent *>(), data->getFrames().at(0)->getAgents().at(1));
    QGraphicsEllipseItem *marker = ring(map);
    QVERIFY(marker);
    // A diameter of 14 puts the outline 7 from the centre, and with a pen of 2 the ring covers 6
    // to 8. That leaves a gap of 1 around the circle's radius of 5.
    QCOMPARE(marker->rect().size(), QSizeF(14, 14));
    QCOMPARE(centreOf(marker), QPointF(50, 20));
    QCOMPARE(marker->pen().widthF(), 2.0);
    // The fill has to be fully transparent, or the ring would paint over the agent it marks.
    QCOMPARE(marker->brush().color().alpha(), 0);

    // Another agent moves the selection and keeps a single ring.
    clickAt(map, QPointF(10, 50), button);
    QCOMPARE(map.getSelectedAgent(), 0);
    QCOMPARE(info.size(), 2);
    QCOMPARE(centreOf(ring(map)), QPointF(10, 50));
    QCOMPARE(circles(map).size(), 2);
    // Counts the rings in the whole scene, because ring() stops at the first one and would not
    // notice a leftover from the earlier selection.
    int rings = 0;
    for (QGraphicsItem *item : viewOf(map)->scene()->items()) {
        auto *ellipse = qgraphicsitem_cast<QGraphicsEllipseItem *>(item);
        rings += ellipse && isRing(ellipse) ? 1 : 0;
    }
    QCOMPARE(rings, 1);
}

void TestMapView::clickRightAfterConstructionReportsFirstFrame()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    show(map);
    // No seek or step comes before the click, so the map must already know which frame it drew
    // while it was constructed.
    QSignalSpy info(&map, SIGNAL(adicionalInfoChanged(Agent *)));

    clickAt(map, QPointF(50, 20));

    QCOMPARE(map.getSelectedAgent(), 1);
    QCOMPARE(info.size(), 1);
    QCOMPARE(info.first().first().value<Agent *>(), data->getFrames().at(0)->getAgents().at(1));
}

void TestMapView::clickOnRingChangesNothing()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    show(map);
    map.seek(0);
    clickAt(map, QPointF(50, 20));
    QSignalSpy info(&map, SIGNAL(adicionalInfoChanged(Agent *)));

    // The circle lies under the pointer as before, yet the click neither reports again nor clears
    // the selection.
    clickAt(map, QPointF(50, 20));
    QCOMPARE(info.size(), 0);
    QCOMPARE(map.getSelectedAgent(), 1);

    // After the next frame the circle lies above the ring again.
    playStep(map);
    // Drawing a frame with a selected agent in it reports that agent too. Clearing the spy leaves
    // just the report made by the click.
    info.clear();
    clickAt(map, QPointF(50, 20));
    QCOMPARE(info.size(), 1);
}

void TestMapView::clickOnBackgroundChangesNothing_data()
{
    QTest::addColumn<bool>("picture");
    QTest::newRow("white") << false;
    QTest::newRow("picture") << true;
}

void TestMapView::clickOnBackgroundChangesNothing()
{
    QFETCH(bool, picture);
    QTemporaryDir dir;
    auto data = threeFrames();
    if (picture) {
        const QString path = dir.filePath(QStringLiteral("area.png"));
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(path));
        // With a picture the click hits the pixmap item instead of empty scene, which is a
        // different path through the scene and must have the same outcome.
        data->setBackgroundImage(path);
    }
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    show(map);
    map.seek(0);
    QSignalSpy info(&map, SIGNAL(adicionalInfoChanged(Agent *)));

    // Scene point (80, 80) is far from both agents, whose circles of radius 5 are centred on (10,
    // 50) and (50, 20).
    clickAt(map, QPointF(80, 80));

    QCOMPARE(info.size(), 0);
    QCOMPARE(map.getSelectedAgent(), -1);
    QVERIFY(!ring(map));
}

void TestMapView::selectedAgentReportedOncePerDrawnFrame()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    show(map);
    map.seek(0);
    clickAt(map, QPointF(10, 50));
    QSignalSpy info(&map, SIGNAL(adicionalInfoChanged(Agent *)));

    map.tooglePlay();
    // Agent 0 moves from x 10 to 30, so the ring has to follow it, and the report must carry the
    // object from frame 1. Exactly one report a frame matters to listeners that refresh on each
    // one.
    playStep(map);
    QCOMPARE(info.size(), 1);
    QCOMPARE(info.last().first().value<Agent *>(), data->getFrames().at(1)->getAgents().at(0));
    QCOMPARE(centreOf(ring(map)), QPointF(30, 50));
    playStep(map);
    QCOMPARE(info.size(), 2);
    QCOMPARE(info.last().first().value<Agent *>(), data->getFrames().at(2)->getAgents().at(0));
    QCOMPARE(centreOf(ring(map)), QPointF(50, 50));
}

void TestMapView::clickReportsFrameOnScreen()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    show(map);
    map.tooglePlay();
    // Two steps lead from frame 0 to frame 2, the last, and playback switches itself off there.
    for (int i = 0; i < 2; ++i)
        playStep(map);
    QVERIFY(!map.isPlaying());
    QSignalSpy info(&map, SIGNAL(adicionalInfoChanged(Agent *)));

    // Ended: the last frame is on screen.
    clickAt(map, QPointF(50, 20));
    QCOMPARE(info.size(), 1);
    // Agent 1 stands at the same place in all three frames, so its position cannot tell them
    // apart; the pointer can.
    QCOMPARE(info.last().first().value<Agent *>(), data->getFrames().at(2)->getAgents().at(1));

    // Played again from the first frame and paused after the second: that
    // frame is on screen.
    map.tooglePlay();
    // Starting again after the end goes back to frame 0, so one step leads to frame 1, where agent
    // 0 stands at x 30.
    playStep(map);
    map.tooglePlay();
    info.clear();
    clickAt(map, QPointF(30, 50));
    QCOMPARE(info.size(), 1);
    QCOMPARE(info.last().first().value<Agent *>(), data->getFrames().at(1)->getAgents().at(0));
}

void TestMapView::agentMissingFromShownFrameIsNotShown()
{
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    auto *first = new Frame(0);
    addAgent(first, 0, QPointF(20, 50));
    addAgent(first, 1, QPointF(80, 50));
    data.addFrame(first);
    auto *second = new Frame(1);
    // Agent 1 is left out of the second frame while it is the selected one.
    addAgent(second, 0, QPointF(30, 50));
    data.addFrame(second);
    SpacialAndTemporalMapWidget map(&data, 100, 100);
    show(map);
    clickAt(map, QPointF(80, 50));
    QCOMPARE(map.getSelectedAgent(), 1);
    QSignalSpy info(&map, SIGNAL(adicionalInfoChanged(Agent *)));
    QSignalSpy absent(&map, SIGNAL(selectedAgentAbsent(QString)));

    map.seek(1);

    // Its circle of the first frame is gone, and so is the ring.
    QVERIFY(!circleAt(map, QPointF(80, 50)) || !circleAt(map, QPointF(80, 50))->isVisible());
    QVERIFY(!ring(map) || !ring(map)->isVisible());
    // The map has no agent object to report for this frame, so it sends the id through the other
    // signal instead, once.
    QCOMPARE(info.size(), 0);
    QCOMPARE(absent.size(), 1);
    QCOMPARE(absent.first().first().toString(), QStringLiteral("agent1"));

    // Clicks the spot where the agent stood in the frame before: nothing of it may be left there
    // to select.
    clickAt(map, QPointF(80, 50));
    QCOMPARE(info.size(), 0);
}

void TestMapView::agentAppearingLaterIsDrawnAndSelectable()
{
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    auto *first = new Frame(0);
    addAgent(first, 0, QPointF(20, 50));
    data.addFrame(first);
    auto *second = new Frame(1);
    addAgent(second, 0, QPointF(30, 50));
    // Kept for the pointer comparison below. Its blue also differs from the default red, so a
    // circle that was reused without new colours would be noticed.
    Agent *newcomer = addAgent(second, 1, QPointF(70, 50), {{QStringLiteral("unhappy"), 1}});
    data.addFrame(second);
    SpacialAndTemporalMapWidget map(&data, 100, 100);
    show(map);
    QCOMPARE(circles(map).size(), 1);

    map.seek(1);
    const std::optional<DrawnCircle> circle = circleAt(map, QPointF(70, 50));
    QVERIFY(circle);
    QVERIFY(sameRgb(circle->color, QColor(0, 0, 255)));
    QCOMPARE(agentLayerOf(map)->cursor().shape(), Qt::PointingHandCursor);

    QSignalSpy info(&map, SIGNAL(adicionalInfoChanged(Agent *)));
    clickAt(map, QPointF(70, 50));
    QCOMPARE(map.getSelectedAgent(), 1);
    QCOMPARE(info.size(), 1);
    QCOMPARE(info.first().first().value<Agent *>(), newcomer);

    // Playing on, twice through, keeps one circle per agent.
    for (int i = 0; i < 2; ++i) {
        // The seek left the last frame on screen and so does each pass of the loop, so toggling
        // starts again from frame 0 both times.
        map.tooglePlay();
        QCOMPARE(map.getShownFrameIndex(), 0);
        playStep(map);
        QCOMPARE(map.getShownFrameIndex(), 1);
    }
    // Two passes over the frames must not leave circles behind from the frames drawn before.
    QCOMPARE(circles(map).size(), 2);
}

void TestMapView::playsThroughAndRewinds()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    QSignalSpy ticks(&map, SIGNAL(tick(qreal)));

    map.tooglePlay();
    QVERIFY(map.isPlaying());
    // Starting alone sends no tick: the first frame was on screen already, and a tick reports a
    // frame reached during playback.
    QCOMPARE(ticks.size(), 0);
    QCOMPARE(shownX(map), 10.0);
    for (int i = 1; i < 3; ++i) {
        // Each step sends one tick with the new frame's time, here 1 and then 2, and moves agent 0
        // on by 20.
        playStep(map);
        QCOMPARE(ticks.size(), i);
        QCOMPARE(ticks.last().first().toReal(), qreal(i));
        QCOMPARE(shownX(map), 10.0 + 20 * i);
        QCOMPARE(clockStep(map), i);
    }
    QVERIFY(!map.isPlaying());

    // Ended: playing again starts from the first frame, and plays on from it.
    map.tooglePlay();
    // The restart put frame 0 on screen without a tick, so the next step makes the third tick,
    // with time 1.
    QVERIFY(map.isPlaying());
    QCOMPARE(shownX(map), 10.0);
    QCOMPARE(clockStep(map), 0);
    playStep(map);
    QCOMPARE(ticks.size(), 3);
    QCOMPARE(ticks.last().first().toReal(), 1.0);
    QCOMPARE(shownX(map), 30.0);

    // A step while stopped draws without a tick.
    map.tooglePlay();
    QVERIFY(!map.isPlaying());
    playStep(map);
    QCOMPARE(ticks.size(), 3);
    QCOMPARE(shownX(map), 50.0);
}

void TestMapView::stopShowsFirstFrame()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    // Half of the way over steps 0 to 2 is step 1, so stop() has a frame to leave and a change to
    // report.
    map.seek(0.5);
    QCOMPARE(shownX(map), 30.0);
    QSignalSpy ticks(&map, SIGNAL(tick(qreal)));
    QSignalSpy shown(&map, SIGNAL(frameShown(int, qreal)));

    // Playback starts from the sought frame, which is not the last, so nothing is redrawn here.
    // The single frameShown signal counted below therefore comes from stop().
    map.tooglePlay();
    map.stop();
    QVERIFY(!map.isPlaying());
    QCOMPARE(clockStep(map), 0);
    QCOMPARE(shownX(map), 10.0);
    QCOMPARE(map.getShownFrameIndex(), 0);
    QCOMPARE(ticks.size(), 0);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().at(0).toInt(), 0);

    // The next start plays from the first frame.
    map.tooglePlay();
    QCOMPARE(shownX(map), 10.0);
    playStep(map);
    QCOMPARE(shownX(map), 30.0);
    QCOMPARE(ticks.size(), 1);
    QCOMPARE(ticks.first().first().toReal(), 1.0);
}

void TestMapView::frameShownFollowsEveryChange_data()
{
    QTest::addColumn<std::function<void(SpacialAndTemporalMapWidget &)>>("act");
    QTest::addColumn<int>("index");
    QTest::addColumn<qreal>("time");

    using Act = std::function<void(SpacialAndTemporalMapWidget &)>;
    // The rows hold functions, so one test body can check different ways of changing the frame.
    // Each of them must end on a frame other than the starting one or, for stop, pass through
    // another one first.
    QTest::newRow("playback step") << Act([](SpacialAndTemporalMapWidget &map) {
        map.tooglePlay();
        playStep(map);
    }) << 1 << 1.0;
    QTest::newRow("seek") << Act([](SpacialAndTemporalMapWidget &map) { map.seek(1); }) << 2 << 2.0;
    // Time 1.5 lies between the frames at 1 and 2; the frame shown is the last one that has begun,
    // so index 1 with its own time of 1.0 and not 1.5.
    QTest::newRow("seek time") << Act([](SpacialAndTemporalMapWidget &map) { map.seekTime(1.5); })
                               << 1 << 1.0;
    // Goes to the end first, because stopping on the first frame would leave nothing to change.
    QTest::newRow("stop") << Act([](SpacialAndTemporalMapWidget &map) {
        map.seek(1);
        map.stop();
    }) << 0 << 0.0;
}

// The signal carries the frame now on screen, once per change.
void TestMapView::frameShownFollowsEveryChange()
{
    QFETCH(std::function<void(SpacialAndTemporalMapWidget &)>, act);
    QFETCH(int, index);
    QFETCH(qreal, time);
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    QSignalSpy shown(&map, SIGNAL(frameShown(int, qreal)));

    act(map);

    QVERIFY(!shown.isEmpty());
    // The last signal counts, as the row for stop sends one for its seek and another for the stop
    // itself.
    QCOMPARE(shown.last().at(0).toInt(), index);
    QCOMPARE(shown.last().at(1).toReal(), time);
    QCOMPARE(map.getShownFrameIndex(), index);
    QCOMPARE(map.getShownTime(), time);
    QCOMPARE(shownX(map), 10.0 + 20 * index);
}

void TestMapView::playbackFinishedOnlyAfterLastFramePlayed()
{
    // The last two frames share a time: playback ends on the later one, the
    // last frame of the recording.
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    // Four frames but three different times. A step goes from one time to the next, so the steps
    // show frames 0, 1 and 3, and frame 2 is passed over.
    for (double time : {0.0, 1.0, 2.0, 2.0}) {
        auto *frame = new Frame(time);
        addAgent(frame, 0, QPointF(50, 50));
        data.addFrame(frame);
    }
    SpacialAndTemporalMapWidget map(&data, 100, 100);
    QSignalSpy finished(&map, SIGNAL(playbackFinished()));

    // Reaching the last frame by seeking is not the end of playback and must not announce one.
    map.seek(1);
    QCOMPARE(finished.size(), 0);

    // The seek left the last frame on screen, so starting goes back to the first.
    map.tooglePlay();
    QCOMPARE(map.getShownFrameIndex(), 0);
    playStep(map);
    QCOMPARE(map.getShownFrameIndex(), 1);
    QCOMPARE(finished.size(), 0);
    QVERIFY(map.isPlaying());
    playStep(map);
    // The second step lands on time 2 and shows the later of its two frames, which is also where
    // playback ends.
    QCOMPARE(map.getShownFrameIndex(), 3);
    QCOMPARE(finished.size(), 1);
    QVERIFY(!map.isPlaying());
}

void TestMapView::seekTime_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<qreal>("time");
    QTest::addColumn<int>("index");

    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    // Frame times 0, 0.5, 2, 2, 7; each seek starts from another frame than
    // the one it should show.
    QTest::newRow("before all") << 4 << -1.0 << 0;
    QTest::newRow("first exactly") << 4 << 0.0 << 0;
    QTest::newRow("between") << 4 << 0.7 << 1;
    QTest::newRow("shared time takes the later") << 0 << 2.0 << 3;
    QTest::newRow("just before last") << 0 << 6.9 << 3;
    QTest::newRow("after all") << 0 << 100.0 << 4;
    // NaN has no place among the times, so the frame on screen is kept; falling back to the first
    // frame would show index 0 here.
    QTest::newRow("not a number stays") << 3 << nan << 3;
}

void TestMapView::seekTime()
{
    QFETCH(int, from);
    QFETCH(qreal, time);
    QFETCH(int, index);
    const QList<double> times{0, 0.5, 2, 2, 7};
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    for (int i = 0; i < times.size(); ++i) {
        auto *frame = new Frame(times.at(i));
        addAgent(frame, 0, QPointF(10 + 20 * i, 50));
        data.addFrame(frame);
    }
    SpacialAndTemporalMapWidget map(&data, 100, 100);
    // Steps are counted by time, so the row's frame index is turned into a step through its time:
    // frame 3 has time 2, and the step for time 2 shows frame 3. Frame 2 cannot be a starting
    // point, since the later frame of that time is the one shown.
    map.getPlayback()->seekStep(map.getPlayback()->times().indexOf(times.at(from)));
    QCOMPARE(map.getShownFrameIndex(), from);
    QSignalSpy ticks(&map, SIGNAL(tick(qreal)));

    map.seekTime(time);

    QCOMPARE(map.getShownFrameIndex(), index);
    QCOMPARE(map.getShownTime(), times.at(index));
    QVERIFY(circleAt(map, QPointF(10 + 20 * index, 50)));
    // Playback is not running, so a seek may redraw but must not tick.
    QCOMPARE(ticks.size(), 0);
}

void TestMapView::paintFrameWithoutShowing()
{
    auto data = threeFrames();
    // A diameter of 20 becomes 40 pixels at scale 2, so the sampled centres lie deep inside the
    // circles and clear of their smoothed edges.
    data->setAgentEllipseSize(20);
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    map.seek(0.5);
    QVERIFY(!map.isVisible());

    // A wide target: the square area is fitted in the middle, scaled by 2.
    QImage picture(400, 200, QImage::Format_RGB32);
    // Filled with black first, so that white pixels in the margins prove that the whole target was
    // painted and not just the square in the middle.
    picture.fill(Qt::black);
    QPainter painter(&picture);
    map.paintFrame(&painter, QRectF(0, 0, 400, 200), false);
    painter.end();

    // The 100 x 100 scene at scale 2 is 200 wide and starts at x = (400 - 200) / 2 = 100. Frame 1
    // has agent 0 at (30, 50), which gives pixel (160, 100), and agent 1 at scene (50, 20), which
    // gives pixel (200, 40).
    QCOMPARE(picture.pixelColor(100 + 30 * 2, 50 * 2), QColor(255, 0, 0));
    QCOMPARE(picture.pixelColor(100 + 50 * 2, 20 * 2), QColor(255, 0, 0));
    // Agent 0 of the first frame is not on screen, nor anything outside.
    QCOMPARE(picture.pixelColor(100 + 10 * 2, 50 * 2), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(20, 100), QColor(Qt::white));
}

void TestMapView::seekWhileStopped_data()
{
    QTest::addColumn<qreal>("fraction");
    QTest::addColumn<int>("drawn");

    QTest::newRow("start") << 0.0 << 0;
    QTest::newRow("half") << 0.5 << 2;
    // 0.99 of the last step 4 is 3.96, which goes down to 3: the last frame is reached only at the
    // full fraction.
    QTest::newRow("almost the end") << 0.99 << 3;
    QTest::newRow("end") << 1.0 << 4;
    // Fractions outside 0 to 1 are held at the nearer end, and NaN counts as the start.
    QTest::newRow("below zero") << -3.0 << 0;
    QTest::newRow("above one") << 7.0 << 4;
    QTest::newRow("not a number") << std::numeric_limits<qreal>::quiet_NaN() << 0;
}

void TestMapView::seekWhileStopped()
{
    QFETCH(qreal, fraction);
    QFETCH(int, drawn);

    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    for (int i = 0; i < 5; ++i) {
        // Evenly spaced times, so taking the fraction of the steps or of the time span leads to
        // the same frame.
        auto *frame = new Frame(i * 10);
        addAgent(frame, 0, QPointF(10 + 20 * i, 50));
        data.addFrame(frame);
    }
    SpacialAndTemporalMapWidget map(&data, 100, 100);
    QSignalSpy ticks(&map, SIGNAL(tick(qreal)));

    map.seek(fraction);

    // The circle's centre is at 10 + 20 * drawn, and its origin lies 5 to the left.
    QCOMPARE(circles(map).first().pos().x(), 20.0 * drawn + 5);
    QCOMPARE(clockStep(map), drawn);
    QCOMPARE(ticks.size(), 0);
    QVERIFY(!map.isPlaying());
}

void TestMapView::seekWhilePlayingDrawsAtOnce()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    QSignalSpy ticks(&map, SIGNAL(tick(qreal)));
    map.tooglePlay();
    playStep(map);
    QCOMPARE(shownX(map), 30.0);
    QCOMPARE(ticks.size(), 1);

    // Playing goes on from the frame sought, which is on screen at once.
    map.seek(1.0);
    QCOMPARE(shownX(map), 50.0);
    QCOMPARE(clockStep(map), 2);
    QCOMPARE(ticks.size(), 2);
    QCOMPARE(ticks.last().first().toReal(), 2.0);
    QVERIFY(map.isPlaying());

    playStep(map);
    QCOMPARE(shownX(map), 50.0);
    QCOMPARE(ticks.size(), 2);
    QVERIFY(!map.isPlaying());
}

void TestMapView::frameRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<qreal>("expected");

    QTest::newRow("1") << 1 << 1.0;
    // The rate is kept as a timer interval in whole milliseconds, and the rate read back is worked
    // out from it: 1000 / 3 becomes 333 ms, so 1000 / 333.
    QTest::newRow("3 truncates") << 3 << 1000.0 / 333;
    QTest::newRow("7 truncates") << 7 << 1000.0 / 142;
    // 1000 / 60 is 16.67, cut to 16 ms, which reads back as 62.5. In the same way 400 becomes 2 ms
    // and reads back as 500.
    QTest::newRow("60") << 60 << 62.5;
    QTest::newRow("400") << 400 << 500.0;
    // Zero would divide by zero and a negative rate would give a negative interval, so both leave
    // the default of 2 in place.
    QTest::newRow("0 ignored") << 0 << 2.0;
    QTest::newRow("negative ignored") << -5 << 2.0;
}

void TestMapView::frameRate()
{
    QFETCH(int, rate);
    QFETCH(qreal, expected);
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);

    map.setFrameRate(rate);

    QCOMPARE(map.getFrameRate(), expected);
}

void TestMapView::rateChangeReachesTimerAtOnce()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    auto *timer = map.findChild<QTimer *>(QStringLiteral("playbackTimer"));
    QVERIFY(timer);
    map.tooglePlay();
    // Two frames a second make 500 ms. The timer is found by its object name, which the map has to
    // keep for this test.
    QCOMPARE(timer->interval(), 500);

    // Changed while playing: the running timer must take the new interval at once, without a pause
    // and a restart.
    map.setFrameRate(3);
    QCOMPARE(map.getFrameRate(), 1000.0 / 333);
    QCOMPARE(timer->interval(), 333);
    // A step must leave the interval as it is, and the timer must stay a repeating one, or
    // playback would stop after a single frame.
    playStep(map);
    QCOMPARE(timer->interval(), 333);
    QVERIFY(timer->isActive());
    QVERIFY(!timer->isSingleShot());
}

void TestMapView::timerDrivesPlayback()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    QSignalSpy ticks(&map, SIGNAL(tick(qreal)));
    // An interval of 10 ms keeps the test short; QTRY_COMPARE runs the event loop in which the
    // timer fires.
    map.setFrameRate(100);

    // The first frame is on screen at the start; the timer steps to the other two.
    map.tooglePlay();
    QTRY_COMPARE_WITH_TIMEOUT(ticks.size(), 2, 2000);
    QTRY_VERIFY(!map.isPlaying());
    // Checked once more after playback has ended, to make sure no further tick slipped in beyond
    // the two.
    QCOMPARE(ticks.size(), 2);
    QCOMPARE(shownX(map), 50.0);
}

void TestMapView::zoom_data()
{
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<qreal>("expected");

    QTest::newRow("unchanged") << QList<int>{10} << 1.0;
    // Each level is a factor of 1.25 and level 10 stands for 1: two levels in give 1.25 * 1.25 =
    // 1.5625, and one level out gives 1 / 1.25 = 0.8.
    QTest::newRow("in twice") << QList<int>{12} << 1.5625;
    QTest::newRow("in then out") << QList<int>{12, 9} << 0.8;
    QTest::newRow("far out") << QList<int>{0} << std::pow(1.25, -10);
    // The expected scale depends on the last level alone. Sweeping over the whole range and back
    // must not leave rounding or clamping errors behind.
    QTest::newRow("full sweep") << QList<int>{20, 0, 15} << std::pow(1.25, 5);
    QTest::newRow("step by step") << QList<int>{11, 12, 13, 12} << 1.5625;
}

void TestMapView::zoom()
{
    QFETCH(QList<int>, levels);
    QFETCH(qreal, expected);
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    show(map);
    // Level 10 fits the area into the view; the slider's levels scale from there.
    const qreal fit = viewOf(map)->transform().m11();
    QSignalSpy changed(&map, SIGNAL(zoomLevelChanged(int)));

    for (int level : levels)
        map.setZoom(level);

    const QTransform transform = viewOf(map)->transform();
    // The tolerance grows with the expected scale, so it is equally strict at level 0, about 0.11,
    // and at level 15, about 3.05.
    QVERIFY2(std::abs(transform.m11() - expected * fit) < 1e-9 * expected * fit,
             qPrintable(QString::number(transform.m11() / fit, 'g', 17)));
    QCOMPARE(transform.m22(), transform.m11());
    QCOMPARE(map.getZoomLevel(), levels.last());
}

void TestMapView::exportWritesViewContent()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    // A large circle on the 200 x 200 scene, so that the middle of the picture lies well inside it
    // whatever small shifts the view's frame brings.
    data.setAgentEllipseSize(60);
    auto *frame = new Frame(0);
    addAgent(frame, 0, QPointF(50, 50));
    data.addFrame(frame);
    SpacialAndTemporalMapWidget map(&data, 200, 200);
    map.setLegendVisible(false);
    show(map);
    map.seek(0);

    const QString fileName = dir.filePath(QStringLiteral("map.png"));
    // Must come before exportToImage(), which returns only once its dialog has been answered.
    answerFileDialog(&map, dir.path(), QStringLiteral("map.png"));
    map.exportToImage();

    QImage picture(fileName);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), viewOf(map)->size());
    const QPoint middle(picture.width() / 2, picture.height() / 2);
    QCOMPARE(picture.pixelColor(middle), QColor(255, 0, 0));
    // 50 pixels to the side is outside the circle, so this pixel shows the background and that the
    // circle was not blown up over the picture.
    QCOMPARE(picture.pixelColor(middle + QPoint(50, 0)), QColor(Qt::white));
}

void TestMapView::exportAddsChosenSuffix()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    show(map);

    // A name without a suffix: the export has to add ".png" from the format chosen in the dialog,
    // and no file of the bare name may be left.
    answerFileDialog(&map, dir.path(), QStringLiteral("map21"));
    map.exportToImage();

    QVERIFY(!QImage(dir.filePath(QStringLiteral("map21.png"))).isNull());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("map21"))));
}

void TestMapView::exportCancelledWritesNothing()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    show(map);

    Box box;
    // The empty name makes the helper reject the dialog. The second poll would fill the Box if an
    // error were reported after all.
    answerFileDialog(&map, QString(), QString());
    answerMessageBox(&map, &box);
    map.exportToImage();
    // Gives the 10 ms poll several turns to catch a message box that opens late, after the export
    // has returned.
    QTest::qWait(50);

    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(box.title.isEmpty());
}

void TestMapView::exportFailureIsReported_data()
{
    QTest::addColumn<QString>("relativeName");
    QTest::newRow("no such folder") << QStringLiteral("missing/map.png");
    // The folder exists this time, so the failure comes from the suffix, for which there is no
    // picture format.
    QTest::newRow("unknown format") << QStringLiteral("map.nosuchformat");
}

void TestMapView::exportFailureIsReported()
{
    QFETCH(QString, relativeName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    show(map);

    const QString fileName = dir.filePath(relativeName);
    Box box;
    // Both polls are started up front: the first answers the file dialog, and the second keeps
    // waiting until the message box appears within the same call.
    answerFileDialog(&map, dir.path(), relativeName);
    answerMessageBox(&map, &box);
    map.exportToImage();

    QCOMPARE(box.title, QStringLiteral("Export Map"));
    // The text must name the full path, including the folder that does not exist, so that the user
    // can see what was tried.
    QCOMPARE(box.text,
             QStringLiteral("The picture could not be saved to ") + fileName + QStringLiteral("."));
    QVERIFY(!QFile::exists(fileName));
}

// Frame 0: agent0 fear 0.9 and happy 0.2, agent1 happy 1; frame 1 brings
// the name "calm" and agent1 turns fearful.
static std::unique_ptr<MappingRawData> feelings()
{
    // The strongest emotions are fear and happy in frame 0 and fear for both agents in frame 1.
    // "calm" is in the recording but is nowhere the strongest, so no circle is drawn in its
    // colour.
    auto data = std::make_unique<MappingRawData>(QPointF(0, 0), QPointF(100, 100));
    auto *first = new Frame(0);
    addAgent(first, 0, QPointF(20, 50),
             {{QStringLiteral("fear"), 0.9}, {QStringLiteral("happy"), 0.2}});
    addAgent(first, 1, QPointF(80, 50), {{QStringLiteral("happy"), 1}});
    data->addFrame(first);
    auto *second = new Frame(1);
    addAgent(second, 0, QPointF(20, 50),
             {{QStringLiteral("calm"), 0.1}, {QStringLiteral("fear"), 1}});
    addAgent(second, 1, QPointF(80, 50), {{QStringLiteral("fear"), 1}});
    data->addFrame(second);
    return data;
}

static QListWidget *legendList(const SpacialAndTemporalMapWidget &map)
{
    return map.findChild<QListWidget *>(QStringLiteral("legendList"));
}

void TestMapView::legendListsEmotionsInOrderOfFirstAppearance()
{
    auto data = feelings();
    data->setEmotionColor(QStringLiteral("calm"), QColor(10, 200, 30));
    SpacialAndTemporalMapWidget map(data.get(), 200, 200);

    // The order follows the frames, then the agents, then each agent's list. "calm" first turns up
    // in frame 1 and is listed although frame 0 is on screen: the legend covers the whole
    // recording.
    QCOMPARE(map.getEmotionNames(), (QStringList{"fear", "happy", "calm"}));
    QListWidget *list = legendList(map);
    QVERIFY(list);
    const QList<QColor> colours{QColor(122, 27, 224), QColor(255, 0, 0), QColor(10, 200, 30)};
    QCOMPARE(list->count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(list->item(i)->text(), map.getEmotionNames().at(i));
        // The middle pixel of the 12 x 12 icon is sampled, away from any outline at its edge. The
        // legend shows the plain table colour, without the change that intensity makes on the map.
        const QImage swatch = list->item(i)->icon().pixmap(12, 12).toImage();
        QVERIFY2(sameRgb(swatch.pixelColor(6, 6), colours.at(i)),
                 qPrintable(list->item(i)->text()));
    }
    auto *note = map.findChild<QLabel *>(QStringLiteral("legendNote"));
    QVERIFY(note);
    QVERIFY(note->text().contains(QStringLiteral("weaker")));
    QVERIFY(map.isLegendVisible());
}

void TestMapView::unknownEmotionsHaveColoursOfTheirOwn()
{
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    auto *frame = new Frame(0);
    // Neither name is in the built-in table, and the third agent has no emotion at all, so its
    // grey can be compared with the two generated colours.
    addAgent(frame, 0, QPointF(20, 50), {{QStringLiteral("anger"), 1}});
    addAgent(frame, 1, QPointF(50, 50), {{QStringLiteral("joy"), 1}});
    addAgent(frame, 2, QPointF(80, 50), {});
    data.addFrame(frame);
    SpacialAndTemporalMapWidget map(&data, 100, 100);
    map.seek(0);

    QList<QColor> drawn;
    for (const QPointF centre : {QPointF(20, 50), QPointF(50, 50), QPointF(80, 50)}) {
        const std::optional<DrawnCircle> circle = circleAt(map, centre);
        QVERIFY(circle);
        drawn << circle->color;
    }
    const QColor anger = drawn[0];
    const QColor joy = drawn[1];
    const QColor none = drawn[2];
    // The two generated colours must be far apart from each other, while a smaller distance is
    // enough from the grey of agents without emotions and from black.
    QVERIFY2(EmotionPalette::difference(anger, joy) > 50,
             qPrintable(anger.name() + ' ' + joy.name()));
    QVERIFY(sameRgb(none, QColor(89, 89, 89)));
    for (const QColor &colour : {anger, joy}) {
        QVERIFY2(EmotionPalette::difference(colour, none) > 20, qPrintable(colour.name()));
        QVERIFY2(EmotionPalette::difference(colour, Qt::black) > 20, qPrintable(colour.name()));
    }
    // The legend shows the colours the map is drawn from.
    QListWidget *list = legendList(map);
    QCOMPARE(list->count(), 2);
    for (int i = 0; i < 2; ++i) {
        const QColor colour = map.getEmotionColor(list->item(i)->text());
        QVERIFY(colour.isValid());
        const QImage swatch = list->item(i)->icon().pixmap(12, 12).toImage();
        QVERIFY2(sameRgb(swatch.pixelColor(6, 6), colour), qPrintable(list->item(i)->text()));
    }
    // The map and the recording's palette must give the same answer, or legend and circles could
    // drift apart.
    QCOMPARE(map.getEmotionColor(QStringLiteral("anger")),
             data.getEmotionPalette().color(QStringLiteral("anger")));
}

void TestMapView::exportKeepsTheLegendNoteWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("emotions");
    QTest::newRow("svg, one emotion") << "map.svg" << 1;
    QTest::newRow("svg, 40 emotions") << "map.svg" << 40;
    QTest::newRow("pdf, 40 emotions") << "map.pdf" << 40;
}

void TestMapView::exportKeepsTheLegendNoteWhole()
{
    QFETCH(QString, name);
    QFETCH(int, emotions);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    auto *frame = new Frame(0);
    for (int i = 0; i < emotions; ++i)
        addAgent(frame, i, QPointF(50, 50), {{QStringLiteral("feeling%1").arg(i), 1}});
    data.addFrame(frame);
    SpacialAndTemporalMapWidget map(&data, 150, 150);
    show(map);

    answerFileDialog(&map, dir.path(), name);
    map.exportToImage();

    QString text;
    // An SVG file holds its text as readable characters, so it can be searched directly. A PDF has
    // to go through pdftotext first; the "-" makes it write to standard output.
    if (name.endsWith(QLatin1String(".svg"))) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        text = QString::fromUtf8(file.readAll());
    } else {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        QProcess process;
        process.start(pdftotext, {dir.filePath(name), QStringLiteral("-")});
        QVERIFY(process.waitForFinished());
        text = QString::fromUtf8(process.readAllStandardOutput());
    }
    // Every word of the note is there, none of them elided.
    const QLabel *note = map.findChild<QLabel *>(QStringLiteral("legendNote"));
    // Searched word by word, because the note may be wrapped and its lines stored as separate
    // pieces of text.
    for (const QString &word : note->text().split(' '))
        QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" in ") + text));
}

void TestMapView::legendClickHidesAgentsOfThatEmotion()
{
    auto data = feelings();
    SpacialAndTemporalMapWidget map(data.get(), 200, 200);
    show(map);
    QListWidget *list = legendList(map);
    QSignalSpy info(&map, SIGNAL(adicionalInfoChanged(Agent *)));
    // The rectangle is looked up at each click, so it fits the list's layout at that moment.
    const auto clickEntry = [list](int row) {
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    };

    // Agent 1 is happiest; agent 0's weaker happiness does not count.
    clickEntry(1);
    QVERIFY(map.isEmotionHidden(QStringLiteral("happy")));
    QVERIFY(list->item(1)->font().strikeOut());
    QVERIFY(circleAt(map, QPointF(40, 100))->isVisible());
    QVERIFY(!circleAt(map, QPointF(160, 100))->isVisible());
    // A hidden agent cannot be clicked.
    clickAt(map, QPointF(160, 100));
    QCOMPARE(info.size(), 0);
    QCOMPARE(map.getSelectedAgent(), -1);

    // The next frame: agent 1 is fearful now and shows again.
    map.seek(1);
    QVERIFY(circleAt(map, QPointF(160, 100))->isVisible());

    // Both agents are mostly fearful in this frame, so hiding row 0 removes both. The circles stay
    // in the layer as transparent ones, which is why circleAt() still finds them.
    clickEntry(0);
    QVERIFY(!circleAt(map, QPointF(40, 100))->isVisible());
    QVERIFY(!circleAt(map, QPointF(160, 100))->isVisible());
    clickEntry(0);
    QVERIFY(!list->item(0)->font().strikeOut());
    QVERIFY(circleAt(map, QPointF(40, 100))->isVisible());
    // Clicking in the legend redraws the frame on screen and must not move playback to another
    // one.
    QCOMPARE(map.getShownFrameIndex(), 1);
}

void TestMapView::legendVisibilityIsRemembered()
{
    auto data = threeFrames();
    {
        // The inner scopes end each map before the next one is built, so the state can travel only
        // through the stored settings.
        SpacialAndTemporalMapWidget map(data.get(), 100, 100);
        QSignalSpy changed(&map, SIGNAL(legendVisibleChanged(bool)));
        map.setLegendVisible(false);
        QVERIFY(!map.isLegendVisible());
        QCOMPARE(changed.size(), 1);
    }
    {
        SpacialAndTemporalMapWidget map(data.get(), 100, 100);
        QVERIFY(!map.isLegendVisible());
        // The map itself is not shown, so isVisible() would be false in any case. isVisibleTo()
        // asks whether the list would be visible if the map were, which also covers a hidden
        // parent between the two.
        QVERIFY(legendList(map)->isHidden() || !legendList(map)->isVisibleTo(&map));
        map.setLegendVisible(true);
    }
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    QVERIFY(map.isLegendVisible());
}

void TestMapView::legendInPaintedFrameOnlyWhenAsked()
{
    auto data = feelings();
    data->setEmotionColor(QStringLiteral("calm"), QColor(10, 200, 30));
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    const auto countCalm = [&map](bool withLegend) {
        QImage picture(600, 300, QImage::Format_RGB32);
        // paintFrame() is used without showing the map. The wide 600 x 300 target leaves room
        // beside the square area.
        QPainter painter(&picture);
        map.paintFrame(&painter, QRectF(picture.rect()), withLegend);
        painter.end();
        int found = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                found += picture.pixelColor(x, y) == QColor(10, 200, 30) ? 1 : 0;
        return found;
    };
    // No agent is calm: only the legend's swatch has that colour.
    QVERIFY(countCalm(true) > 0);
    QCOMPARE(countCalm(false), 0);
}

void TestMapView::legendOfFiveHundredEmotionsScrolls()
{
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    auto *frame = new Frame(0);
    EmotionList emotions;
    // Intensities rise from 0 to 499 / 500 = 0.998, so the last entry is the agent's strongest
    // emotion and decides its colour and visibility.
    for (int i = 0; i < 500; ++i)
        emotions << qMakePair(QStringLiteral("emotion%1").arg(i), i / 500.0);
    addAgent(frame, 0, QPointF(50, 50), emotions);
    data.addFrame(frame);
    SpacialAndTemporalMapWidget map(&data, 300, 300);
    show(map);
    QListWidget *list = legendList(map);
    QCOMPARE(list->count(), 500);
    // A maximum above 0 means that the list scrolls inside the map rather than growing with its
    // entries.
    QVERIFY(list->verticalScrollBar()->maximum() > 0);

    // The last one is the strongest: reached by scrolling, it hides the agent.
    list->scrollToItem(list->item(499));
    // Item rectangles are relative to the viewport, so the click can hit the last entry only after
    // the scrolling.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(499)).center());
    QVERIFY(map.isEmotionHidden(QStringLiteral("emotion499")));
    QVERIFY(!circleAt(map, QPointF(150, 150))->isVisible());
}

void TestMapView::hoverText_data()
{
    QTest::addColumn<QPointF>("scenePoint");
    QTest::addColumn<bool>("hideFear");
    QTest::addColumn<QString>("text");
    // The text has three lines: the id, the strongest emotion with its intensity, and the position
    // in area units. Scene point (40, 100) is area (20, 50) at scale 2 with y flipped.
    QTest::newRow("strongest emotion and position")
        << QPointF(40, 100) << false << QStringLiteral("agent0\nfear 0.9\nat 20 50");
    QTest::newRow("other agent") << QPointF(160, 100) << false
                                 << QStringLiteral("agent1\nhappy 1\nat 80 50");
    QTest::newRow("off every circle") << QPointF(100, 20) << false << QString();
    // With fear hidden agent 0 is not on screen, so pointing at its place must give no text.
    QTest::newRow("hidden agent") << QPointF(40, 100) << true << QString();
    // An id of 10000 characters is cut to 79 and an ellipsis, 80 in all, so that the tip stays
    // small. Area (50, 20) is scene (100, 200 - 40).
    QTest::newRow("long id cut") << QPointF(100, 160) << false
                                 << QString(79, QChar('x')) + QChar(0x2026) +
                                        QStringLiteral("\nhappy 1\nat 50 20");
}

void TestMapView::hoverText()
{
    QFETCH(QPointF, scenePoint);
    QFETCH(bool, hideFear);
    QFETCH(QString, text);
    auto data = feelings();
    // Added to the first frame before the map is built, so the map draws it with the two agents
    // that feelings() provides.
    auto *longId = new Agent(2, QPointF(50, 20), QString(10000, QChar('x')));
    longId->addEmotion(new Emotion(QStringLiteral("happy"), 1));
    data->getFrames().first()->addAgent(longId);
    SpacialAndTemporalMapWidget map(data.get(), 200, 200);
    show(map);
    if (hideFear)
        map.toggleEmotion(QStringLiteral("fear"));
    auto *hover = map.findChild<AgentHover *>();
    QVERIFY(hover);

    // textAt() takes a point in view pixels, so the scene point is mapped first. Asking it
    // directly avoids waiting for a tip to pop up.
    QCOMPARE(hover->textAt(viewOf(map)->mapFromScene(scenePoint)), text);
}

void TestMapView::selectById_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("number");
    const QString longId(10000, QChar('x'));
    QTest::newRow("known") << QStringLiteral("b") << true << 1;
    QTest::newRow("unknown") << QStringLiteral("nobody") << false << -1;
    // No agent has an empty id here, so the empty string must fail like any unknown one.
    QTest::newRow("empty") << QString() << false << -1;
    QTest::newRow("ten thousand characters") << longId << true << 2;
}

void TestMapView::selectById()
{
    QFETCH(QString, id);
    QFETCH(bool, known);
    QFETCH(int, number);
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    auto *frame = new Frame(0);
    const QStringList ids{QStringLiteral("a"), QStringLiteral("b"), QString(10000, QChar('x'))};
    for (int i = 0; i < ids.size(); ++i) {
        auto *agent = new Agent(i, QPointF(20 + 30 * i, 50), ids.at(i));
        agent->addEmotion(new Emotion(QStringLiteral("happy"), 1));
        frame->addAgent(agent);
    }
    data.addFrame(frame);
    SpacialAndTemporalMapWidget map(&data, 100, 100);
    QSignalSpy info(&map, SIGNAL(adicionalInfoChanged(Agent *)));

    QCOMPARE(map.selectAgentById(id), known);

    // A failed search leaves the selection at -1 and sends no report. A found agent is reported
    // and ringed at once, without the map being shown or a frame being redrawn by the test.
    QCOMPARE(map.getSelectedAgent(), number);
    QCOMPARE(info.size(), known ? 1 : 0);
    QCOMPARE(bool(ring(map)), known);
    if (known) {
        QCOMPARE(info.first().first().value<Agent *>()->getId(), id);
        QCOMPARE(centreOf(ring(map)), QPointF(20 + 30 * number, 50));
    }
}

void TestMapView::selectionRingShowsInACrowd_data()
{
    QTest::addColumn<QColor>("selected");
    QTest::addColumn<QColor>("crowd");
    QTest::addColumn<bool>("onScreen");
    // A crowd of the circle's own tone hides a ring of that tone.
    QTest::newRow("light circle in a light crowd, picture")
        << QColor(250, 230, 40) << QColor(245, 245, 245) << false;
    QTest::newRow("dark circle in a dark crowd, picture")
        << QColor(20, 20, 90) << QColor(10, 60, 10) << false;
    QTest::newRow("light circle in a light crowd, screen")
        << QColor(250, 230, 40) << QColor(240, 240, 200) << true;
    QTest::newRow("dark circle in a dark crowd, screen")
        << QColor(20, 20, 90) << QColor(30, 30, 120) << true;
}

void TestMapView::selectionRingShowsInACrowd()
{
    QFETCH(QColor, selected);
    QFETCH(QColor, crowd);
    QFETCH(bool, onScreen);
    // The selected agent first, eight drawn after it all around, covering
    // where its ring goes.
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    data.setEmotionColor(QStringLiteral("calm"), selected);
    data.setEmotionColor(QStringLiteral("fear"), crowd);
    auto *frame = new Frame(0);
    addAgent(frame, 0, QPointF(50, 50), {{QStringLiteral("calm"), 1.0}});
    // The neighbours stand 6 from the middle, 45 degrees apart, with radius 5. Each covers the
    // distances 1 to 11 in its own direction, and together they bury the whole band from 6 to 8
    // where the ring runs, unless the ring is drawn above them.
    for (int i = 0; i < 8; ++i) {
        const qreal angle = i * M_PI / 4;
        addAgent(frame, i + 1, QPointF(50 + 6 * std::cos(angle), 50 + 6 * std::sin(angle)),
                 {{QStringLiteral("fear"), 1.0}});
    }
    data.addFrame(frame);
    SpacialAndTemporalMapWidget map(&data, 100, 100);
    show(map);
    QVERIFY(map.selectAgentById(QStringLiteral("agent0")));
    // The agent added first is the first circle in the layer's list.
    const QColor drawn = circles(map).first().color;

    // The ring's middle line, 7 from the circle's centre, seen from the
    // screen or in a picture four times the scene's size.
    QImage picture;
    std::function<QPoint(const QPointF &)> pixelOf;
    if (onScreen) {
        // Near enough for the ring to be pixels wide.
        map.setZoom(16);
        QGraphicsView *view = viewOf(map);
        // Centred after zooming, since the level alone does not say which part of the scene is
        // visible. The repaint then brings the viewport up to date before it is grabbed.
        view->centerOn(QPointF(50, 50));
        view->viewport()->repaint();
        picture = view->viewport()->grab().toImage();
        pixelOf = [view](const QPointF &scene) { return view->mapFromScene(scene); };
    } else {
        picture = QImage(400, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&picture);
        map.paintFrame(&painter, QRectF(0, 0, 400, 400), false);
        painter.end();
        // The 100 x 100 scene fills the 400 x 400 target exactly, so scene points map to pixels by
        // a factor of 4 with no margin.
        pixelOf = [](const QPointF &scene) { return (scene * 4).toPoint(); };
    }
    const QPointF centre = centreOf(*circleAt(map, centreOf(ring(map))));
    const QColor ringColour = SelectionRing::contrastingWith(drawn.rgba());
    // The ring must differ from its own circle by at least 100 grey levels of 255. Below, each
    // sample may be up to 60 off the ring colour, which leaves room for smoothing but not for a
    // neighbour's colour.
    QVERIFY(std::abs(qGray(ringColour.rgb()) - qGray(drawn.rgb())) >= 100);
    for (int i = 0; i < 16; ++i) {
        // 16 samples around the ring, turned by 0.1 so that they do not fall exactly on the lines
        // through the neighbours' centres.
        const qreal angle = i * M_PI / 8 + 0.1;
        const QPointF onRing = centre + 7 * QPointF(std::cos(angle), std::sin(angle));
        const QColor seen = picture.pixelColor(pixelOf(onRing));
        QVERIFY2(std::abs(qGray(seen.rgb()) - qGray(ringColour.rgb())) < 60,
                 qPrintable(QStringLiteral("%1 at %2").arg(seen.name()).arg(i)));
    }
}

void TestMapView::selectByIdAsSoonAsItAppears()
{
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    auto *first = new Frame(0);
    addAgent(first, 0, QPointF(20, 50));
    data.addFrame(first);
    auto *second = new Frame(1);
    addAgent(second, 0, QPointF(20, 50));
    Agent *newcomer = addAgent(second, 1, QPointF(70, 50));
    data.addFrame(second);
    SpacialAndTemporalMapWidget map(&data, 100, 100);
    QSignalSpy info(&map, SIGNAL(adicionalInfoChanged(Agent *)));
    QSignalSpy absent(&map, SIGNAL(selectedAgentAbsent(QString)));

    // The id is looked up in the whole recording, so an agent that is absent from the frame on
    // screen can be selected. The call succeeds, but the absence is reported in place of an agent.
    QVERIFY(map.selectAgentById(QStringLiteral("agent1")));
    QCOMPARE(absent.size(), 1);
    QCOMPARE(info.size(), 0);
    QVERIFY(!ring(map) || !ring(map)->isVisible());

    // Drawing the first frame that has the agent completes the selection: it is reported and gets
    // its ring without a further call.
    map.stepForward();
    QCOMPARE(info.size(), 1);
    QCOMPARE(info.first().first().value<Agent *>(), newcomer);
    QVERIFY(ring(map) && ring(map)->isVisible());
    QCOMPARE(centreOf(ring(map)), QPointF(70, 50));
}

static QGraphicsPathItem *trailOf(const SpacialAndTemporalMapWidget &map)
{
    // Takes the topmost path item, whatever its exact class; the tests cast it to AgentTrail and
    // check the result.
    for (QGraphicsItem *item : viewOf(map)->scene()->items())
        if (auto *path = qgraphicsitem_cast<QGraphicsPathItem *>(item))
            return path;
    return nullptr;
}

void TestMapView::trail_data()
{
    QTest::addColumn<qreal>("seconds");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QList<qreal>>("ages");
    // Agent 0 of threeFrames() at its third frame, time 2.
    QTest::newRow("off") << 0.0 << QList<QPointF>{} << QList<qreal>{};
    // The trail covers the times from 2 - 1.5 = 0.5 to 2, so frames 1 and 2. Age is the time
    // passed divided by the trail's length: (2 - 1) / 1.5 for the older point and 0 for the
    // newest.
    QTest::newRow("one and a half seconds")
        << 1.5 << QList<QPointF>{{30, 50}, {50, 50}} << QList<qreal>{1 / 1.5, 0};
    // A frame exactly as old as the trail is long still belongs to it, with age 1.
    QTest::newRow("exactly two seconds")
        << 2.0 << QList<QPointF>{{10, 50}, {30, 50}, {50, 50}} << QList<qreal>{1, 0.5, 0};
    // Ages are measured against the length asked for and not the part that is filled: 2 / 100 =
    // 0.02 for the first frame.
    QTest::newRow("longer than the recording")
        << 100.0 << QList<QPointF>{{10, 50}, {30, 50}, {50, 50}} << QList<qreal>{0.02, 0.01, 0};
    QTest::newRow("negative is off") << -3.0 << QList<QPointF>{} << QList<qreal>{};
}

void TestMapView::trail()
{
    QFETCH(qreal, seconds);
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<qreal>, ages);
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    map.selectAgentById(QStringLiteral("agent0"));
    // Set before the seek, so the trail has to be rebuilt when the frame changes and not just when
    // its length is set.
    map.setTrailSeconds(seconds);
    map.seek(1);

    auto *trail = dynamic_cast<AgentTrail *>(trailOf(map));
    QVERIFY(trail);
    QCOMPARE(trail->getPoints().size(), points.size());
    for (int i = 0; i < points.size(); ++i) {
        QCOMPARE(trail->getPoints().at(i).position, points.at(i));
        QVERIFY(std::abs(trail->getPoints().at(i).age - ages.at(i)) < 1e-9);
    }
    // With the trail off, the item stays in the scene with an empty path, so it is still found
    // above but paints nothing.
    QCOMPARE(trail->path().isEmpty(), points.isEmpty());
}

void TestMapView::trailFollowsFramesAndSelection()
{
    // Agent 1 is in the middle frame only: a trail of one point.
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    for (int i = 0; i < 3; ++i) {
        auto *frame = new Frame(i);
        addAgent(frame, 0, QPointF(10 + 20 * i, 50));
        if (i == 1)
            addAgent(frame, 1, QPointF(70, 70));
        data.addFrame(frame);
    }
    SpacialAndTemporalMapWidget map(&data, 100, 100);
    map.setTrailSeconds(5);
    // Looked up once, before any selection. The same item must serve for every change that
    // follows, since the pointer is used until the end of the test.
    auto *trail = dynamic_cast<AgentTrail *>(trailOf(map));
    QVERIFY(trail);
    QVERIFY(trail->getPoints().isEmpty());

    map.selectAgentById(QStringLiteral("agent1"));
    map.stepForward();
    QCOMPARE(trail->getPoints().size(), 1);
    // Agent 1 is missing from the last frame, yet its point from time 1 lies within the 5 seconds
    // and remains.
    map.stepForward();
    QCOMPARE(trail->getPoints().size(), 1);

    map.selectAgentById(QStringLiteral("agent0"));
    // Selecting another agent rebuilds the trail at once: three frames up to the current one give
    // three points. Stepping back then drops the point of the frame that now lies ahead.
    QCOMPARE(trail->getPoints().size(), 3);
    map.stepBack();
    QCOMPARE(trail->getPoints().size(), 2);

    // The trail is part of a painted frame.
    map.setLegendVisible(false);
    QImage picture(100, 100, QImage::Format_RGB32);
    QPainter painter(&picture);
    map.paintFrame(&painter, QRectF(0, 0, 100, 100), false);
    painter.end();
    // Halfway between the trail's points at x 10 and 30. The ring around agent 0 reaches from 22
    // to 38, so neither it nor the circle touches this pixel; a grey that is darker than the
    // background must come from the trail.
    const QColor between = picture.pixelColor(20, 50);
    QVERIFY2(between.red() < 200 && between.red() == between.blue(), qPrintable(between.name()));
}

void TestMapView::stepping_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("shown");
    QTest::newRow("forward") << 1 << "forward" << 2;
    QTest::newRow("forward past the end") << 4 << "forward" << 4;
    QTest::newRow("back") << 3 << "back" << 2;
    QTest::newRow("back past the start") << 0 << "back" << 0;
    QTest::newRow("first") << 3 << "first" << 0;
    QTest::newRow("last") << 1 << "last" << 4;
}

void TestMapView::stepping()
{
    QFETCH(int, start);
    QFETCH(QString, action);
    QFETCH(int, shown);
    MappingRawData data(QPointF(0, 0), QPointF(100, 100));
    for (int i = 0; i < 5; ++i) {
        auto *frame = new Frame(i * 0.5);
        addAgent(frame, 0, QPointF(10 + 20 * i, 50));
        data.addFrame(frame);
    }
    SpacialAndTemporalMapWidget map(&data, 100, 100);
    // Frames are half a second apart, so the start frame's time is start * 0.5. This is done
    // before the spy is made and is not counted.
    map.seekTime(start * 0.5);
    QSignalSpy frames(&map, SIGNAL(frameShown(int, qreal)));

    if (action == "forward")
        map.stepForward();
    else if (action == "back")
        map.stepBack();
    else if (action == "first")
        map.showFirstFrame();
    else
        map.showLastFrame();

    QCOMPARE(map.getShownFrameIndex(), shown);
    // Reported once when the frame changes; a step that the ends hold back
    // leaves the frame on screen and reports nothing.
    QCOMPARE(frames.size(), shown == start ? 0 : 1);
    if (!frames.isEmpty())
        QCOMPARE(frames.first().at(1).toReal(), shown * 0.5);
    QVERIFY(circleAt(map, QPointF(10 + 20 * shown, 50)));
    // Playing goes on from the frame after the one shown; from the last it
    // starts again at the first.
    map.tooglePlay();
    // On the last frame toggling has already gone back to frame 0, which is what is checked. A
    // step here would move on to frame 1.
    if (shown < 4)
        playStep(map);
    QCOMPARE(map.getShownFrameIndex(), shown == 4 ? 0 : shown + 1);
}

void TestMapView::steppingWhilePlayingPauses()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    map.tooglePlay();
    playStep(map);
    QCOMPARE(map.getShownFrameIndex(), 1);

    // Stepping by hand takes over from playback: it pauses first and then goes back from frame 1
    // to frame 0.
    map.stepBack();
    QVERIFY(!map.isPlaying());
    QCOMPARE(map.getShownFrameIndex(), 0);
}

void TestMapView::loopPlaysOnFromFirstFrame()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    QSignalSpy finished(&map, SIGNAL(playbackFinished()));
    map.setLooping(true);
    map.tooglePlay();
    // The steps show frames 1, 2 and then 0 again. Reaching the last frame does not end playback
    // while looping, so nothing is announced.
    for (int i = 0; i < 3; ++i)
        playStep(map);
    QVERIFY(map.isPlaying());
    QCOMPARE(map.getShownFrameIndex(), 0);
    QCOMPARE(finished.size(), 0);

    // Switched off during playback: the next two steps go to frames 1 and 2, and this time the end
    // counts and is announced once.
    map.setLooping(false);
    playStep(map);
    playStep(map);
    QVERIFY(!map.isPlaying());
    QCOMPARE(finished.size(), 1);
}

void TestMapView::wheelWithControlZoomsAroundPointer()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    map.setLegendVisible(false);
    show(map);
    QGraphicsView *view = viewOf(map);
    const qreal fit = view->transform().m11();
    // Zoomed in far enough that the view can scroll both ways.
    map.setZoom(16);
    view->centerOn(QPointF(50, 50));
    QSignalSpy changed(&map, SIGNAL(zoomLevelChanged(int)));
    // Away from the view's centre on purpose. Zooming by 1.5625 around the centre instead would
    // shift the scene point under the pointer by about 4 units, far above the limit of 1 checked
    // below.
    const QPoint pointer = view->mapFromScene(QPointF(45, 40));
    const auto wheel = [&](Qt::KeyboardModifiers modifiers, int delta) {
        // A delta of 120 is one notch of a usual mouse wheel and should change the zoom by one
        // level.
        QWheelEvent event(pointer, view->viewport()->mapToGlobal(pointer), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &event);
    };
    // Mapped back from the whole pixel, because the pointer was rounded and no longer stands
    // exactly for (45, 40).
    const QPointF before = view->mapToScene(pointer);

    wheel(Qt::ControlModifier, 120);
    wheel(Qt::ControlModifier, 120);
    QCOMPARE(map.getZoomLevel(), 18);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().first().toInt(), 18);
    // Level 18 is 8 levels above the fitted one, so the scale is 1.25 to the power 8, about 5.96,
    // times the fitted scale.
    QVERIFY(std::abs(view->transform().m11() - fit * std::pow(1.25, 8)) < 1e-9);
    const QPointF after = view->mapToScene(pointer);
    QVERIFY2(QLineF(after, before).length() < 1,
             qPrintable(QString("%1 %2").arg(after.x()).arg(after.y())));

    // Without Control the wheel does not zoom.
    wheel(Qt::NoModifier, 120);
    QCOMPARE(map.getZoomLevel(), 18);
    wheel(Qt::ControlModifier, -120);
    QCOMPARE(map.getZoomLevel(), 17);
}

void TestMapView::zoomKeysAndFit()
{
    auto data = threeFrames();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    map.setLegendVisible(false);
    show(map);
    QSignalSpy changed(&map, SIGNAL(zoomLevelChanged(int)));
    const qreal fit = viewOf(map)->transform().m11();

    map.zoomIn();
    map.zoomIn();
    QCOMPARE(map.getZoomLevel(), 12);
    // Keys have no pointer to zoom around, so the middle of the view must stay where it was,
    // within 2 units for rounding and scroll steps.
    const QPointF centre = viewOf(map)->mapToScene(viewOf(map)->viewport()->rect().center());
    QVERIFY2(QLineF(centre, QPointF(50, 50)).length() < 2,
             qPrintable(QString("%1 %2").arg(centre.x()).arg(centre.y())));
    map.zoomOut();
    QCOMPARE(map.getZoomLevel(), 11);
    // 30 steps from level 11 would lead to 41; the level has to stop at 20.
    for (int i = 0; i < 30; ++i)
        map.zoomIn();
    QCOMPARE(map.getZoomLevel(), 20);

    // Fitting goes back to level 10 and to the scale measured at the start, and it is reported so
    // that a zoom control can follow.
    map.fitArea();
    QCOMPARE(map.getZoomLevel(), 10);
    QCOMPARE(changed.last().first().toInt(), 10);
    QVERIFY(std::abs(viewOf(map)->transform().m11() - fit) < 1e-9);
}

void TestMapView::sceneReportsTopmostItem()
{
    ClickableQGraphicsScene scene(QRectF(0, 0, 100, 100), nullptr);
    // The two rectangles overlap between 20 and 50. The one added later lies on top, so it must be
    // the one reported at (30, 30).
    QGraphicsItem *lower = scene.addRect(0, 0, 50, 50);
    QGraphicsItem *upper = scene.addRect(20, 20, 50, 50);
    QSignalSpy clicked(&scene, SIGNAL(objectClicked(QGraphicsItem *, QPointF)));

    const auto release = [&scene](const QPointF &point, Qt::MouseButton button) {
        // The event is built by hand and sent straight to the scene, so no view, transform or
        // pixel rounding is involved.
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseRelease);
        event.setScenePos(point);
        event.setButton(button);
        QCoreApplication::sendEvent(&scene, &event);
    };
    release(QPointF(30, 30), Qt::MiddleButton);
    release(QPointF(10, 10), Qt::LeftButton);
    release(QPointF(90, 90), Qt::LeftButton);

    // Three releases and two reports: the middle button counts just as the left one does, and the
    // release at (90, 90) hits no item and is not reported.
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(clicked.at(0).first().value<QGraphicsItem *>(), upper);
    QCOMPARE(clicked.at(1).first().value<QGraphicsItem *>(), lower);
    QCOMPARE(clicked.at(0).at(1).toPointF(), QPointF(30, 30));
    QCOMPARE(clicked.at(1).at(1).toPointF(), QPointF(10, 10));
}

void TestMapView::sceneReportsMovesOnlyWhenTracking_data()
{
    QTest::addColumn<bool>("tracking");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

void TestMapView::sceneReportsMovesOnlyWhenTracking()
{
    QFETCH(bool, tracking);
    ClickableQGraphicsScene scene(nullptr);
    // Tracking is off in a new scene; the first row relies on that and calls nothing.
    if (tracking)
        scene.setMouseTracking(true);
    QSignalSpy moved(&scene, SIGNAL(mouseMoved(QPointF)));

    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
    event.setScenePos(QPointF(12.5, -3));
    // Events start out accepted, so the flag is cleared first. What is read after sending then
    // shows whether the scene took the event: it does so only with tracking on.
    event.ignore();
    QCoreApplication::sendEvent(&scene, &event);

    QCOMPARE(moved.size(), tracking ? 1 : 0);
    QCOMPARE(event.isAccepted(), tracking);
    if (tracking)
        QCOMPARE(moved.first().first().toPointF(), QPointF(12.5, -3));
}

// Provides main() with a QApplication, which the widgets need, and runs the slots of the class.
// The moc file is included because a class with Q_OBJECT that is declared in a source file has its
// generated code compiled here.
QTEST_MAIN(TestMapView)
#include "test_mapview.moc"
