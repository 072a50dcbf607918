// Whole-program runs over recordings that push the limits: each must load
// (or report its errors), play, select and plot without a crash, a freeze or
// an allocation it cannot afford.
#include "agentclicks.h"
#include "dataplot.h"
#include "loaddescription.h"
#include "modalanswerer.h"
#include "orvellemainwindow.h"
#include "parallelreader.h"
#include "playback.h"
#include "plottesthelpers.h"
#include "recordingjob.h"
#include "recordingwriter.h"
#include "spacialandtemporalmapwidget.h"
#include "temporaryfolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <limits>

namespace {

using Writer = std::function<void(QTextStream &)>;

// Must come first in a recording, with end() as its partner. The corners are raw XML text instead
// of numbers, so a row can put nan or inf in them; left out, they give a square from 0 to 100.
void area(QTextStream &out, const QString &lowerLeft = "<x>0</x><y>0</y>",
          const QString &upperRight = "<x>100</x><y>100</y>", const QString &extra = QString())
{
    out << RecordingWriter::compactStart(lowerLeft, upperRight, extra);
}

// Gives each agent two emotions, a goal and a belief, so the emotion, goal and belief plots all
// have data. Position and intensity are text so that values like "1e300 50" or "nan" reach the
// file as written. Nothing is escaped: an id must hold no XML special characters.
void agent(QTextStream &out, const QString &id, const QString &position,
           const QString &intensity = "0.5")
{
    out << "<a n=\"" << id << "\" c=\"" << position << "\"><el><e n=\"happy\" i=\"" << intensity
        << "\"/><e n=\"fear\" i=\"0.25\"/></el><gl><g d=\"flee\"/></gl><bl><b d=\"danger\"/></bl>"
           "</a>";
}

void end(QTextStream &out)
{
    out << RecordingWriter::compactEnd() << '\n';
}

// Deferred deletions normally wait for the event loop, which may not turn between two rows.
// Sending them here makes any deletion that close() has scheduled happen before the next row
// starts.
void closePlotWindows()
{
    for (DataPlot *plot : visiblePlots())
        plot->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class TestHostileRecordings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each row, a failed one too. Without it, plots left open by one row
    // would be counted by visiblePlots() in the next.
    void cleanup() { closePlotWindows(); }

    // A row holds a function, not the recording itself, so the large files are only generated when
    // their row runs. The lambdas are wrapped in Writer because the type streamed into a row must
    // be the exact type of its column.
    void playsSelectsAndPlots_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<bool>("contentErrors");

        QTest::newRow("agents only in later frames") << Writer([](QTextStream &out) {
            area(out);
            out << "<f t=\"0\">";
            agent(out, "a", "10 10");
            out << "</f><f t=\"1\">";
            agent(out, "a", "20 20");
            agent(out, "b", "30 30");
            out << "</f><f t=\"2\">";
            agent(out, "c", "40 40");
            out << "</f>";
            end(out);
        }) << false;

        // Goes from three agents at one point to a single one and then to none, so an index that
        // was valid in the first frame can be out of range later.
        QTest::newRow("frames with fewer agents than the first") << Writer([](QTextStream &out) {
            area(out);
            out << "<f t=\"0\">";
            for (const char *id : {"a", "b", "c"})
                agent(out, id, "50 50");
            out << "</f><f t=\"1\">";
            agent(out, "c", "60 60");
            out << "</f><f t=\"2\"/>";
            end(out);
        }) << false;

        // The first frame in the file has the largest time and the last has the smallest, so
        // neither the start nor the end can be read off the file order.
        QTest::newRow("negative and unordered times") << Writer([](QTextStream &out) {
            area(out);
            for (const char *time : {"5", "-3", "2.5", "0", "-10"}) {
                out << "<f t=\"" << time << "\">";
                agent(out, "a", "50 50");
                out << "</f>";
            }
            end(out);
        }) << false;

        // The largest time, -5.5, is still below zero, so a time range that silently starts or
        // ends at 0 would not fit.
        QTest::newRow("only negative times") << Writer([](QTextStream &out) {
            area(out);
            for (const char *time : {"-7", "-5.5"}) {
                out << "<f t=\"" << time << "\">";
                agent(out, "a", "50 50");
                out << "</f>";
            }
            end(out);
        }) << false;

        // The one row expected to report content errors. Its last frame has a finite time, while
        // the positions and intensities in it are still not finite.
        QTest::newRow("nan and inf in every number") << Writer([](QTextStream &out) {
            area(out, "<x>nan</x><y>-inf</y>", "<x>inf</x><y>nan</y>",
                 "<agent_ellipse_size>inf</agent_ellipse_size>"
                 "<agent_colors><e name=\"happy\" r=\"nan\" g=\"inf\" b=\"-1\"/></agent_colors>");
            for (const char *time : {"nan", "inf", "-inf", "1"}) {
                out << "<f t=\"" << time << "\">";
                agent(out, "a", "nan inf", "nan");
                agent(out, "b", "-inf 3", "inf");
                out << "</f>";
            }
            end(out);
        }) << true;

        // Both corners coincide, so the width and height are 0 and any scale dividing by them
        // breaks down. Agent "b" at 5 5 lies outside the area.
        QTest::newRow("area of zero size") << Writer([](QTextStream &out) {
            area(out, "<x>0</x><y>0</y>", "<x>0</x><y>0</y>");
            for (int frame = 0; frame < 3; ++frame) {
                out << "<f t=\"" << frame << "\">";
                agent(out, "a", "0 0");
                agent(out, "b", "5 5");
                out << "</f>";
            }
            end(out);
        }) << false;

        // Each agent has its own point on a grid of 100 by 100: id 4321 stands at 21 43.
        QTest::newRow("10,000 agents in one frame") << Writer([](QTextStream &out) {
            area(out);
            for (int frame = 0; frame < 2; ++frame) {
                out << "<f t=\"" << frame << "\">";
                for (int id = 0; id < 10000; ++id)
                    agent(out, QString::number(id),
                          QString::number(id % 100) + ' ' + QString::number(id / 100));
                out << "</f>";
            }
            end(out);
        }) << false;

        // Agents are written directly with a single emotion, which keeps the file smaller. The
        // columns wrap at 317, since 317 * 317 = 100,489 just holds them all; at a spacing of 0.3
        // the largest coordinate is 316 * 0.3 = 94.8, inside the area. The second frame moves each
        // agent one column on, the last column going back to 0.
        QTest::newRow("100,000 agents in one frame") << Writer([](QTextStream &out) {
            area(out);
            for (int frame = 0; frame < 2; ++frame) {
                out << "<f t=\"" << frame << "\">";
                for (int id = 0; id < 100000; ++id)
                    out << "<a n=\"" << id << "\" c=\"" << (id + frame) % 317 * 0.3 << ' '
                        << id / 317 * 0.3 << "\"><el><e n=\"happy\" i=\"" << id % 10 * 0.1
                        << "\"/></el></a>";
                out << "</f>";
            }
            end(out);
        }) << false;

        QTest::newRow("100,000 agents at one point") << Writer([](QTextStream &out) {
            area(out);
            out << "<f t=\"0\">";
            for (int id = 0; id < 100000; ++id)
                out << "<a n=\"" << id << "\" c=\"50 50\"><el><e n=\"fear\" i=\"1\"/></el></a>";
            out << "</f>";
            end(out);
        }) << false;

        // No content errors are expected although "c" has nan in its position, so a bad position
        // alone must not fail the load. Only "d" lies inside the area.
        QTest::newRow("positions of 1e300 and nan") << Writer([](QTextStream &out) {
            area(out);
            out << "<f t=\"0\">";
            agent(out, "a", "1e300 50");
            agent(out, "b", "50 -1e300");
            agent(out, "c", "nan 50");
            agent(out, "d", "50 50");
            out << "</f>";
            end(out);
        }) << false;

        for (const char *size : {"0.001", "500"}) {
            // The size is captured by value because the lambda runs long after this loop has
            // ended; the pointer stays valid as it points to a string literal.
            QTest::addRow("ellipse size %s", size) << Writer([size](QTextStream &out) {
                area(out, "<x>0</x><y>0</y>", "<x>100</x><y>100</y>",
                     QStringLiteral("<agent_ellipse_size>%1</agent_ellipse_size>").arg(size));
                for (int frame = 0; frame < 2; ++frame) {
                    out << "<f t=\"" << frame << "\">";
                    for (int id = 0; id < 50; ++id)
                        agent(out, QString::number(id),
                              QString::number(id * 2) + ' ' + QString::number(frame * 10 + id));
                    out << "</f>";
                }
                end(out);
            }) << false;
        }

        QTest::newRow("100,000 frames") << Writer([](QTextStream &out) {
            area(out);
            for (int frame = 0; frame < 100000; ++frame)
                out << "<f t=\"" << frame << "\"><a n=\"a\" c=\"" << frame % 100
                    << " 50\"><el><e n=\"happy\" i=\"0.5\"/></el></a></f>";
            end(out);
        }) << false;

        // Three frames spread over a huge span: work or memory that grows with the seconds instead
        // of the frames would show up here.
        QTest::newRow("last frame time of five million seconds") << Writer([](QTextStream &out) {
            area(out);
            for (const char *time : {"0", "1000", "5000000"}) {
                out << "<f t=\"" << time << "\">";
                agent(out, "a", "50 50");
                out << "</f>";
            }
            end(out);
        }) << false;
    }

    void readInPartsAsOnOneCore_data() { playsSelectsAndPlots_data(); }

    // Cut into a dozen parts or parts of a few hundred bytes, read on three
    // threads: the same as read on one core.
    void readInPartsAsOnOneCore()
    {
        QFETCH(Writer, writer);
        TemporaryFolder folder;
        const QString path = folder.path(QStringLiteral("recording.xml"));
        {
            // The inner scope matters: on leaving it the stream flushes and the file closes, so
            // the recording is complete on disk before it is read.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QTextStream out(&file);
            writer(out);
        }
        // The rows of 100,000 agents in a frame or two show nothing the row
        // of 10,000 does not, and describing them takes seconds.
        if (QByteArray(QTest::currentDataTag()).startsWith("100,000 agents"))
            QSKIP("few frames of many agents");
        // The minimum size decides whether the file is split: 0 always allows it, the largest
        // qint64 rules it out. A part is a twelfth of the file but at least 300 bytes, so 1,200
        // bytes give parts of 300, not 100.
        const auto readWhole = [&path](qint64 minimumSize) {
            ParallelReader::setSplitting(minimumSize,
                                         qMax<qint64>(300, QFileInfo(path).size() / 12), 3);
            return loaddescription::describeResult(
                RecordingJob::readWhole(path, QThread::currentThread(), [](int) { return true; }));
        };
        const QStringList inParts = readWhole(0);
        const QStringList oneCore = readWhole(std::numeric_limits<qint64>::max());
        // The splitting settings outlive this row. They are reset before the comparison because a
        // failing QCOMPARE returns at once and would leave them set for later tests.
        ParallelReader::resetSplitting();
        QCOMPARE(inParts, oneCore);
    }

    void playsSelectsAndPlots()
    {
        QFETCH(Writer, writer);
        QFETCH(bool, contentErrors);

        TemporaryFolder folder;
        {
            // The window below is created without a path, so this file name is not a free choice
            // as it is in the other test.
            QFile file(folder.path(QStringLiteral("emotional_map.xml")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QTextStream out(&file);
            writer(out);
        }

        // Has to exist before the window: loading happens while the window is constructed, and an
        // error box shown then would otherwise wait for a user.
        ModalAnswerer answerer;
        QElapsedTimer clock;
        // Started before the window is built so that loading counts towards the time limit.
        clock.start();
        OrvelleMainWindow window;
        QCOMPARE(window.startOutcome().failed, contentErrors);
        // Checked in both directions: a recording with errors gives exactly one box, and one
        // without gives none.
        QCOMPARE(answerer.boxes.size(), contentErrors ? 1 : 0);
        if (contentErrors)
            QCOMPARE(answerer.boxes.first().title, QStringLiteral("Error found"));

        // Even a recording with content errors gets its map view, so the
        // playback, selection and plots can be driven on it all the same.
        auto *map = window.findChild<SpacialAndTemporalMapWidget *>();
        QVERIFY(map);
        auto *view = map->findChild<QGraphicsView *>();
        QVERIFY(view);

        // Play: a few timer steps, then seeks over the whole recording.
        window.findChild<QPushButton *>(QStringLiteral("playPauseButton"))->click();
        QVERIFY(map->isPlaying());
        // Steps are called directly instead of waiting for the timer, so the frame times in the
        // recording do not slow the test down.
        for (int step = 0; step < 5; ++step)
            map->getPlayback()->playStep();
        for (qreal fraction : {0.0, 0.3, 0.5, 0.99, 1.0})
            map->seek(fraction);

        // Select every kind of circle the frames produced.
        map->seek(0.5);
        // Three clicks are enough; clicking each circle would take far too long in the rows with
        // 100,000 agents.
        int selected = 0;
        for (const QPointF &centre : agentCentres(*map)) {
            if (selected < 3) {
                clickScenePoint(map, centre);
                ++selected;
            }
        }
        QVERIFY(selected > 0);
        // The count above only shows that there were circles to click; this shows that a selection
        // really came of it.
        QVERIFY(map->getSelectedAgent() >= 0);

        window.plotEmotions();
        window.plotGoals();
        window.plotBeliefs();
        window.plotAllEmotions();
        const QList<DataPlot *> plots = visiblePlots();
        QVERIFY(!plots.isEmpty());
        for (DataPlot *plot : plots)
            plot->showAllInds();
        // Steps again with the plots open, so moving through frames is also tried while there are
        // plots to keep up to date.
        for (int step = 0; step < 3; ++step)
            map->getPlayback()->playStep();
        map->stop();
        // Catches a slow run, not an endless one, since a real hang never gets this far.
        QVERIFY2(clock.elapsed() < 120000, "took longer than two minutes");
        // Holds for the row with content errors too: apart from its one error box, no other modal
        // window may have appeared.
        QVERIFY(answerer.others.isEmpty());
    }
};

} // namespace

// Makes this a program of its own with its own main(). As the class is declared in a .cpp file,
// its moc output has to be included below.
QTEST_MAIN(TestHostileRecordings)
#include "test_hostilerecordings.moc"
