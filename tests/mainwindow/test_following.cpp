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

QByteArray start()
{
    return RecordingWriter::compactStart(QStringLiteral("<x>0</x><y>0</y>"),
                                         QStringLiteral("<x>100</x><y>100</y>"))
        .toUtf8();
}

QByteArray frames(int first, int count)
{
    QByteArray xml;
    for (int i = first; i < first + count; ++i)
        xml += RecordingWriter::compactFrame(i, 3);
    return xml;
}

QString liveTitle(int frames)
{
    return QStringLiteral("growing.xml (live, %1 frames) - Orvelle").arg(frames);
}

bool liveMarkShown(const OrvelleMainWindow &window)
{
    return !window.findChild<QLabel *>(QStringLiteral("liveMark"))->isHidden();
}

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
    TemporaryFolder folder;
    const QByteArray third = RecordingWriter::compactFrame(2, 3);
    const QString path = folder.write(fileName, start() + frames(0, 2) + third.left(40));
    ModalAnswerer answerer;
    OrvelleMainWindow window;
    window.followRecording(path);
    window.show();
    QTRY_COMPARE(window.windowTitle(), liveTitle(2));
    QVERIFY(liveMarkShown(window));
    QVERIFY(window.getActions()->getFollowAction()->isChecked());
    QCOMPARE(window.getPlayback()->stepCount(), 2);

    // The rest of the partial frame and two more.
    folder.append(fileName, third.mid(40) + frames(3, 2));
    QTRY_COMPARE(window.windowTitle(), liveTitle(5));
    QCOMPARE(window.getPlayback()->times(), QVector<double>({0, 1, 2, 3, 4}));
    QCOMPARE(window.getSessions().size(), 1);

    folder.append(fileName, RecordingWriter::compactEnd().toUtf8());
    QTRY_COMPARE(window.windowTitle(), QStringLiteral("growing.xml - Orvelle"));
    QVERIFY(!liveMarkShown(window));
    QVERIFY(!window.getActions()->getFollowAction()->isChecked());
    QCOMPARE(window.getSessions().first()->model()->getFrames().size(), 5);
    QVERIFY(answerer.boxes.isEmpty());
}

void TestFollowing::playingWaitsAtTheLiveEnd()
{
    TemporaryFolder folder;
    const QString path = folder.write(fileName, start() + frames(0, 3));
    ModalAnswerer answerer;
    OrvelleMainWindow window;
    window.followRecording(path);
    QTRY_COMPARE(window.windowTitle(), liveTitle(3));
    Playback *clock = window.getPlayback();
    clock->setRate(50);
    QSignalSpy finished(clock, &Playback::finished);
    clock->play();
    QVERIFY(finished.wait(5000));
    QCOMPARE(clock->currentTime(), 2.0);

    folder.append(fileName, frames(3, 2));
    // It goes on by itself from where it waited, and waits again at the new end.
    QVERIFY(QTest::qWaitFor([&] { return clock->currentTime() == 4.0; }, 5000));
    QCOMPARE(finished.size(), 2);
    QVERIFY(!clock->isPlaying());
}

void TestFollowing::rewrittenFileIsReadAgainAtTheSameTime()
{
    TemporaryFolder folder;
    const QString path = folder.write(fileName, start() + frames(0, 4));
    ModalAnswerer answerer;
    OrvelleMainWindow window;
    window.followRecording(path);
    QTRY_COMPARE(window.windowTitle(), liveTitle(4));
    window.getPlayback()->seek(2);
    const QPointer<RecordingSession> before = window.getSessions().first();

    // The simulation starts again: the file is cut and written anew, longer
    // and with other agents, before the follower looks again.
    QByteArray again = start();
    for (int i = 0; i < 6; ++i)
        again += RecordingWriter::compactFrame(i, 2);
    folder.write(fileName, again);
    QTRY_COMPARE(window.windowTitle(), liveTitle(6));
    QCOMPARE(window.getSessions().size(), 1);
    QVERIFY(before.isNull());
    QCOMPARE(window.getPlayback()->currentTime(), 2.0);
    QCOMPARE(window.getSessions().first()->map()->getShownTime(), 2.0);
    QVERIFY(answerer.boxes.isEmpty());
}

void TestFollowing::deletedFileKeepsItsFrames()
{
    TemporaryFolder folder;
    const QString path = folder.write(fileName, start() + frames(0, 3));
    ModalAnswerer answerer;
    OrvelleMainWindow window;
    window.followRecording(path);
    QTRY_COMPARE(window.windowTitle(), liveTitle(3));
    QVERIFY(QFile::remove(path));
    QTRY_COMPARE(answerer.boxes.size(), 1);
    QVERIFY(answerer.boxes.first().text.contains(QLatin1String("deleted")));
    QCOMPARE(window.windowTitle(), QStringLiteral("growing.xml - Orvelle"));
    QCOMPARE(window.getSessions().first()->model()->getFrames().size(), 3);
}

void TestFollowing::contentProblemsAreReportedWhenComplete()
{
    TemporaryFolder folder;
    const QString path = folder.write(fileName, start() + frames(0, 2));
    ModalAnswerer answerer;
    OrvelleMainWindow window;
    window.followRecording(path);
    QTRY_COMPARE(window.windowTitle(), liveTitle(2));
    folder.append(fileName, "<f t=\"2\"><a n=\"a0\" c=\"1 1\"><el><e n=\"happy\" i=\"7\"/></el>"
                            "</a></f>" +
                                RecordingWriter::compactEnd().toUtf8());
    QTRY_COMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Error found"));
    QVERIFY(answerer.boxes.first().text.contains(QLatin1String("out of bounds")));
    QCOMPARE(window.windowTitle(), QStringLiteral("growing.xml - Orvelle"));
    QCOMPARE(window.getSessions().first()->model()->getFrames().size(), 3);
}

void TestFollowing::followToggleStopsAndStartsFollowing()
{
    TemporaryFolder folder;
    const QString path = folder.write(fileName, start() + frames(0, 2));
    ModalAnswerer answerer;
    OrvelleMainWindow window;
    window.followRecording(path);
    QTRY_COMPARE(window.windowTitle(), liveTitle(2));
    QAction *follow = window.getActions()->getFollowAction();
    follow->trigger();
    QTRY_COMPARE(window.windowTitle(), QStringLiteral("growing.xml - Orvelle"));
    QVERIFY(!follow->isChecked());
    folder.append(fileName, frames(2, 1));
    QTest::qWait(400);
    QCOMPARE(window.getPlayback()->stepCount(), 2);

    follow->trigger();
    QTRY_COMPARE(window.windowTitle(), liveTitle(3));
    QVERIFY(follow->isChecked());
}

ORVELLE_TEST_CLASS(TestFollowing)

void TestFollowing::emotionFirstWrittenLaterGetsItsColour()
{
    TemporaryFolder folder;
    const QString path = folder.write(fileName, start() + frames(0, 2));
    ModalAnswerer answerer;
    OrvelleMainWindow window;
    window.followRecording(path);
    QTRY_COMPARE(window.windowTitle(), liveTitle(2));
    const SpacialAndTemporalMapWidget *map = window.getSessions().first()->map();
    QCOMPARE(map->getEmotionPalette().names(), QStringList({"happy"}));

    folder.append(fileName, "<f t=\"2\"><a n=\"a0\" c=\"0 1\"><el><e n=\"afraid\" "
                            "i=\"0.9\"/></el></a></f>");
    QTRY_COMPARE(window.windowTitle(), liveTitle(3));
    // The map and its legend know the new emotion, in a colour of its own.
    QCOMPARE(map->getEmotionPalette().names(), QStringList({"happy", "afraid"}));
    const QColor afraid = map->getEmotionPalette().color(QStringLiteral("afraid"));
    QVERIFY(afraid.isValid());
    QVERIFY(afraid != map->getEmotionPalette().color(QStringLiteral("happy")));
}

#include "test_following.moc"
