/*
 * Drives the whole main window through its widgets and checks that the map, slider, time, play
 * symbol, agent panel and plots agree with one another. Small recordings are put together as XML
 * text; a Viewer writes one into a fresh folder as the default file, builds the window there and
 * offers helpers that find widgets by object name and read what they show. Tests then click, press
 * keys or make single playback steps by hand instead of waiting for the timer. Those that depend
 * on focus or on positions first wait until the window is active or exposed, and layout tests
 * deliver pending layout requests before they measure.
 */
#include "dataplot.h"
#include "orvellemainwindow.h"
#include "playback.h"
#include "plottesthelpers.h"
#include "recordingsession.h"
#include "recordingwriter.h"
#include "spacialandtemporalmapwidget.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCompleter>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProperty>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace {

// Wraps frames into a complete document over an area 100 wide and 50 high with its origin at the
// lower left, which clickAgentAt() relies on. The size attribute stays 0 whatever is passed in;
// the frame counts the tests expect come from the frames themselves.
QByteArray recording(const QByteArray &frames)
{
    return RecordingWriter::document("<geographic_bonduaries><type>2d_carthesian</type>"
                                     "<lower_left><x>0</x><y>0</y></lower_left>"
                                     "<upper_right><x>100</x><y>50</y></upper_right>"
                                     "</geographic_bonduaries>\n"
                                     "<frame_set time_units=\"seg\" size=\"0\">\n" +
                                     frames + "</frame_set>\n");
}

// Two agents over three frames, the last at time 100 so that the time slider
// runs from 0 to 100. Between the frames the walker moves off the area and
// changes every list; the agent "7" has no goals.
const QByteArray twoAgents = recording(
    "<f t=\"0\">"
    "<a n=\"walker\" c=\"50 25\"><el><e n=\"happy\" i=\"0.25\"/><e n=\"fear\" i=\"0.5\"/></el>"
    "<gl><g d=\"find food\"/><g d=\"rest\"/></gl><bl><b d=\"the lake is north\"/></bl></a>"
    "<a n=\"7\" c=\"20 10\"><el><e n=\"hope\" i=\"1\"/></el>"
    "<bl><b d=\"a fox is near\"/><b d=\"the den is south\"/></bl></a></f>\n"
    "<f t=\"1\">"
    "<a n=\"walker\" c=\"12.5 -3\"><el><e n=\"surprise\" i=\"0.0000123\"/>"
    "<e n=\"happy\" i=\"0.333333333\"/></el><gl><g d=\"rest\"/></gl></a>"
    "<a n=\"7\" c=\"20 10\"><el><e n=\"hope\" i=\"0.9\"/></el></a></f>\n"
    "<f t=\"100\">"
    "<a n=\"walker\" c=\"50 25\"><el><e n=\"fear\" i=\"1\"/></el></a>"
    "<a n=\"7\" c=\"20 10\"><el><e n=\"hope\" i=\"0.8\"/></el></a></f>\n");

// One agent in a frame at time 0 and one at the given time.
QByteArray endingAt(const QByteArray &lastTime)
{
    // The time goes into the attribute as written, so "0.75" gives a recording whose end has a
    // fraction.
    const QByteArray agent = "<a n=\"walker\" c=\"50 25\"><el><e n=\"happy\" i=\"1\"/></el></a>";
    return recording("<f t=\"0\">" + agent + "</f>\n<f t=\"" + lastTime + "\">" + agent + "</f>\n");
}

// The first frame is also the last and the slider runs from 0 to 0, the smallest case for playback
// and seeking.
const QByteArray singleFrameAtZero =
    recording("<f t=\"0\"><a n=\"walker\" c=\"50 25\"><el><e n=\"happy\" i=\"1\"/></el></a></f>\n");

// The five texts stand in the order in which Viewer::panel() reads them: id, coordinates,
// emotions, goals, beliefs.
const QStringList walkerAtStart{"walker", "50 25", "happy 0.25|fear 0.5", "find food|rest",
                                "the lake is north"};
const QStringList walkerAtSecondFrame{"walker", "12.5 -3", "surprise 1.23e-05|happy 0.333333",
                                      "rest", ""};
const QStringList agentSevenAtStart{"7", "20 10", "hope 1", "", "a fox is near|the den is south"};

// The window as the program builds it, over a recording found as the default
// file in a fresh working directory.
class Viewer
{
public:
    // The file must be in place before the window is built, because the window looks for it while
    // it is being constructed. A failed load ends the whole test program: a QVERIFY here would
    // merely leave the constructor, and the test would go on with a window that has no map.
    explicit Viewer(const QByteArray &map)
    {
        folder.write(QStringLiteral("emotional_map.xml"), map);
        window = std::make_unique<OrvelleMainWindow>();
        if (window->startOutcome().failed)
            qFatal("the recording did not load");
    }
    // The window goes before the folder it was started in.
    ~Viewer() { window.reset(); }

    // Ends the program when the name is unknown, so callers can use the result without a check.
    // The type counts too: the right name on a widget of another class is not found.
    template <class T> T *find(const char *name) const
    {
        T *child = window->findChild<T *>(QString::fromLatin1(name));
        if (!child)
            qFatal("no widget %s", name);
        return child;
    }
    // Gives null when the window holds no map, unlike find(). With one recording loaded there is
    // one map to find.
    SpacialAndTemporalMapWidget *map() const
    {
        return window->findChild<SpacialAndTemporalMapWidget *>();
    }
    QTimer *timer() const { return window->findChild<QTimer *>("playbackTimer"); }
    QSlider *slider() const { return find<QSlider>("mapSlider"); }
    QPushButton *playPause() const { return find<QPushButton>("playPauseButton"); }
    QString timeText() const { return find<QTextBrowser>("currentTimeTextBrowser")->toPlainText(); }

    // One playback step, as the running timer makes it.
    void step() const { window->getPlayback()->playStep(); }

    // A click on the map where an agent stands at these area coordinates.
    void clickAgentAt(qreal x, qreal y) const
    {
        // Scene heights grow downwards and area heights upwards, so y is turned over. The agent at
        // 20, 10 is clicked at scene point 100, 200 and the walker at 50, 25 at 250, 125. The view
        // then turns the scene point into a pixel by its current scale and scroll position, so the
        // window should be laid out first.
        auto *view = map()->findChild<QGraphicsView *>();
        // The 100 x 50 area keeps its shape in the 500 x 281 scene: 500 x 250.
        const QPointF scenePoint(x / 100 * 500, (1 - y / 50) * 250);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(scenePoint));
    }

    // The agent panel read top to bottom; list items joined by "|".
    QStringList panel() const
    {
        // A list without items gives an empty text, which is how the expected panels write it.
        const auto items = [this](const char *name) {
            QStringList texts;
            const QListWidget *list = find<QListWidget>(name);
            for (int i = 0; i < list->count(); ++i)
                texts << list->item(i)->text();
            return texts.join('|');
        };
        return {find<QLabel>("nAgentLabel")->text(),
                find<QTextBrowser>("coordsTextBrowser")->toPlainText(), items("emotionListWidget"),
                items("goalListWidget"), items("beliefsListWidget")};
    }

    // Members are destroyed in reverse order, so the folder, declared below, would go first; the
    // destructor resets this pointer to prevent that.
    std::unique_ptr<OrvelleMainWindow> window;

private:
    TemporaryFolder folder;
};

// The user dragging the slider's handle to a value.
void drag(QSlider *slider, int value)
{
    // While the slider is held down, setValue() also emits sliderMoved, which a plain setValue()
    // does not. Dragging to the value it already has emits no move at all.
    slider->setSliderDown(true);
    slider->setValue(value);
    slider->setSliderDown(false);
}

// Style icons are built anew on every request, so they are compared by what
// they show.
QImage picture(const QIcon &icon)
{
    // One fixed size makes the images comparable pixel by pixel.
    return icon.pixmap(QSize(32, 32)).toImage();
}

QImage standard(const OrvelleMainWindow &window, QStyle::StandardPixmap which)
{
    return picture(window.style()->standardIcon(which));
}

} // namespace

// Data rows reach their test by name: the slot ending in "_data" fills the table for the slot
// without that ending.
class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void mapViewInWindow_data();
    void mapViewInWindow();
    void agentPanelFollowsClicksAndFrames();
    void frameShownShowsTimeAndMovesSlider_data();
    void frameShownShowsTimeAndMovesSlider();
    void tickLeavesFocusedSpinBoxAlone();
    void playSymbolFollowsPlayback();
    void playSymbolWaitsForTheRealEnd();
    void stopShowsFirstFrameEverywhere();
    void tickAtZeroOnSingleFrame();
    void mapViewActsBeforeWindow_data();
    void mapViewActsBeforeWindow();
    void sliderMove_data();
    void sliderMove();
    void zeroSpanSliderDoesNotSeek();
    void sliderClicksAndKeys_data();
    void sliderClicksAndKeys();
    void sliderClickWithoutRecording();
    void spaceInFrameRateBox();
    void ticksRevealOpenPlots();
    void steppingFollowedEverywhere_data();
    void steppingFollowedEverywhere();
    void keysBeforeAndAfterLoading();
    void finderSelectsAgent();
    void finderTypingMovesNothing();
    void zoomSliderFollowsMap();
    void captionsAreNotClipped();
    void fitsASmallScreen();
    void navigationRowStaysPutAsTheCounterCounts();
};

// Runs after each test and each data row, also after a failed one. Plots left open would otherwise
// be counted by the next test that asks for openPlots(), such as the one that expects exactly
// three.
void TestControls::cleanup()
{
    qDeleteAll(openPlots());
}

void TestControls::mapViewInWindow_data()
{
    // Passed as text so that the frame information can be compared with the very digits written.
    // The slider counts whole seconds and drops the rest: 12.9 ends at 12, and 0.75 leaves it no
    // span.
    QTest::addColumn<QByteArray>("lastTime");
    QTest::addColumn<int>("sliderMaximum");
    QTest::newRow("fraction dropped") << QByteArray("12.9") << 12;
    QTest::newRow("under a second") << QByteArray("0.75") << 0;
    QTest::newRow("whole") << QByteArray("100") << 100;
}

void TestControls::mapViewInWindow()
{
    QFETCH(QByteArray, lastTime);
    QFETCH(int, sliderMaximum);

    Viewer viewer(endingAt(lastTime));
    SpacialAndTemporalMapWidget *map = viewer.map();
    QVERIFY(map);
    // The one run's map stands in the map box.
    QCOMPARE(viewer.window->getSessions().size(), 1);
    QCOMPARE(viewer.window->getSessions().first()->map(), map);
    QVERIFY(viewer.find<QWidget>("mapGroupBox")->isAncestorOf(map));
    // The minimum size comes from the window's own constant, so the test holds when that is
    // changed.
    QCOMPARE(map->minimumSize(), OrvelleMainWindow::mapMinimumSize);
    QVERIFY(!map->isPlaying());

    QCOMPARE(viewer.slider()->minimum(), 0);
    QCOMPARE(viewer.slider()->maximum(), sliderMaximum);
    QCOMPARE(viewer.slider()->value(), 0);

    QCOMPARE(picture(viewer.playPause()->icon()), standard(*viewer.window, QStyle::SP_MediaPlay));
    auto *stop = viewer.find<QPushButton>("stopButton");
    QCOMPARE(picture(stop->icon()), standard(*viewer.window, QStyle::SP_MediaStop));
    // The buttons carry a symbol alone; a caption beside it would fail here.
    QCOMPARE(viewer.playPause()->text(), QString());
    QCOMPARE(stop->text(), QString());

    // The first frame, its time and the rate are shown before any Play.
    QCOMPARE(map->getShownFrameIndex(), 0);
    QCOMPARE(viewer.timeText(), QStringLiteral("0 sec"));
    QCOMPARE(viewer.find<QSpinBox>("frameRateSpinBox")->value(), 2);
    // The total keeps the fraction that the slider drops: for 12.9 the label says "total 12.9 sec"
    // while the slider ends at 12.
    QCOMPARE(viewer.find<QLabel>("frameInfoLabel")->text(),
             QStringLiteral("Frame 1 / 2, total %1 sec").arg(QString::fromLatin1(lastTime)));
}

void TestControls::agentPanelFollowsClicksAndFrames()
{
    Viewer viewer(twoAgents);
    // The click below is turned into a pixel of the map view, so the window must have its real
    // layout first.
    viewer.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.window.get()));

    viewer.clickAgentAt(20, 10);
    QCOMPARE(viewer.panel(), agentSevenAtStart);
    // Every list is replaced, the empty goal list included.
    viewer.clickAgentAt(50, 25);
    QCOMPARE(viewer.panel(), walkerAtStart);

    // The next frame drawn refreshes the panel with the walker of that frame.
    drag(viewer.slider(), 50);
    // The frames lie at 0, 1 and 100, so 50 shows the one at 1. The walker stands below the area
    // there, at height -3, and the panel still follows it.
    QCOMPARE(viewer.panel(), walkerAtSecondFrame);

    viewer.playPause()->click();
    // Playback goes on from the frame that was sought, so one step leads from time 1 to the last
    // frame at 100, where the walker has neither goals nor beliefs.
    viewer.step();
    QCOMPARE(viewer.panel(), (QStringList{"walker", "50 25", "fear 1", "", ""}));
}

void TestControls::frameShownShowsTimeAndMovesSlider_data()
{
    // Each time must also be in the list of frame times in the test below; seeking to any other
    // would show the frame before it.
    QTest::addColumn<qreal>("time");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sliderValue");
    QTest::newRow("whole") << qreal(12) << "12 sec" << 12;
    QTest::newRow("half") << qreal(12.5) << "12.5 sec" << 12;
    QTest::newRow("position truncated") << qreal(37.5) << "37.5 sec" << 37;
    QTest::newRow("under a second") << qreal(0.5) << "0.5 sec" << 0;
    QTest::newRow("six digits") << qreal(1.0 / 3) << "0.333333 sec" << 0;
    QTest::newRow("last frame") << qreal(100) << "100 sec" << 100;
}

void TestControls::frameShownShowsTimeAndMovesSlider()
{
    QFETCH(qreal, time);
    QFETCH(QString, text);
    QFETCH(int, sliderValue);

    // The time is one of the recording's frames, ending at 100 as twoAgents does.
    const QByteArray agent = "<a n=\"walker\" c=\"50 25\"><el><e n=\"happy\" i=\"1\"/></el></a>";
    QByteArray frames = "<f t=\"0\">" + agent + "</f>\n";
    // Seventeen significant digits bring a double back unchanged from text. With fewer, 1/3 could
    // be read back slightly later than the time sought, and the frame before it would be shown.
    for (qreal frameTime : {1.0 / 3, 0.5, 12.0, 12.5, 37.5, 100.0})
        frames += "<f t=\"" + QByteArray::number(frameTime, 'g', 17) + "\">" + agent + "</f>\n";
    Viewer viewer(recording(frames));

    viewer.window->getPlayback()->seek(time);

    QCOMPARE(viewer.timeText(), text);
    // Alignment belongs to the text block and not to the browser, so showing a new time could lose
    // it; that is why it is read after the seek.
    const QTextBlock block =
        viewer.find<QTextBrowser>("currentTimeTextBrowser")->document()->firstBlock();
    QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(viewer.slider()->value(), sliderValue);
}

// The rate box is normally brought up to date as frames are shown, but a user typing in it must
// not have the number replaced. The same playback step is therefore made with the focus in the box
// and again with it elsewhere.
void TestControls::tickLeavesFocusedSpinBoxAlone()
{
    Viewer viewer(twoAgents);
    viewer.window->show();
    viewer.window->activateWindow();
    // A widget has the focus only while its window is active, so being exposed would not be
    // enough.
    QVERIFY(QTest::qWaitForWindowActive(viewer.window.get()));
    auto *rate = viewer.find<QSpinBox>("frameRateSpinBox");
    rate->setFocus();
    QVERIFY(rate->hasFocus());

    // With the old number selected the digits replace it; otherwise they would be added to it.
    rate->selectAll();
    QTest::keyClicks(rate, "300");
    QCOMPARE(rate->value(), 300);
    // The timer counts whole milliseconds: 1000 / 300 is 3.33, kept as 3, and 3 ms per step make
    // 333.33 steps a second. The box still says 300, so the two now differ.
    QCOMPARE(viewer.map()->getFrameRate(), 1000.0 / 3);

    viewer.map()->tooglePlay();
    viewer.step();
    QCOMPARE(rate->value(), 300);

    // Any other widget that takes the focus would do; what matters is that the box loses it before
    // the next step.
    viewer.find<QSlider>("zoomHorizontalSlider")->setFocus();
    QVERIFY(!rate->hasFocus());
    viewer.step();
    // 1000 / 3 ms, shown whole; writing it back keeps the 3 ms steps.
    QCOMPARE(rate->value(), 333);
    QCOMPARE(viewer.map()->getFrameRate(), 1000.0 / 3);
}

// The symbol shows what a click would do: pause while playing, play while paused, stopped or at
// the end. The test goes once through the ways in and out of playing, with the map's own state
// checked beside the picture.
void TestControls::playSymbolFollowsPlayback()
{
    Viewer viewer(twoAgents);
    const QImage play = standard(*viewer.window, QStyle::SP_MediaPlay);
    const QImage pause = standard(*viewer.window, QStyle::SP_MediaPause);
    QPushButton *button = viewer.playPause();

    button->click();
    QCOMPARE(picture(button->icon()), pause);
    QVERIFY(viewer.map()->isPlaying());

    // The recording has three frames, so the first step reaches the middle one and leaves playback
    // running; the second reaches the end.
    viewer.step();
    QCOMPARE(viewer.timeText(), QStringLiteral("1 sec"));
    QCOMPARE(picture(button->icon()), pause);
    // The last frame's tick: the map view has stopped by itself.
    viewer.step();
    QCOMPARE(viewer.timeText(), QStringLiteral("100 sec"));
    QVERIFY(!viewer.map()->isPlaying());
    QCOMPARE(picture(button->icon()), play);

    // Starting again plays from the first frame.
    button->click();
    QCOMPARE(picture(button->icon()), pause);
    QVERIFY(viewer.map()->isPlaying());
    QCOMPARE(viewer.timeText(), QStringLiteral("0 sec"));

    viewer.find<QPushButton>("stopButton")->click();
    QVERIFY(!viewer.map()->isPlaying());
    QCOMPARE(picture(button->icon()), play);
    // Stopped counts as paused: the next click plays.
    button->click();
    QCOMPARE(picture(button->icon()), pause);
    QVERIFY(viewer.map()->isPlaying());
}

// The second frame has the last frame's time; the symbol waits for the map
// view to say that playback has ended.
void TestControls::playSymbolWaitsForTheRealEnd()
{
    const QByteArray agent = "<a n=\"walker\" c=\"50 25\"><el><e n=\"happy\" i=\"1\"/></el></a>";
    Viewer viewer(recording("<f t=\"0\">" + agent + "</f><f t=\"100\">" + agent +
                            "</f><f t=\"100\">" + agent + "</f>\n"));
    const QImage play = standard(*viewer.window, QStyle::SP_MediaPlay);
    QPushButton *button = viewer.playPause();

    button->click();
    QVERIFY(viewer.map()->isPlaying());
    QVERIFY(picture(button->icon()) != play);
    // Frames that share a time are passed in one step: it leads from index 0 straight to index 2.
    // The time alone could not tell the two last frames apart, so the index is checked as well.
    viewer.step();
    QCOMPARE(viewer.timeText(), QStringLiteral("100 sec"));
    QCOMPARE(viewer.map()->getShownFrameIndex(), 2);
    QVERIFY(!viewer.map()->isPlaying());
    QCOMPARE(picture(button->icon()), play);
}

void TestControls::stopShowsFirstFrameEverywhere()
{
    Viewer viewer(twoAgents);
    viewer.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.window.get()));
    // An agent has to be selected for the panel to show anything that can follow the frames.
    viewer.clickAgentAt(50, 25);
    viewer.playPause()->click();
    viewer.step();
    QCOMPARE(viewer.timeText(), QStringLiteral("1 sec"));
    QCOMPARE(viewer.panel(), walkerAtSecondFrame);
    QCOMPARE(viewer.slider()->value(), 1);

    // Stopping goes back to the first frame and keeps the walker selected, so its panel must be
    // that of the start again. The slider, at 1 before, has to return to 0.
    viewer.find<QPushButton>("stopButton")->click();

    QCOMPARE(viewer.map()->getShownFrameIndex(), 0);
    QCOMPARE(viewer.timeText(), QStringLiteral("0 sec"));
    QCOMPARE(viewer.slider()->value(), 0);
    QCOMPARE(viewer.panel(), walkerAtStart);
    QCOMPARE(picture(viewer.playPause()->icon()), standard(*viewer.window, QStyle::SP_MediaPlay));
}

// There is no later frame to go to, so a single step ends playback and brings the play symbol back
// while time and slider stay at 0.
void TestControls::tickAtZeroOnSingleFrame()
{
    Viewer viewer(singleFrameAtZero);
    QCOMPARE(viewer.slider()->maximum(), 0);
    viewer.playPause()->click();
    viewer.step();
    QCOMPARE(viewer.timeText(), QStringLiteral("0 sec"));
    QCOMPARE(viewer.slider()->value(), 0);
    QCOMPARE(picture(viewer.playPause()->icon()), standard(*viewer.window, QStyle::SP_MediaPlay));
}

void TestControls::mapViewActsBeforeWindow_data()
{
    // Each click turns playing into its opposite, so the expected state after it is simply the
    // reverse of this column.
    QTest::addColumn<bool>("playingBefore");
    QTest::addColumn<QString>("button");
    QTest::newRow("play") << false << "playPauseButton";
    QTest::newRow("pause") << true << "playPauseButton";
    QTest::newRow("stop") << true << "stopButton";
}

// The timer changes state inside the map view's slot; the symbol the button
// shows at that moment tells whether the window's slot has run yet.
void TestControls::mapViewActsBeforeWindow()
{
    QFETCH(bool, playingBefore);
    QFETCH(QString, button);

    Viewer viewer(twoAgents);
    if (playingBefore)
        viewer.playPause()->click();
    const QImage shownBefore = picture(viewer.playPause()->icon());

    // Stays null if the timer never changes state, which the check after the click catches.
    QImage shownWhenTimerChanged;
    // The callback runs at the moment the timer starts or stops, inside the click. The notifier
    // has to be kept in a variable, as destroying it ends the notification.
    const QPropertyNotifier notifier = viewer.timer()->bindableActive().addNotifier(
        [&] { shownWhenTimerChanged = picture(viewer.playPause()->icon()); });
    viewer.find<QPushButton>(qPrintable(button))->click();

    QCOMPARE(viewer.map()->isPlaying(), !playingBefore);
    QVERIFY(!shownWhenTimerChanged.isNull());
    // The old symbol at that moment means the map view acted first; the check that follows makes
    // sure the window did change it afterwards.
    QCOMPARE(shownWhenTimerChanged, shownBefore);
    QVERIFY(picture(viewer.playPause()->icon()) != shownBefore);
}

void TestControls::sliderMove_data()
{
    QTest::addColumn<bool>("playing");
    // Picks the way the slider is moved in the test; a text that is none of the first three falls
    // through to the wheel.
    QTest::addColumn<QString>("move");
    QTest::newRow("drag while paused") << false << "drag";
    QTest::newRow("drag while playing") << true << "drag";
    QTest::newRow("page step") << false << "page";
    QTest::newRow("page step while playing") << true << "page";
    QTest::newRow("key") << false << "key";
    QTest::newRow("wheel") << false << "wheel";
}

// Every user move seeks at once, and the time shown is that of the frame on
// screen: the frame at time 1 is the last one at or before 50.
void TestControls::sliderMove()
{
    QFETCH(bool, playing);
    QFETCH(QString, move);

    Viewer viewer(twoAgents);
    viewer.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.window.get()));
    // Selecting the walker lets the panel show that the map itself was moved to another frame, not
    // just the time text.
    viewer.clickAgentAt(50, 25);
    QCOMPARE(viewer.panel(), walkerAtStart);
    if (playing)
        viewer.playPause()->click();
    QSlider *slider = viewer.slider();
    // One page now leads from 0 to 50, so the page action and the key end where the drag does and
    // share the checks below.
    slider->setPageStep(50);

    if (move == "drag") {
        drag(slider, 50);
    } else if (move == "page") {
        // Moves the slider as a page step by the user does, without holding it down; it therefore
        // takes another signal path than the drag.
        slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else if (move == "key") {
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_PageUp);
    } else {
        // One notch is 120 units. Qt scrolls by single steps but by no more than one page for a
        // notch, so with both set to 50 it moves exactly 50.
        slider->setSingleStep(50);
        QWheelEvent wheel(QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(slider, &wheel);
    }
    QCOMPARE(slider->value(), 50);
    QCOMPARE(viewer.panel(), walkerAtSecondFrame);
    QCOMPARE(viewer.timeText(), QStringLiteral("1 sec"));
    // Seeking neither starts nor pauses playback.
    QCOMPARE(viewer.map()->isPlaying(), playing);

    // Setting the value from code is no user move: nothing is sought.
    slider->setValue(100);
    QCOMPARE(viewer.timeText(), QStringLiteral("1 sec"));
}

// A slider from 0 to 0 cannot be dragged; a position reported anyway must
// not make a fraction out of nothing.
void TestControls::zeroSpanSliderDoesNotSeek()
{
    // Two frames 0.75 seconds apart still give a slider without span, and the second frame is
    // there to be shown by mistake if the position were misread.
    Viewer viewer(endingAt("0.75"));
    QCOMPARE(viewer.slider()->maximum(), 0);
    // Called directly, because a slider without span reports no move by itself.
    viewer.window->sliderModed(0);
    QCOMPARE(viewer.timeText(), QStringLiteral("0 sec"));
    QCOMPARE(viewer.map()->getShownFrameIndex(), 0);
    QVERIFY(!viewer.map()->isPlaying());
}

void TestControls::sliderClicksAndKeys_data()
{
    // Where the handle is first dragged to.
    QTest::addColumn<int>("start");
    // "click" at a fraction of the groove, or a key pressed on the slider.
    QTest::addColumn<QString>("input");
    QTest::addColumn<qreal>("fraction");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("time");

    // Fills the key column of the click rows, which do not read it; the key rows likewise carry an
    // unused fraction.
    const int noKey = 0;
    // The frames lie at 0, 1 and 100: a page (10) from either end, or any
    // point between, shows the frame at 1.
    QTest::newRow("click three quarters in") << 0 << "click" << 0.75 << noKey << 75 << "1 sec";
    // The value may be off by two but the time may not: at 99 the frame at 1 would be shown, so
    // the handle must reach 100 itself. The next row asks the same of the start, where a value of
    // 1 would already show "1 sec".
    QTest::newRow("click near the end") << 0 << "click" << 0.995 << noKey << 100 << "100 sec";
    QTest::newRow("click back near the start") << 100 << "click" << 0.005 << noKey << 0 << "0 sec";
    QTest::newRow("click a quarter in, going back")
        << 100 << "click" << 0.25 << noKey << 25 << "1 sec";
    QTest::newRow("Page Up") << 0 << "key" << 0.0 << int(Qt::Key_PageUp) << 10 << "1 sec";
    QTest::newRow("Page Down") << 100 << "key" << 0.0 << int(Qt::Key_PageDown) << 90 << "1 sec";
    QTest::newRow("Up") << 0 << "key" << 0.0 << int(Qt::Key_Up) << 1 << "1 sec";
    QTest::newRow("Down") << 100 << "key" << 0.0 << int(Qt::Key_Down) << 99 << "1 sec";
}

// A click on the groove puts the handle where it was clicked and seeks there;
// the keys keep their single and page steps.
void TestControls::sliderClicksAndKeys()
{
    QFETCH(int, start);
    QFETCH(QString, input);
    QFETCH(qreal, fraction);
    QFETCH(int, key);
    QFETCH(int, value);
    QFETCH(QString, time);

    Viewer viewer(twoAgents);
    viewer.window->resize(1000, 700);
    viewer.window->show();
    viewer.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(viewer.window.get()));
    QSlider *slider = viewer.slider();
    drag(slider, start);
    QCOMPARE(slider->value(), start);

    if (input == "click") {
        // The style needs the slider's range and position to place the groove. initFrom() copies
        // just what all widgets have in common, so the rest is filled in by hand.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                             QStyle::SC_SliderGroove, slider);
        // The point is measured along the groove and not the widget, whose edges may lie outside
        // it. A groove that starts at 5 and is 400 wide gives 305 for a fraction of 0.75.
        const QPoint at(groove.left() + qRound(fraction * groove.width()), groove.center().y());
        QTest::mouseClick(slider, Qt::LeftButton, {}, at);
        // A pixel of the groove spans more than one second.
        QVERIFY2(qAbs(slider->value() - value) <= 2, qPrintable(QString::number(slider->value())));
    } else {
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key(key));
        QCOMPARE(slider->value(), value);
    }
    QCOMPARE(viewer.timeText(), time);
    QVERIFY(!viewer.map()->isPlaying());
}

// Without a recording the slider seeks nothing; on a recording of one instant
// it stays at its start.
void TestControls::sliderClickWithoutRecording()
{
    {
        QTemporaryDir dir;
        // The working directory belongs to the whole process, so it is kept here and put back
        // before the temporary folder is deleted.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        OrvelleMainWindow window;
        // Queued before show(), which opens a dialog when there is no recording and does not
        // return until it is closed. The timer fires inside the dialog's own event loop and closes
        // it; without it the test would hang.
        QTimer::singleShot(0, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        window.show();
        auto *slider = window.findChild<QSlider *>("mapSlider");
        QTest::mouseClick(slider, Qt::LeftButton, {},
                          QPoint(slider->width() / 2, slider->height() / 2));
        // Neither a map nor a time may have come out of the click.
        QVERIFY(!window.findChild<SpacialAndTemporalMapWidget *>());
        QCOMPARE(window.findChild<QTextBrowser *>("currentTimeTextBrowser")->toPlainText(),
                 QString());
        QDir::setCurrent(previous);
    }

    Viewer viewer(singleFrameAtZero);
    viewer.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.window.get()));
    QSlider *slider = viewer.slider();
    // Both ends and the middle, one pixel inside the widget so that the clicks land on it.
    for (int x : {1, slider->width() / 2, slider->width() - 2})
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
    QCOMPARE(slider->value(), 0);
    QCOMPARE(viewer.timeText(), QStringLiteral("0 sec"));
    QCOMPARE(viewer.map()->getShownFrameIndex(), 0);
}

// Space belongs to play and pause wherever the focus is in the rate box; the
// box takes digits and nothing else.
void TestControls::spaceInFrameRateBox()
{
    Viewer viewer(twoAgents);
    viewer.window->show();
    viewer.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(viewer.window.get()));
    auto *rate = viewer.find<QSpinBox>("frameRateSpinBox");
    rate->setFocus();
    QVERIFY(rate->hasFocus());
    // Kept to show that Space does not end up in the text, where it could be typed as a character.
    const QString before = rate->text();

    QTest::keyClick(rate, Qt::Key_Space);
    QVERIFY(viewer.map()->isPlaying());
    QCOMPARE(picture(viewer.playPause()->icon()), standard(*viewer.window, QStyle::SP_MediaPause));
    QCOMPARE(rate->text(), before);
    QTest::keyClick(rate, Qt::Key_Space);
    QVERIFY(!viewer.map()->isPlaying());
    QCOMPARE(rate->text(), before);
    QVERIFY(rate->hasFocus());

    rate->selectAll();
    // Of the six characters the 1 and the 5 are taken, which makes 15. The others are dropped one
    // by one, so a bad character does not stop the good one after it.
    QTest::keyClicks(rate, "1x-a.5");
    QCOMPARE(rate->text(), QStringLiteral("15"));
    QCOMPARE(rate->value(), 15);
    QVERIFY(!viewer.map()->isPlaying());
}

void TestControls::ticksRevealOpenPlots()
{
    Viewer viewer(twoAgents);
    viewer.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.window.get()));
    viewer.clickAgentAt(50, 25);
    auto *plotButton = viewer.find<QPushButton>("emotionsPlotPushButton");
    // A click opens another plot even when one for the same agent is already there, so three
    // clicks make three windows.
    for (int i = 0; i < 3; ++i)
        plotButton->click();
    const QList<DataPlot *> plots = openPlots();
    QCOMPARE(plots.size(), 3);

    // The guarded pointer turns null when the plot is deleted. That may happen after close() has
    // returned, so the check keeps the event loop running for a while.
    QPointer<DataPlot> closed = plots.at(1);
    closed->close();
    QTRY_VERIFY(closed.isNull());
    // Built from the first and third entries alone, since the second pointer in the earlier list
    // is no longer valid.
    const QList<DataPlot *> open{plots.at(0), plots.at(2)};
    QList<int> before;
    // Counted before the jump, so that growth can be shown for each plot that is left.
    for (DataPlot *plot : open)
        before << shownPointCount(plot);

    // Open plots follow the frame on the map.
    viewer.map()->showLastFrame();
    for (int i = 0; i < open.size(); ++i)
        QVERIFY2(shownPointCount(open.at(i)) > before.at(i), qPrintable(QString::number(i)));
}

void TestControls::steppingFollowedEverywhere_data()
{
    // The start is the middle one of three frames, so a single step and a jump to the end reach
    // the same frame on either side.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("frame");
    QTest::newRow("Right") << int(Qt::Key_Right) << "stepForwardButton" << 2;
    QTest::newRow("Left") << int(Qt::Key_Left) << "stepBackButton" << 0;
    QTest::newRow("Home") << int(Qt::Key_Home) << "firstFrameButton" << 0;
    QTest::newRow("End") << int(Qt::Key_End) << "lastFrameButton" << 2;
}

// From the middle frame, by key and by button; playing pauses, and the time,
// slider, panel, frame number and play symbol follow.
void TestControls::steppingFollowedEverywhere()
{
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(int, frame);
    // Both arrays are indexed by the frame number expected after the move.
    const QStringList panels[] = {walkerAtStart, walkerAtSecondFrame,
                                  QStringList{"walker", "50 25", "fear 1", "", ""}};
    const QString times[] = {"0 sec", "1 sec", "100 sec"};

    // Key and button each get a window of their own, so the second round starts from the same
    // state and not from where the first one ended.
    for (bool byKey : {true, false}) {
        Viewer viewer(twoAgents);
        viewer.window->show();
        viewer.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(viewer.window.get()));
        viewer.clickAgentAt(50, 25);
        viewer.playPause()->click();
        viewer.step();
        QVERIFY(viewer.map()->isPlaying());
        QCOMPARE(viewer.map()->getShownFrameIndex(), 1);

        if (byKey)
            QTest::keyClick(viewer.window.get(), Qt::Key(key));
        else
            viewer.find<QToolButton>(qPrintable(button))->click();

        QVERIFY(!viewer.map()->isPlaying());
        QCOMPARE(picture(viewer.playPause()->icon()),
                 standard(*viewer.window, QStyle::SP_MediaPlay));
        QCOMPARE(viewer.map()->getShownFrameIndex(), frame);
        QCOMPARE(viewer.timeText(), times[frame]);
        QCOMPARE(viewer.panel(), panels[frame]);
        // The slider stands at a time and not at a frame number: frames 0, 1 and 2 lie at 0, 1 and
        // 100.
        QCOMPARE(viewer.slider()->value(), frame == 2 ? 100 : frame);
        QCOMPARE(viewer.find<QLabel>("frameInfoLabel")->text(),
                 QStringLiteral("Frame %1 / 3, total 100 sec").arg(frame + 1));
    }
}

void TestControls::keysBeforeAndAfterLoading()
{
    // A window without a recording: the open dialog is answered with Cancel.
    {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        OrvelleMainWindow window;
        // Has to be queued before show(), as that call waits for the dialog this closes.
        QTimer::singleShot(0, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        window.show();
        // With no map to act on, the keys must do nothing; getting through the loop without a
        // crash is part of the test.
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End})
            QTest::keyClick(&window, key);
        QTest::keyClick(&window, Qt::Key_0, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(!window.findChild<SpacialAndTemporalMapWidget *>());
        QDir::setCurrent(previous);
    }

    // Space goes through the play/pause button.
    Viewer viewer(twoAgents);
    viewer.window->show();
    viewer.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(viewer.window.get()));
    // The window receives the key, not the button, so this passes only if Space works without the
    // button being clicked.
    QTest::keyClick(viewer.window.get(), Qt::Key_Space);
    QVERIFY(viewer.map()->isPlaying());
    QCOMPARE(picture(viewer.playPause()->icon()), standard(*viewer.window, QStyle::SP_MediaPause));
    QTest::keyClick(viewer.window.get(), Qt::Key_Space);
    QVERIFY(!viewer.map()->isPlaying());
    QCOMPARE(picture(viewer.playPause()->icon()), standard(*viewer.window, QStyle::SP_MediaPlay));
}

void TestControls::finderSelectsAgent()
{
    Viewer viewer(twoAgents);
    auto *finder = viewer.find<QLineEdit>("agentFinder");
    QVERIFY(finder->completer());
    auto *ids = qobject_cast<QStringListModel *>(finder->completer()->model());
    QVERIFY(ids);
    // The ids are offered in the order of the recording, not sorted: sorted as text, "7" would
    // come first.
    QCOMPARE(ids->stringList(), (QStringList{"walker", "7"}));

    finder->setText("7");
    QTest::keyClick(finder, Qt::Key_Return);
    QCOMPARE(viewer.panel(), agentSevenAtStart);

    // An unknown id must leave the earlier selection alone, so the panel still shows agent 7.
    finder->setText("nobody");
    QTest::keyClick(finder, Qt::Key_Return);
    QCOMPARE(viewer.panel(), agentSevenAtStart);
}

// The clear button that typing brings must not widen the field and push the
// controls before it.
void TestControls::finderTypingMovesNothing()
{
    Viewer viewer(twoAgents);
    viewer.window->resize(1000, 700);
    viewer.window->show();
    viewer.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(viewer.window.get()));
    auto *finder = viewer.find<QLineEdit>("agentFinder");
    const auto places = [&viewer, finder] {
        // Layouts are recomputed when a posted request is handled. Geometry read without this
        // could be the old one, and a widget about to move would pass unnoticed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QList<QRect> rects;
        for (const char *name : {"trailSpinBox", "legendCheckBox", "fitButton"})
            rects << viewer.find<QWidget>(name)->geometry();
        return rects << finder->geometry();
    };
    const QList<QRect> before = places();
    // Room for an id of nine characters is asked for at the start, as the field may not grow
    // later.
    QVERIFY(finder->width() >= finder->fontMetrics().horizontalAdvance("agent0000"));

    finder->setFocus();
    QTest::keyClicks(finder, "walker");
    QCOMPARE(finder->text(), QStringLiteral("walker"));
    QCOMPARE(places(), before);
    // Emptying the field takes the clear button away again, which must move nothing either.
    finder->clear();
    QCOMPARE(places(), before);
}

void TestControls::zoomSliderFollowsMap()
{
    Viewer viewer(twoAgents);
    auto *zoom = viewer.find<QSlider>("zoomHorizontalSlider");
    // The level starts at 10 and goes up by one for each step, so the slider must read 12. The
    // test then goes the other way, from slider to map, and last lets the fit button bring both
    // back to 10.
    viewer.map()->zoomIn();
    viewer.map()->zoomIn();
    QCOMPARE(zoom->value(), 12);
    zoom->setValue(15);
    QCOMPARE(viewer.map()->getZoomLevel(), 15);
    viewer.find<QToolButton>("fitButton")->click();
    QCOMPARE(zoom->value(), 10);
    QCOMPARE(viewer.map()->getZoomLevel(), 10);
}

// At the default font every caption, and an id in the agent panel, gets at
// least the room it asks for.
void TestControls::captionsAreNotClipped()
{
    Viewer viewer(twoAgents);
    viewer.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.window.get()));
    // Put in directly, because no agent of the recording has an id this long.
    viewer.find<QLabel>("nAgentLabel")->setText(QStringLiteral("agent13"));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    int checked = 0;
    for (QWidget *widget : viewer.window->findChildren<QWidget *>()) {
        const auto *label = qobject_cast<QLabel *>(widget);
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        // A label's text goes first, then a button's; any other widget gives an empty text and is
        // passed over below.
        const QString text = label ? label->text() : button ? button->text() : QString();
        // A label that wraps may be narrower than its text, and a hidden widget need not have been
        // laid out, so neither can be measured this way.
        if (text.isEmpty() || !widget->isVisible() || (label && label->wordWrap()))
            continue;
        ++checked;
        QVERIFY2(widget->width() >= widget->minimumSizeHint().width(),
                 qPrintable(widget->objectName() + ": " + text));
        if (label) {
            QVERIFY2(widget->width() >= label->fontMetrics().horizontalAdvance(text),
                     qPrintable(widget->objectName() + ": " + text));
        }
    }
    // Keeps the test from passing because the loop found nothing to check.
    QVERIFY(checked > 10);
}

// On an 800 x 600 screen, less a panel: the window's minimum fits, and at
// that size every group, and every control in the controls group, has a
// place of its own, with the example recording's long frame counts shown.
void TestControls::fitsASmallScreen()
{
    QFile example(QStringLiteral(ORVELLE_SOURCE_DIR "/examples/emotional_map.xml"));
    QVERIFY(example.open(QIODevice::ReadOnly));
    // Its picture is not beside the copy; the layout does not depend on it.
    Viewer viewer(example.readAll().replace("<bg>background.png</bg>", ""));
    viewer.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.window.get()));
    // The last frame brings the frame number with the most digits, and a selected agent fills the
    // panel, so the layout is measured with its widest contents.
    viewer.map()->showLastFrame();
    viewer.map()->selectAgentById(viewer.map()->getAgentIds().constFirst());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    // A minimum set explicitly can exceed the one the layout asks for, so the larger of the two is
    // taken in each direction.
    const QSize minimum = viewer.window->minimumSizeHint().expandedTo(viewer.window->minimumSize());
    qInfo("minimum size %dx%d", minimum.width(), minimum.height());
    QVERIFY2(minimum.width() <= 800 && minimum.height() <= 560,
             qPrintable(QStringLiteral("%1x%2").arg(minimum.width()).arg(minimum.height())));

    viewer.window->resize(800, 560);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A window that cannot become this small would keep a larger size, and the checks below would
    // measure the wrong layout.
    QCOMPARE(viewer.window->size(), QSize(800, 560));
    const QRect inside = viewer.window->rect();
    const QStringList groups{"mapGroupBox", "agentInfoGroupBox", "controlsGroupBox"};
    for (int i = 0; i < groups.size(); ++i) {
        const QRect area = viewer.find<QWidget>(qPrintable(groups.at(i)))->geometry();
        QVERIFY2(inside.contains(area), qPrintable(groups.at(i)));
        // Starting after i compares each pair once: three groups make three comparisons.
        for (int j = i + 1; j < groups.size(); ++j) {
            QVERIFY2(!area.intersects(viewer.find<QWidget>(qPrintable(groups.at(j)))->geometry()),
                     qPrintable(groups.at(i) + " and " + groups.at(j)));
        }
    }
    // The map keeps a useful size.
    QVERIFY(viewer.map()->width() >= 300);
    QVERIFY(viewer.map()->height() >= 200);

    // The controls lie side by side, each as large as it asks to be.
    auto *controls = viewer.find<QWidget>("controlsGroupBox");
    QList<QWidget *> shown;
    // Takes the controls directly in the group and those in the navigation bar. The bar itself is
    // left out because it covers its own controls and would count as overlapping them. Inner
    // parts, such as the text field of a spin box, are left out for the same reason.
    for (QWidget *widget : controls->findChildren<QWidget *>()) {
        if (widget->isVisibleTo(controls) && !widget->isWindow() &&
            (widget->parentWidget() == controls ||
             widget->parentWidget()->objectName() == QLatin1String("mapNavigationBar")) &&
            widget->objectName() != QLatin1String("mapNavigationBar"))
            shown << widget;
    }
    QVERIFY(shown.size() > 15);
    const QRect controlsArea = controls->rect();
    for (int i = 0; i < shown.size(); ++i) {
        QWidget *widget = shown.at(i);
        // Controls in the bar have positions relative to the bar, so all are brought into the
        // coordinates of the group before they are compared.
        const QRect area(widget->mapTo(controls, QPoint(0, 0)), widget->size());
        QVERIFY2(controlsArea.contains(area), qPrintable(widget->objectName()));
        // A control may be held narrower than its hint by a maximum width; then that maximum is
        // all it has to reach.
        QVERIFY2(widget->width() >= qMin(widget->minimumSizeHint().width(), widget->maximumWidth()),
                 qPrintable(widget->objectName()));
        for (int j = i + 1; j < shown.size(); ++j) {
            QWidget *other = shown.at(j);
            const QRect otherArea(other->mapTo(controls, QPoint(0, 0)), other->size());
            QVERIFY2(!area.intersects(otherArea),
                     qPrintable(widget->objectName() + " and " + other->objectName()));
        }
    }
}

// At the window's least size, where nothing gives room, the row under the
// playback buttons keeps its place as "Frame 9 / 12" becomes "Frame 10 / 12".
void TestControls::navigationRowStaysPutAsTheCounterCounts()
{
    // Twelve frames at times 0 to 11, so the counter passes from one digit to two and the total is
    // 11 seconds.
    QByteArray frames;
    for (int t = 0; t < 12; ++t)
        frames += "<f t=\"" + QByteArray::number(t) +
                  "\"><a n=\"walker\" c=\"50 25\"><el><e n=\"happy\" i=\"1\"/></el></a></f>\n";
    Viewer viewer(recording(frames));
    viewer.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.window.get()));
    Playback *clock = viewer.window->getPlayback();
    // Steps count from 0, so step 8 is shown as "Frame 9 / 12".
    clock->seekStep(8);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Shrinking to the minimum takes away spare room that could hide a label growing by one digit.
    viewer.window->resize(viewer.window->minimumSizeHint());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Positions are taken relative to the window, so a shift of a surrounding widget shows as
    // well. Written as text with the names, a failed comparison tells which one moved.
    const auto places = [&viewer] {
        QStringList where;
        for (const char *name : {"trailSpinBox", "legendCheckBox", "fitButton", "frameInfoLabel"}) {
            const QWidget *widget = viewer.find<QWidget>(name);
            where << QStringLiteral("%1 %2,%3 %4")
                         .arg(QLatin1String(name))
                         .arg(widget->mapTo(viewer.window.get(), QPoint()).x())
                         .arg(widget->mapTo(viewer.window.get(), QPoint()).y())
                         .arg(widget->width());
        }
        return where;
    };
    QCOMPARE(viewer.find<QLabel>("frameInfoLabel")->text(),
             QStringLiteral("Frame 9 / 12, total 11 sec"));
    const QStringList before = places();
    // The minimum must stay the same too: if it grew with the counter, the window would be forced
    // larger and the row could move after all.
    const QSize least = viewer.window->minimumSizeHint();

    clock->stepForward();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(viewer.find<QLabel>("frameInfoLabel")->text(),
             QStringLiteral("Frame 10 / 12, total 11 sec"));
    QCOMPARE(places(), before);
    QCOMPARE(viewer.window->minimumSizeHint(), least);
    // The longest text fits whole.
    clock->last();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *label = viewer.find<QLabel>("frameInfoLabel");
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
    QCOMPARE(places(), before);
}

ORVELLE_TEST_CLASS(TestControls)

#include "test_controls.moc"
