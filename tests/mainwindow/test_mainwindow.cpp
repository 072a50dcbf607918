/*
 * Checks the main window from the outside: its widget tree against a table, the order of its
 * controls, its answer to a language change, its start with different recordings and its end.
 * Small XML recordings are put together as byte arrays, written to a temporary folder and loaded
 * by the window, either from the default file name, through the open dialog or from a path given
 * to the constructor. A ModalAnswerer plays the user and records the dialogs and message boxes, so
 * it has to exist before the window is shown. The table-driven tests take their rows from the
 * function of the same name ending in _data.
 */
#include "agent.h"
#include "modalanswerer.h"
#include "orvellemainwindow.h"
#include "recordingwriter.h"
#include "spacialandtemporalmapwidget.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>

namespace {

// The maximum size Qt gives a widget that nobody limits; the (0, 0) below is the matching minimum
// when none is set.
const QSize unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
const QSize unset(0, 0);

// The type is a parameter so that a recording can carry an unsupported one. The spellings of the
// elements and of the type belong to the format: the clean recording loads with them, so
// correcting them here would break it. The area spans 0 to 100 by 0 to 50, and both positions of
// the walker lie inside.
QByteArray area(const QByteArray &type = "2d_carthesian")
{
    return "  <geographic_bonduaries>\n"
           "    <type>" +
           type +
           "</type>\n"
           "    <lower_left><x>0</x><y>0</y></lower_left>\n"
           "    <upper_right><x>100</x><y>50</y></upper_right>\n"
           "  </geographic_bonduaries>\n";
}

// Two frames of one agent; the second frame's intensity is the caller's.
QByteArray frameSet(const QByteArray &units = "seg", const QByteArray &intensity = "0.75")
{
    // The size attribute says 2 and has to be kept equal to the number of f elements below. The
    // emotions differ, happy at t=0 and fear at t=2.5, so a test can tell from the emotion which
    // frame an agent shows.
    return "  <frame_set time_units=\"" + units +
           "\" size=\"2\">\n"
           "    <f t=\"0\"><a n=\"walker\" c=\"10 20\"><el><e n=\"happy\" "
           "i=\"0.5\"/></el></a></f>\n"
           "    <f t=\"2.5\"><a n=\"walker\" c=\"11 21\"><el><e n=\"fear\" i=\"" +
           intensity + "\"/></el></a></f>\n  </frame_set>\n";
}

const QByteArray cleanMap = RecordingWriter::document(area() + frameSet());
// Two faults the reader can pass over: the unit sec, and an intensity of 1.5 in the second frame.
// It reads on after the first, so both end up in one message.
const QByteArray mapWithErrors = RecordingWriter::document(area() + frameSet("sec", "1.5"));
// Both lines in the order of the file, each closed by a line break. The agent is named by its
// index in the frame, n=0, and by its id.
const QString mapErrorLines = QStringLiteral(
    "Error: the times units sec is not supported. Try 'seg'\n"
    "Error in frame t=2.5 agent n=0 (id 'walker'): intensity out of bounds. Must be [0,1].\n");
// Area and frames are fine here; only the root element is wrong, so the reader's stop can have no
// other cause.
const QByteArray foreignRoot = "<recording version=\"1.0\">" + area() + frameSet() + "</recording>";
const QString foreignRootText = QStringLiteral("The file is not a Orvelle file.");
// Two problems of different weight: the type 3d is noted and reading goes on, while the missing
// frame_set ends it. The start therefore shows two boxes.
const QByteArray noFrameSetBadType = RecordingWriter::document(area("3d"));
const QString noFrameSetText = QStringLiteral(
    "The element frame_set does not exist. The parsing of the file will be aborted.");
// Complete in form, with a size of 0 that agrees with the absent frames, so the reader has no
// error to report and the window has to notice the emptiness.
const QByteArray noFrames =
    RecordingWriter::document(area() + "  <frame_set time_units=\"seg\" size=\"0\"/>\n");

// Row, column, row span and column span of a widget in whichever grid of the
// window holds it; empty when no grid does.
QList<int> cellOf(const QWidget &window, QWidget *widget)
{
    for (QGridLayout *grid : window.findChildren<QGridLayout *>()) {
        const int index = grid->indexOf(widget);
        // indexOf() gives -1 when this grid does not hold the widget directly. Going on would
        // leave the four numbers below unset.
        if (index < 0)
            continue;
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        return {row, column, rowSpan, columnSpan};
    }
    return {};
}

// Works for group boxes, labels and buttons, check boxes included. The last cast is not tested, so
// another kind of widget must not be passed; in form() the rows without a caption keep lists,
// sliders and text browsers away from here.
QString captionOf(QWidget *widget)
{
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box->title();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    return qobject_cast<QAbstractButton *>(widget)->text();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void formWindowAndStartState();
    void controlsLayoutOrder();
    void creationOrder();
    void languageChangeResetsCaptions();
    void startUp_data();
    void startUp();
    void secondShowOpensNoDialog_data();
    void secondShowOpensNoDialog();
    void recordingLeftToExitOutlivesTheWindow();
};

// A row's tag is the object name that form() looks up, so a renamed widget fails under its old
// name. Values are streamed in the order of the columns, and the helpers below depend on that
// order: a new column has to be added to each of them and to the rows written out by hand.
void TestMainWindow::form_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    // Row, column, row span, column span; empty for what no grid places.
    QTest::addColumn<QList<int>>("cell");
    // Fixed geometry inside the parent; null for what a layout places.
    QTest::addColumn<QRect>("geometry");
    // Horizontal and vertical policy; empty where the class default stays.
    QTest::addColumn<QList<int>>("policy");
    QTest::addColumn<QSize>("minimumSize");
    QTest::addColumn<QSize>("maximumSize");
    // Minimum, maximum and value of a slider or spin box.
    QTest::addColumn<QList<int>>("range");
    // Text or title; null for a widget that has none.
    QTest::addColumn<QVariant>("caption");

    // The empty values do not all mean the same to form(). An empty cell or range is itself the
    // expectation and is compared, while a null geometry, an empty policy or an invalid caption
    // switches its check off.
    const QList<int> noCell;
    const QRect noGeometry;
    const QList<int> defaultPolicy;
    const QList<int> noRange;
    const QVariant noCaption;
    // Never compared, as form() returns before the sizes when the object is a layout. A default
    // QSize is (-1, -1), so for a widget it would select the checks that depend on the font.
    const QSize noSize; // layouts
    const auto policy = [](QSizePolicy::Policy h, QSizePolicy::Policy v) {
        return QList<int>{h, v};
    };
    using P = QSizePolicy;

    // For layouts, only the class, the parent and the uniqueness of the name are tested.
    const auto layout = [&](const char *name, const char *className, const char *parent) {
        QTest::newRow(name) << className << parent << noCell << noGeometry << defaultPolicy
                            << noSize << noSize << noRange << noCaption;
    };
    // For widgets that no grid holds. The empty cell is compared too, so moving such a widget into
    // a QGridLayout fails its row.
    const auto placed = [&](const char *name, const char *className, const char *parent,
                            const QRect &geometry, const QVariant &caption) {
        QTest::newRow(name) << className << parent << noCell << geometry << defaultPolicy << unset
                            << unlimited << noRange << caption;
    };
    // Fills only the first four of the nine columns. The caller has to stream the other five:
    // policy, minimum size, maximum size, range and caption.
    const auto inCell = [&](const char *name, const char *className, const char *parent,
                            const QList<int> &cell) -> QTestData & {
        return QTest::newRow(name) << className << parent << cell << noGeometry;
    };

    layout("horizontalLayout", "QHBoxLayout", "OrvelleMainWindow");
    // A nested layout has the outer layout as its parent, whereas the widgets it places belong to
    // the window. That is why the group boxes below name OrvelleMainWindow and not gridLayout.
    layout("gridLayout", "QGridLayout", "horizontalLayout");
    // Sized by what they hold, so that the window fits a small screen.
    inCell("mapGroupBox", "QGroupBox", "OrvelleMainWindow", {0, 0, 1, 1})
        << policy(P::Minimum, P::Minimum) << unset << unlimited << noRange << QVariant("Map");
    layout("horizontalLayout_3", "QHBoxLayout", "mapGroupBox");
    layout("mapLayout", "QVBoxLayout", "horizontalLayout_3");
    // A fixed minimum height of 200; the -1 leaves the minimum width to what the contents ask for.
    inCell("agentInfoGroupBox", "QGroupBox", "OrvelleMainWindow", {0, 1, 1, 1})
        << policy(P::Fixed, P::Minimum) << QSize(-1, 200) << unlimited << noRange
        << QVariant("Agent info");

    // Placed by the layout of the box's scrolling contents.
    const char *info = "agentInfoContents";
    placed("label", "QLabel", info, noGeometry, "N:");
    // An empty caption is not the same as noCaption: the label is checked to show no text.
    placed("nAgentLabel", "QLabel", info, noGeometry, "");
    placed("label_3", "QLabel", info, noGeometry, "Emotions");
    placed("label_4", "QLabel", info, noGeometry, "Goals");
    placed("goalListWidget", "QListWidget", info, noGeometry, noCaption);
    placed("emotionListWidget", "QListWidget", info, noGeometry, noCaption);
    placed("label_2", "QLabel", info, noGeometry, "Coords:");
    // Written out because placed() expects no limit on the height, and here the -1 asks for one of
    // a few text lines.
    QTest::newRow("coordsTextBrowser")
        << "QTextBrowser" << info << noCell << noGeometry << defaultPolicy << unset
        << QSize(QWIDGETSIZE_MAX, -1) << noRange << noCaption;
    placed("beliefsListWidget", "QListWidget", info, noGeometry, noCaption);
    placed("label_6", "QLabel", info, noGeometry, "Beliefs");
    placed("emotionsPlotPushButton", "QPushButton", info, noGeometry, "Plot");
    placed("goalsPlotPushButton", "QPushButton", info, noGeometry, "Plot");
    placed("beliefsPlotPushButton", "QPushButton", info, noGeometry, "Plot");
    placed("emotionsPlotCheckBox", "QCheckBox", info, noGeometry, "Add");
    placed("goalPlotCheckBox", "QCheckBox", info, noGeometry, "Add");
    placed("beliefsPlotCheckBox", "QCheckBox", info, noGeometry, "Add");
    placed("emotionsPlotAllPushButton", "QPushButton", info, noGeometry, "All");

    // Second row, across both columns, so the controls lie below the map and the agent box alike.
    inCell("controlsGroupBox", "QGroupBox", "OrvelleMainWindow", {1, 0, 1, 2})
        << policy(P::Minimum, P::Fixed) << unset << unlimited << noRange << QVariant("Controls");
    layout("gridLayout_2", "QGridLayout", "controlsGroupBox");

    const char *controls = "controlsGroupBox";
    inCell("label_5", "QLabel", controls, {0, 0, 1, 1})
        << defaultPolicy << unset << unlimited << noRange << QVariant("Zoom");
    // The range 0 to 20 with the value 10 starts the zoom in the middle, with equal room both
    // ways.
    inCell("zoomHorizontalSlider", "QSlider", controls, {0, 1, 1, 1})
        << defaultPolicy << unset << QSize(100, QWIDGETSIZE_MAX) << QList<int>{0, 20, 10}
        << noCaption;
    // Equal minimum and maximum sizes pin the button to 40 by 35, whatever its size policy says.
    inCell("playPauseButton", "QPushButton", controls, {0, 5, 1, 1})
        << defaultPolicy << QSize(40, 35) << QSize(40, 35) << noRange << QVariant("");
    inCell("stopButton", "QPushButton", controls, {0, 6, 1, 1})
        << defaultPolicy << QSize(40, 35) << QSize(40, 35) << noRange << QVariant("");
    inCell("frameRateSpinBox", "QSpinBox", controls, {0, 8, 1, 1})
        << defaultPolicy << unset << unlimited << QList<int>{0, 400, 0} << noCaption;
    inCell("frameRateLabel", "QLabel", controls, {0, 9, 1, 1})
        << defaultPolicy << unset << unlimited << noRange << QVariant("frame/sec");
    inCell("currentTimeTextBrowser", "QTextBrowser", controls, {0, 11, 1, 1})
        << policy(P::Fixed, P::Fixed) << QSize(100, 30) << QSize(100, 30) << noRange << noCaption;
    // Twelve columns from column 0 end at column 11, that of the time display, so the slider runs
    // below the whole row of controls listed here.
    inCell("mapSlider", "QSlider", controls, {2, 0, 1, 12})
        << policy(P::Expanding, P::Fixed) << unset << unlimited << QList<int>{0, 1000, 0}
        << noCaption;
    // The height is pinned to 35 like that of the buttons beside it, but the width may grow, so a
    // longer translated caption still fits.
    inCell("exportButton", "QPushButton", controls, {0, 2, 1, 1})
        << defaultPolicy << QSize(50, 35) << QSize(QWIDGETSIZE_MAX, 35) << noRange
        << QVariant("Export");
}

// Builds a fresh window for each row, finds the object by the row's tag and compares it with the
// columns. Nothing is shown, so no start dialog can get in the way.
void TestMainWindow::form()
{
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QList<int>, cell);
    QFETCH(QRect, geometry);
    QFETCH(QList<int>, policy);
    QFETCH(QSize, minimumSize);
    QFETCH(QSize, maximumSize);
    QFETCH(QList<int>, range);
    QFETCH(QVariant, caption);

    TemporaryFolder directory;
    OrvelleMainWindow window;
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QObject *object = window.findChild<QObject *>(name);
    QVERIFY2(object, qPrintable(name));
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    // Tested first, because the next line reads through the pointer.
    QVERIFY(object->parent());
    QCOMPARE(object->parent()->objectName(), parentName);
    // The names are unique in the tree.
    QCOMPARE(window.findChildren<QObject *>(name).size(), 1);

    // Layouts are QObjects but not widgets. They have no size, policy or caption of this kind, so
    // their rows end here.
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return;
    // For a widget outside the grids both sides are empty lists. The slider of the map, for
    // example, has to give {2, 0, 1, 12}.
    QCOMPARE(cellOf(window, widget), cell);
    if (!geometry.isNull())
        QCOMPARE(widget->geometry(), geometry);
    if (!policy.isEmpty()) {
        QCOMPARE(int(widget->sizePolicy().horizontalPolicy()), policy.at(0));
        QCOMPARE(int(widget->sizePolicy().verticalPolicy()), policy.at(1));
    }
    // A width of -1: at least what the contents ask for, which depends on the font.
    if (minimumSize.width() < 0) {
        QCOMPARE(widget->minimumHeight(), minimumSize.height());
        // An exact width would tie the test to the font of one machine, so only the lower bound is
        // tested.
        QVERIFY(widget->minimumWidth() >= widget->minimumSizeHint().width());
    } else {
        QCOMPARE(widget->minimumSize(), minimumSize);
    }
    // A height of -1: limited to a few lines of the font.
    if (maximumSize.height() < 0) {
        QCOMPARE(widget->maximumWidth(), maximumSize.width());
        QVERIFY(widget->maximumHeight() <= 3 * widget->fontMetrics().height());
    } else {
        QCOMPARE(widget->maximumSize(), maximumSize);
    }
    if (auto *slider = qobject_cast<QSlider *>(widget)) {
        QCOMPARE((QList<int>{slider->minimum(), slider->maximum(), slider->value()}), range);
        QCOMPARE(slider->orientation(), Qt::Horizontal);
    } else if (auto *spinBox = qobject_cast<QSpinBox *>(widget)) {
        QCOMPARE((QList<int>{spinBox->minimum(), spinBox->maximum(), spinBox->value()}), range);
    } else {
        // Catches a row that states a range for a widget that is neither slider nor spin box,
        // which would otherwise go unchecked.
        QVERIFY(range.isEmpty());
    }
    if (caption.isValid())
        QCOMPARE(captionOf(widget), caption.toString());
}

// Covers what the table of form() cannot hold: the window itself, the alignment and icons, and the
// empty state before a recording is there.
void TestMainWindow::formWindowAndStartState()
{
    TemporaryFolder directory;
    OrvelleMainWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("OrvelleMainWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Orvelle"));
    QCOMPARE(window.size(), QSize(746, 626));
    // The layout sits on the window itself, with no central widget in between.
    QCOMPARE(window.layout(), window.findChild<QLayout *>("horizontalLayout"));
    QCOMPARE(window.findChild<QLayout *>("gridLayout")->sizeConstraint(), QLayout::SetMaximumSize);
    // The map view is added only once a recording is loaded.
    QVERIFY(window.getSessions().isEmpty());
    QVERIFY(!window.findChild<SpacialAndTemporalMapWidget *>());
    // The agent box lays its children out, so that no caption is clipped,
    // in an area that scrolls when the box is low.
    auto *scroll = window.findChild<QScrollArea *>("agentInfoScrollArea");
    QVERIFY(scroll);
    QCOMPARE(scroll->parent(), window.findChild<QGroupBox *>("agentInfoGroupBox"));
    // The children belong to the layout of the scrolled widget, not to that of the group box.
    // Placed in the box directly they would not scroll.
    QCOMPARE(scroll->widget()->layout(), window.findChild<QLayout *>("agentInfoLayout"));
    QCOMPARE(window.findChild<QLabel *>("frameRateLabel")->alignment(),
             Qt::AlignRight | Qt::AlignVCenter);
    // With the empty captions of the table, both buttons are blank at first: neither text nor icon
    // before there is something to play.
    for (const char *name : {"playPauseButton", "stopButton"})
        QVERIFY(window.findChild<QPushButton *>(name)->icon().isNull());
    for (QCheckBox *box : window.findChildren<QCheckBox *>())
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    for (QListWidget *list : window.findChildren<QListWidget *>())
        QCOMPARE(list->count(), 0);
    for (QTextBrowser *browser : window.findChildren<QTextBrowser *>())
        QVERIFY(browser->toPlainText().isEmpty());
    // Construction alone is neither a failure nor a cancelled start. The window is not shown here,
    // and nobody would answer a dialog.
    QVERIFY(!window.startOutcome().failed);
    QVERIFY(!window.startOutcome().cancelled);
}

// The spacers carry no names; their cells, hints and policies, and the order
// in which the controls are put into the grid, are read from the grid itself.
void TestMainWindow::controlsLayoutOrder()
{
    TemporaryFolder directory;
    OrvelleMainWindow window;
    auto *grid = window.findChild<QGridLayout *>("gridLayout_2");
    QVERIFY(grid);
    QStringList items;
    // A grid lists its items in the order they were added, not by cell, so this walk gives the
    // order of insertion.
    for (int i = 0; i < grid->count(); ++i) {
        QLayoutItem *item = grid->itemAt(i);
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        QString entry;
        // An item is taken to be a spacer or a widget. A layout nested in this grid would have no
        // widget, and reading its name would fail.
        if (QSpacerItem *spacer = item->spacerItem()) {
            const QSizePolicy policy = spacer->sizePolicy();
            entry = QStringLiteral("spacer %1x%2 %3/%4")
                        .arg(spacer->sizeHint().width())
                        .arg(spacer->sizeHint().height())
                        .arg(policy.horizontalPolicy())
                        .arg(policy.verticalPolicy());
        } else {
            entry = item->widget()->objectName();
        }
        // One line for each item, such as "playPauseButton at 0,5 1x1".
        items << QStringLiteral("%1 at %2,%3 %4x%5")
                     .arg(entry)
                     .arg(row)
                     .arg(column)
                     .arg(rowSpan)
                     .arg(columnSpan);
    }
    // Has to build the same text as the loop above, or no spacer would match. The policies appear
    // as their enum numbers: the first one expected, with Expanding 7 and Minimum 1, reads "spacer
    // 40x20 7/1 at 0,3 1x1".
    const auto spacer = [](int w, int h, QSizePolicy::Policy hp, QSizePolicy::Policy vp, int row,
                           int column) {
        return QStringLiteral("spacer %1x%2 %3/%4 at %5,%6 1x1")
            .arg(w)
            .arg(h)
            .arg(hp)
            .arg(vp)
            .arg(row)
            .arg(column);
    };
    using P = QSizePolicy;
    // The whole list is compared, so an added item fails the test as much as a moved one, and so
    // does a changed order of insertion with every cell kept.
    const QStringList expected{
        "label_5 at 0,0 1x1",
        "zoomHorizontalSlider at 0,1 1x1",
        "playPauseButton at 0,5 1x1",
        "stopButton at 0,6 1x1",
        "frameRateSpinBox at 0,8 1x1",
        "frameRateLabel at 0,9 1x1",
        "currentTimeTextBrowser at 0,11 1x1",
        "mapSlider at 2,0 1x12",
        spacer(40, 20, P::Expanding, P::Minimum, 0, 3),
        spacer(40, 20, P::Expanding, P::Minimum, 0, 7),
        spacer(5, 20, P::Fixed, P::Minimum, 0, 10),
        spacer(20, 60, P::Minimum, P::MinimumExpanding, 1, 3),
        spacer(30, 20, P::Fixed, P::Minimum, 0, 4),
        "exportButton at 0,2 1x1",
        // Stepping, loop, position, trail, legend, fit and finder.
        "mapNavigationBar at 1,0 1x12",
        // The live mark by the time; a large recording's load in the navigation row.
        "liveMark at 0,12 1x1",
        "loadBar at 1,12 1x1",
    };
    QCOMPARE(items, expected);
}

// Widgets join the focus chain as they are created, so the chain gives the
// creation order, which is also the keyboard focus order.
void TestMainWindow::creationOrder()
{
    TemporaryFolder directory;
    OrvelleMainWindow window;
    const QStringList expected{
        "mapGroupBox",
        "agentInfoGroupBox",
        "label",
        "nAgentLabel",
        "label_3",
        "label_4",
        "goalListWidget",
        "emotionListWidget",
        "label_2",
        "coordsTextBrowser",
        "beliefsListWidget",
        "label_6",
        "emotionsPlotPushButton",
        "goalsPlotPushButton",
        "beliefsPlotPushButton",
        "emotionsPlotCheckBox",
        "goalPlotCheckBox",
        "beliefsPlotCheckBox",
        "emotionsPlotAllPushButton",
        "controlsGroupBox",
        "label_5",
        "zoomHorizontalSlider",
        "playPauseButton",
        "stopButton",
        "frameRateSpinBox",
        "frameRateLabel",
        "currentTimeTextBrowser",
        "mapSlider",
        "exportButton",
    };
    QStringList chain;
    // The focus chain is a ring, so the walk ends when it is back at the window.
    for (QWidget *w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
        // Widgets without an entry are passed over, such as the inner parts of composite widgets.
        // Only the relative order of the listed ones is tested, and a new widget does not disturb
        // it until it is listed.
        if (expected.contains(w->objectName()))
            chain << w->objectName();
    }
    QCOMPARE(chain, expected);
}

void TestMainWindow::languageChangeResetsCaptions()
{
    TemporaryFolder directory;
    OrvelleMainWindow window;
    auto *nAgent = window.findChild<QLabel *>("nAgentLabel");
    auto *playPause = window.findChild<QPushButton *>("playPauseButton");
    auto *stop = window.findChild<QPushButton *>("stopButton");
    auto *exportButton = window.findChild<QPushButton *>("exportButton");
    auto *emotions = window.findChild<QListWidget *>("emotionListWidget");
    auto *coords = window.findChild<QTextBrowser *>("coordsTextBrowser");
    // Everything is changed first, since a caption still at its start value could not show that it
    // was set again.
    nAgent->setText("walker");
    playPause->setText("play");
    stop->setText("stop");
    exportButton->setText("changed");
    window.setWindowTitle("changed");
    // Kept in a variable for the comparison below: copies of a QIcon share one cache key, so an
    // equal key means the button still has this very icon.
    const QIcon icon = window.style()->standardIcon(QStyle::SP_MediaPlay);
    playPause->setIcon(icon);
    emotions->addItem("happy 0.5");
    coords->setText("12.5 -3");

    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers before it returns, so the results can be read on the next lines and the
    // event may live on the stack.
    QCoreApplication::sendEvent(&window, &change);

    // The agent's name goes as well, because this label's text is one of the captions, an empty
    // one.
    QCOMPARE(nAgent->text(), QString());
    QCOMPARE(playPause->text(), QString());
    QCOMPARE(stop->text(), QString());
    QCOMPARE(exportButton->text(), QStringLiteral("Export"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Orvelle"));
    // Only captions are set again: icons and contents stay.
    QCOMPARE(playPause->icon().cacheKey(), icon.cacheKey());
    QCOMPARE(emotions->count(), 1);
    QCOMPARE(coords->toPlainText(), QStringLiteral("12.5 -3"));
}

void TestMainWindow::startUp_data()
{
    QTest::addColumn<QByteArray>("defaultMap");
    // The file picked in the open dialog; empty cancels the dialog.
    QTest::addColumn<QByteArray>("chosenMap");
    QTest::addColumn<bool>("dialogShown");
    // Titles and texts belong together by position, in the order in which the boxes appear.
    QTest::addColumn<QStringList>("boxTitles");
    QTest::addColumn<QStringList>("boxTexts");
    QTest::addColumn<bool>("startFailed");
    QTest::addColumn<bool>("startCancelled");

    // An empty recording means that startUp() writes no file: no default map to find, or no file
    // to pick.
    const QByteArray none;
    const QStringList noBoxes;
    const QString orvelle = QStringLiteral("Orvelle");
    const QString errorFound = QStringLiteral("Error found");

    QTest::newRow("default file, clean")
        << cleanMap << none << false << noBoxes << noBoxes << false << false;
    // Content errors count as a failed start. Both come in one box, not in one box each.
    QTest::newRow("default file, content errors")
        << mapWithErrors << none << false << QStringList{errorFound} << QStringList{mapErrorLines}
        << true << false;
    QTest::newRow("default file, reader stops")
        << foreignRoot << none << false << QStringList{orvelle} << QStringList{foreignRootText}
        << true << false;
    // Cancelling sets both flags, failed and cancelled, but opens no box: the user knows why
    // nothing is loaded.
    QTest::newRow("dialog cancelled") << none << none << true << noBoxes << noBoxes << true << true;
    QTest::newRow("chosen file, clean")
        << none << cleanMap << true << noBoxes << noBoxes << false << false;
    QTest::newRow("chosen file, content errors")
        << none << mapWithErrors << true << QStringList{errorFound} << QStringList{mapErrorLines}
        << true << false;
    QTest::newRow("chosen file, reader stops")
        << none << foreignRoot << true << QStringList{orvelle} << QStringList{foreignRootText}
        << true << false;
    // The reason for the stop comes first, then the errors collected up to it.
    QTest::newRow("chosen file, reader stops after content errors")
        << none << noFrameSetBadType << true << QStringList{orvelle, errorFound}
        << QStringList{noFrameSetText, "Error: the coordinates type 3d is not supported. Try "
                                       "'2d_carthesian'\n"}
        << true << false;
    // Not in silence: the box says why nothing is shown.
    QTest::newRow("chosen file without frames")
        << none << noFrames << true << QStringList{orvelle}
        << QStringList{"The element frame_set holds no frame: there is nothing to show."} << true
        << false;
}

void TestMainWindow::startUp()
{
    QFETCH(QByteArray, defaultMap);
    QFETCH(QByteArray, chosenMap);
    QFETCH(bool, dialogShown);
    QFETCH(QStringList, boxTitles);
    QFETCH(QStringList, boxTexts);
    QFETCH(bool, startFailed);
    QFETCH(bool, startCancelled);

    TemporaryFolder directory;
    // Written before the window exists, under the name the window looks for by itself. When it is
    // found, no dialog opens.
    if (!defaultMap.isEmpty())
        directory.write("emotional_map.xml", defaultMap);
    const QString chosen =
        chosenMap.isEmpty() ? QString() : directory.write("chosen.xml", chosenMap);

    // Has to be in place before show(): a modal dialog holds up the call that opened it, and
    // without an answer the test would never get past it.
    ModalAnswerer user(chosen);
    OrvelleMainWindow window;
    window.show();

    QCOMPARE(user.others, QStringList());
    // The dialog stands or falls with the default map: present, it is loaded unasked; absent, the
    // user is asked exactly once.
    QCOMPARE(user.dialogs.size(), dialogShown ? 1 : 0);
    if (dialogShown) {
        const ModalAnswerer::Dialog &dialog = user.dialogs.first();
        QCOMPARE(dialog.title, QStringLiteral("Open Emotion Map"));
        QCOMPARE(dialog.directory, QDir::currentPath());
        QCOMPARE(dialog.nameFilters, QStringList({"XML Files (*.xml)", "All Files (*)"}));
        QCOMPARE(dialog.selectedNameFilter, QStringLiteral("XML Files (*.xml)"));
        QCOMPARE(dialog.parent, &window);
    }

    QStringList titles, texts;
    for (const ModalAnswerer::Box &box : user.boxes) {
        titles << box.title;
        texts << box.text;
        QCOMPARE(box.parent, &window);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The title decides the icon: content errors are a warning, while a reader that stopped or
        // found no frames only informs.
        QCOMPARE(box.icon, box.title == QLatin1String("Error found") ? QMessageBox::Warning
                                                                     : QMessageBox::Information);
    }
    QCOMPARE(titles, boxTitles);
    QCOMPARE(texts, boxTexts);
    QCOMPARE(window.startOutcome().failed, startFailed);
    QCOMPARE(window.startOutcome().cancelled, startCancelled);
}

void TestMainWindow::secondShowOpensNoDialog_data()
{
    QTest::addColumn<QByteArray>("chosenMap");
    QTest::addColumn<int>("boxes");
    QTest::newRow("clean file") << cleanMap << 0;
    // The file counts as chosen whatever its load found.
    QTest::newRow("file with errors") << mapWithErrors << 1;
}

void TestMainWindow::secondShowOpensNoDialog()
{
    QFETCH(QByteArray, chosenMap);
    QFETCH(int, boxes);

    TemporaryFolder directory;
    ModalAnswerer user(directory.write("chosen.xml", chosenMap));
    OrvelleMainWindow window;
    window.show();
    QCOMPARE(user.dialogs.size(), 1);
    // Hiding, showing, minimising and restoring can each send the window another show event. Only
    // the first may ask for a file.
    window.hide();
    window.show();
    window.showMinimized();
    window.showNormal();
    QCOMPARE(user.dialogs.size(), 1);
    // Counted after all the showing, so a second load would be noticed too: the file with errors
    // would bring its box again.
    QCOMPARE(user.boxes.size(), boxes);
}

void TestMainWindow::recordingLeftToExitOutlivesTheWindow()
{
    TemporaryFolder directory;
    const QString path = directory.write("walker.xml", cleanMap);
    // Declared outside the block, so that the agent can still be read after the window is gone.
    Agent *walker = nullptr;
    {
        // With a path the recording is loaded during construction, so the outcome can be read
        // without show() and no dialog is needed.
        OrvelleMainWindow window(path);
        QVERIFY(!window.startOutcome().failed);
        auto *map = window.findChild<SpacialAndTemporalMapWidget *>();
        QVERIFY(map);
        walker = map->getShownAgent(0);
        QVERIFY(walker);
        // Has to come before the window's end. The call takes the map view away at once but leaves
        // the recording alive.
        window.leaveRecordingToExit();
        // Nothing on screen reads the model any more.
        QVERIFY(!window.findChild<SpacialAndTemporalMapWidget *>());
    }
    // The window went without destroying the recording: its objects still
    // read as loaded (its memory would be unmapped otherwise).
    QCOMPARE(walker->getId(), QStringLiteral("walker"));
    // The position and the emotion are those of the first frame, (10, 20) and happy; the second
    // would give (11, 21) and fear.
    QCOMPARE(walker->getPosition(), QPointF(10, 20));
    QCOMPARE(walker->getEmotions().value(0)->getName(), QStringLiteral("happy"));
}

// The class is declared in this source file and not in a header, so the moc output has to be
// included after it.
ORVELLE_TEST_CLASS(TestMainWindow)

#include "test_mainwindow.moc"
