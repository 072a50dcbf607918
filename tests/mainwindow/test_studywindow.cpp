/*
 * Checks the study window, which sums up folders of runs by condition, first alone and then tied
 * to a main window. The tests write a small study to disk, open it, wait with readAll() until the
 * summariser has finished, and then compare the bands, run lines and texts. The plot is brought up
 * to date in the event loop after reading, so its counts are awaited separately. Changes to the
 * controls take effect at once and are compared directly.
 */
#include "orvellemainwindow.h"
#include "playback.h"
#include "recordingsession.h"
#include "recordingwriter.h"
#include "study.h"
#include "studyplot.h"
#include "studysummariser.h"
#include "studywindow.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <qcustomplot.h>

#include <memory>

// The study window offscreen: its bands join as the runs are read, its
// controls choose what is drawn, and it follows and drives the main
// window's clock and runs.
class TestStudyWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void bandsOfEveryCondition();
    void controlsChooseWhatIsDrawn();
    void unreadableRunIsNamed();
    void cancelKeepsWhatIsDone();
    void linkedToTheMainWindow();

private:
    // Made anew for each test, so the runs that some tests add do not change the counts in others.
    std::unique_ptr<TemporaryFolder> folder;
};

namespace {

// The share in fear: r1 1 then 0.5, r2 0.5 then 1 (condition A); r3 0 then
// a third (condition B).
void writeStudy(const TemporaryFolder &folder)
{
    folder.write("study/A/r1.xml",
                 RecordingWriter::fromFrameLines({"0: a fear=0.5", "1: a fear=0.5 | b"}));
    folder.write("study/A/r2.xml",
                 RecordingWriter::fromFrameLines({"0: a fear=0.5 | b", "1: a fear=0.5"}));
    folder.write("study/B/r3.xml", RecordingWriter::fromFrameLines(
                                       {"0: a hope=0.5", "1: a fear=0.5 | b hope=0.5 | c"}));
}

// The texts in row order, so the comparisons cover the order of the emotions as well.
QStringList listed(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Runs the event loop until reading ends, for at most 20 seconds. A timeout gives false instead of
// failing by itself, so the callers wrap it in QVERIFY.
bool readAll(const StudyWindow &window)
{
    return QTest::qWaitFor([&window] { return window.summariser()->isFinished(); }, 20000);
}

} // namespace

void TestStudyWindow::init()
{
    folder = std::make_unique<TemporaryFolder>();
    writeStudy(*folder);
}

void TestStudyWindow::cleanup()
{
    folder.reset();
}

void TestStudyWindow::bandsOfEveryCondition()
{
    StudyWindow window(Study::open(folder->path("study")));
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Study: study - Orvelle"));
    QVERIFY(readAll(window));
    // One band for each condition and checked emotion: A and B with fear alone make two. The run
    // lines count files, two in A and one in B.
    QTRY_COMPARE(window.plot()->bandCount(), 2);
    QCOMPARE(window.plot()->runLineCount(), 3);
    QCOMPARE(window.progressText(), QStringLiteral("3 runs read"));
    QVERIFY(!window.cancelButton()->isVisible());
    // Shares by default: the emotions of every run, then none; the first
    // drawn.
    QCOMPARE(listed(window.emotionList()), (QStringList{"fear", "hope", "none"}));
    QCOMPARE(window.emotionList()->item(0)->checkState(), Qt::Checked);
    const QList<StudyBands::Row> fearA = window.bands().band(0, 0);
    QCOMPARE(fearA.size(), 2);
    // Condition A has shares 1 and 0.5 at time 0, and 0.5 and 1 at time 1, so the mean is 0.75
    // both times.
    QCOMPARE(fearA.at(0).mean, 0.75);
    QCOMPARE(fearA.at(1).mean, 0.75);
}

void TestStudyWindow::controlsChooseWhatIsDrawn()
{
    StudyWindow window(Study::open(folder->path("study")));
    window.show();
    QVERIFY(readAll(window));
    QTRY_COMPARE(window.plot()->bandCount(), 2);
    // Item 1 is hope; two conditions with two emotions make four bands.
    window.emotionList()->item(1)->setCheckState(Qt::Checked);
    QCOMPARE(window.plot()->bandCount(), 4);
    window.runsBox()->setChecked(false);
    QCOMPARE(window.plot()->runLineCount(), 0);
    QVERIFY(!window.plot()->showsDifference());
    window.differenceBox()->setChecked(true);
    QVERIFY(window.plot()->showsDifference());
    // Average: no "none", and the chosen emotions stay chosen.
    window.measureBox()->setCurrentIndex(1);
    QCOMPARE(window.bands().getMeasure(), RunSummary::Measure::Average);
    QCOMPARE(listed(window.emotionList()), (QStringList{"fear", "hope"}));
    QCOMPARE(window.emotionList()->item(1)->checkState(), Qt::Checked);
    QVERIFY(window.plot()->showsDifference());
    // The difference needs two conditions.
    window.differenceBoxB()->setCurrentIndex(0);
    QVERIFY(!window.plot()->showsDifference());
}

void TestStudyWindow::unreadableRunIsNamed()
{
    // The tags are left open, so parsing fails. Condition B still has r3 and keeps its band.
    const QString broken = folder->write("study/B/broken.xml", "<orvelle><frame_set>");
    StudyWindow window(Study::open(folder->path("study")));
    QVERIFY(readAll(window));
    QTRY_COMPARE(window.plot()->bandCount(), 2);
    QCOMPARE(window.progressText(),
             QStringLiteral("3 runs read; 1 run could not be read and is left out"));
    QCOMPARE(window.plot()->runLineCount(), 3);
}

void TestStudyWindow::cancelKeepsWhatIsDone()
{
    // Forty more runs keep the reading busy long enough for the click to find it unfinished; with
    // the three of writeStudy() they make 43.
    for (int i = 0; i < 40; ++i)
        folder->write(QStringLiteral("study/C/run%1.xml").arg(i),
                      RecordingWriter::fromFrameLines({"0: a fear=0.5", "1: a fear=0.5"}));
    StudyWindow window(Study::open(folder->path("study")));
    window.show();
    QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
    // A cancelled reading counts as finished too, so the same wait serves.
    QVERIFY(readAll(window));
    QVERIFY(window.summariser()->isCancelled());
    // How many runs were read by then depends on the machine, so the expected text and line count
    // are built from the actual number.
    const qsizetype done = window.summariser()->doneCount();
    QCOMPARE(window.progressText(), QStringLiteral("Cancelled: %1 of 43 runs read").arg(done));
    // What was read is drawn: a line per run read.
    QTRY_COMPARE(qsizetype(window.plot()->runLineCount()), done);
}

void TestStudyWindow::linkedToTheMainWindow()
{
    OrvelleMainWindow main(QStringList{folder->path("study/B/r3.xml")});
    QVERIFY(!main.startOutcome().failed);
    QVERIFY(main.findChild<QAction *>(QStringLiteral("openStudyAction")));
    QVERIFY(main.openStudy(folder->path("study")));
    // The study window is a child of the main window, which owns it, so it is not deleted here.
    auto *window = main.findChild<StudyWindow *>();
    QVERIFY(window);
    QVERIFY(readAll(*window));
    QTRY_COMPARE(window->plot()->runLineCount(), 3);
    // A line at the clock's time.
    main.getPlayback()->seek(1);
    QCOMPARE(window->plot()->shownTime(), 1.0);
    main.getPlayback()->seek(0);
    QCOMPARE(window->plot()->shownTime(), 0.0);

    // A click on r2's line at t = 1 opens r2 beside r3, at that time.
    auto *customPlot = window->plot()->findChild<QCustomPlot *>();
    // Drawn first, so that the axes have their final size when the point is converted to pixels;
    // otherwise the click could miss the line.
    customPlot->replot();
    // Runs count from zero across the conditions, which makes run 1 r2. A null point would mean
    // that there is nothing to click on.
    const QPoint point = window->plot()->runPoint(1, 1);
    QVERIFY(!point.isNull());
    QTest::mouseClick(customPlot, Qt::LeftButton, {}, point);
    QTRY_COMPARE(main.getSessions().size(), 2);
    QCOMPARE(main.getSessions().at(1)->fileName(), folder->path("study/A/r2.xml"));
    QTRY_COMPARE(main.getPlayback()->currentTime(), 1.0);
    // Open already: the clock only moves.
    main.getPlayback()->seek(0);
    // The same point again, now with r2 open: the clock goes back to 1 and no third session
    // appears.
    QTest::mouseClick(customPlot, Qt::LeftButton, {}, point);
    QCOMPARE(main.getPlayback()->currentTime(), 1.0);
    QCOMPARE(main.getSessions().size(), 2);
}

ORVELLE_TEST_CLASS(TestStudyWindow)

#include "test_studywindow.moc"
