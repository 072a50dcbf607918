#include "modalanswerer.h"
#include "orvelleactions.h"
#include "orvellemainwindow.h"
#include "playback.h"
#include "recordingfollower.h"
#include "recordingsession.h"
#include "recordingwriter.h"
#include "spacialandtemporalmapwidget.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include "mappingrawdata.h"

#include <QAction>
#include <QLabel>
#include <QtTest>

namespace {

const QString fileName = QStringLiteral("growing.xml");

QString liveTitle(int frames)
{
    return QStringLiteral("growing.xml (live, %1 frames) - Orvelle").arg(frames);
}

bool liveMarkShown(const OrvelleMainWindow &window)
{
    return !window.findChild<QLabel *>(QStringLiteral("liveMark"))->isHidden();
}

// A window that follows growing.xml, written with its first frames and
// then the given bytes, with the message boxes answered.
struct Following
{
    explicit Following(int frames, const QByteArray &tail = QByteArray())
        : path(folder.write(fileName, RecordingWriter::growingStart() +
                                          RecordingWriter::compactFrames(0, frames) + tail))
    {
        window.followRecording(path);
    }

    TemporaryFolder folder;
    const QString path;
    ModalAnswerer answerer;
    OrvelleMainWindow window;
};

} // namespace

// A recording that a simulation is still writing, followed by the window.
class TestFollowing : public QObject
{
    Q_OBJECT

private slots:
    void showsFramesAsTheyAreWritten();
    void playingWaitsAtTheLiveEnd();
    void rewrittenFileIsReadAgainAtTheSameTime();
    void deletedFileKeepsItsFrames();
    void contentProblemsAreReportedWhenComplete();
    void followToggleStopsAndStartsFollowing();
    void emotionFirstWrittenLaterGetsItsColour();
};

void TestFollowing::showsFramesAsTheyAreWritten()
{
    const QByteArray third = RecordingWriter::compactFrame(2, 3);
    Following live(2, third.left(40));
    live.window.show();
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(2));
    QVERIFY(liveMarkShown(live.window));
    QVERIFY(live.window.getActions()->getFollowAction()->isChecked());
    QCOMPARE(live.window.getPlayback()->stepCount(), 2);

    // The rest of the partial frame and two more.
    live.folder.append(fileName, third.mid(40) + RecordingWriter::compactFrames(3, 2));
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(5));
    QCOMPARE(live.window.getPlayback()->times(), QVector<double>({0, 1, 2, 3, 4}));
    QCOMPARE(live.window.getSessions().size(), 1);

    live.folder.append(fileName, RecordingWriter::compactEnd().toUtf8());
    QTRY_COMPARE(live.window.windowTitle(), QStringLiteral("growing.xml - Orvelle"));
    QVERIFY(!liveMarkShown(live.window));
    QVERIFY(!live.window.getActions()->getFollowAction()->isChecked());
    QCOMPARE(live.window.getSessions().first()->model()->getFrames().size(), 5);
    QVERIFY(live.answerer.boxes.isEmpty());
}

void TestFollowing::playingWaitsAtTheLiveEnd()
{
    Following live(3);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(3));
    Playback *clock = live.window.getPlayback();
    clock->setRate(50);
    QSignalSpy finished(clock, &Playback::finished);
    clock->play();
    QVERIFY(finished.wait(5000));
    QCOMPARE(clock->currentTime(), 2.0);

    live.folder.append(fileName, RecordingWriter::compactFrames(3, 2));
    // It goes on by itself from where it waited, and waits again at the new end.
    QVERIFY(QTest::qWaitFor([&] { return clock->currentTime() == 4.0; }, 5000));
    QCOMPARE(finished.size(), 2);
    QVERIFY(!clock->isPlaying());
}

void TestFollowing::rewrittenFileIsReadAgainAtTheSameTime()
{
    Following live(4);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(4));
    live.window.getPlayback()->seek(2);
    const QPointer<RecordingSession> before = live.window.getSessions().first();

    // The simulation starts again: the file is cut and written anew, longer
    // and with other agents, before the follower looks again.
    QByteArray again = RecordingWriter::growingStart();
    for (int i = 0; i < 6; ++i)
        again += RecordingWriter::compactFrame(i, 2);
    live.folder.write(fileName, again);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(6));
    QCOMPARE(live.window.getSessions().size(), 1);
    QVERIFY(before.isNull());
    QCOMPARE(live.window.getPlayback()->currentTime(), 2.0);
    QCOMPARE(live.window.getSessions().first()->map()->getShownTime(), 2.0);
    QVERIFY(live.answerer.boxes.isEmpty());
}

void TestFollowing::deletedFileKeepsItsFrames()
{
    Following live(3);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(3));
    QVERIFY(QFile::remove(live.path));
    QTRY_COMPARE(live.answerer.boxes.size(), 1);
    QVERIFY(live.answerer.boxes.first().text.contains(QLatin1String("deleted")));
    QCOMPARE(live.window.windowTitle(), QStringLiteral("growing.xml - Orvelle"));
    QCOMPARE(live.window.getSessions().first()->model()->getFrames().size(), 3);
}

void TestFollowing::contentProblemsAreReportedWhenComplete()
{
    Following live(2);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(2));
    live.folder.append(fileName,
                       "<f t=\"2\"><a n=\"a0\" c=\"1 1\"><el><e n=\"happy\" i=\"7\"/></el>"
                       "</a></f>" +
                           RecordingWriter::compactEnd().toUtf8());
    QTRY_COMPARE(live.answerer.boxes.size(), 1);
    QCOMPARE(live.answerer.boxes.first().title, QStringLiteral("Error found"));
    QVERIFY(live.answerer.boxes.first().text.contains(QLatin1String("out of bounds")));
    QCOMPARE(live.window.windowTitle(), QStringLiteral("growing.xml - Orvelle"));
    QCOMPARE(live.window.getSessions().first()->model()->getFrames().size(), 3);
}

void TestFollowing::followToggleStopsAndStartsFollowing()
{
    Following live(2);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(2));
    QAction *follow = live.window.getActions()->getFollowAction();
    follow->trigger();
    QTRY_COMPARE(live.window.windowTitle(), QStringLiteral("growing.xml - Orvelle"));
    QVERIFY(!follow->isChecked());
    live.folder.append(fileName, RecordingWriter::compactFrames(2, 1));
    QTest::qWait(400);
    QCOMPARE(live.window.getPlayback()->stepCount(), 2);

    follow->trigger();
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(3));
    QVERIFY(follow->isChecked());
}

ORVELLE_TEST_CLASS(TestFollowing)

void TestFollowing::emotionFirstWrittenLaterGetsItsColour()
{
    Following live(2);
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(2));
    const SpacialAndTemporalMapWidget *map = live.window.getSessions().first()->map();
    QCOMPARE(map->getEmotionPalette().names(), QStringList({"happy"}));

    live.folder.append(fileName, "<f t=\"2\"><a n=\"a0\" c=\"0 1\"><el><e n=\"afraid\" "
                                 "i=\"0.9\"/></el></a></f>");
    QTRY_COMPARE(live.window.windowTitle(), liveTitle(3));
    // The map and its legend know the new emotion, in a colour of its own.
    QCOMPARE(map->getEmotionPalette().names(), QStringList({"happy", "afraid"}));
    const QColor afraid = map->getEmotionPalette().color(QStringLiteral("afraid"));
    QVERIFY(afraid.isValid());
    QVERIFY(afraid != map->getEmotionPalette().color(QStringLiteral("happy")));
}

#include "test_following.moc"
