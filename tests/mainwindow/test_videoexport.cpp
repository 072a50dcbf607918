// The window's Export Video: the range question, the file, the progress
// dialog's Cancel and the warning when the movie cannot be written.
#include "exporttesthelpers.h"
#include "mappingrawdata.h"
#include "mapviewsettings.h"
#include "playback.h"
#include "recordingloader.h"
#include "recordingsession.h"
#include "recordingtext.h"
#include "recordingwriter.h"
#include "spacialandtemporalmapwidget.h"
#include "tworuns.h"
#include "videoexport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Plays the user: picks a range button, types the file name, cancels the
// progress once it shows if asked to, and notes every warning.
class User : public QObject
{
public:
    // Create it before the export starts and keep it until the export returns: the dialogs block
    // the test, so only this timer can answer them.
    User(const QString &range, const QString &fileName, bool cancel)
        : range(range), fileName(fileName), cancel(cancel)
    {
        connect(&timer, &QTimer::timeout, this, [this] { answer(); });
        timer.start(10);
    }
    QStringList warnings;
    bool cancelled = false;

private:
    // Looks at the visible windows at every timeout and answers each by its type, so the order of
    // the dialogs does not matter.
    void answer()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // Dialogs that are closed but not yet deleted are still listed, and must not be
            // answered again.
            if (!widget->isVisible())
                continue;
            if (auto *progress = qobject_cast<QProgressDialog *>(widget)) {
                // Waits for a value above 0, so that the cancel hits an export that has begun to
                // write, and cancels just once.
                if (cancel && !cancelled && progress->value() > 0) {
                    cancelled = true;
                    progress->cancel();
                }
            } else if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                // The range question and the warnings are both message boxes, told apart by the
                // icon. A warning has no range button, so without this branch it would stay open
                // and the export would never return.
                if (box->icon() == QMessageBox::Warning) {
                    warnings << box->text();
                    box->accept();
                    continue;
                }
                for (QAbstractButton *button : box->buttons()) {
                    if (button->text() == range) {
                        button->click();
                        break;
                    }
                }
            } else if (auto *dialog = qobject_cast<QFileDialog *>(widget)) {
                // The line edit goes by the object name that Qt's own file dialog gives it. A
                // native dialog of the desktop has no such child, so the tests need Qt's dialog.
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(fileName);
                // accept() is protected in QFileDialog but public in QDialog. The call is virtual,
                // so the file dialog's own version still runs.
                static_cast<QDialog *>(dialog)->accept();
            }
        }
    }

    QString range;
    QString fileName;
    bool cancel;
    QTimer timer;
};

} // namespace

class TestVideoExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void range_data();
    void range();
    void cancelLeavesNoFile();
    void unwritableFolderIsReported();
    void severalRunsSideBySide_data();
    void severalRunsSideBySide();

private:
    // Owns the model that map shows. It is declared before map so that it is destroyed after it.
    LoadResult example;
    std::unique_ptr<SpacialAndTemporalMapWidget> map;
    QWidget window;
};

// The example is loaded once and its map shared by the tests, so a test that depends on the time
// shown has to seek first, as range() does.
void TestVideoExport::initTestCase()
{
    example =
        RecordingLoader::loadNow(QStringLiteral(ORVELLE_SOURCE_DIR "/examples/emotional_map.xml"));
    QVERIFY(example.isClean());
    map = std::make_unique<SpacialAndTemporalMapWidget>(example.model.get(), 160, 90);
    map->resize(160, 90);
}

// The example has 241 frames. At 100 s frame 200 is shown, so from the current time on there are
// 241 - 200 = 41 frames, the current one included.
void TestVideoExport::range_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("frames");
    QTest::newRow("whole recording") << "Whole Recording" << 241;
    QTest::newRow("from the current time") << "From Current Time" << 41;
}

void TestVideoExport::range()
{
    QFETCH(QString, button);
    QFETCH(int, frames);
    QTemporaryDir folder;
    map->seekTime(100);
    QCOMPARE(map->getShownFrameIndex(), 200);
    const QString fileName = folder.filePath(QStringLiteral("movie.gif"));
    User user(button, fileName, false);
    VideoExport(&window).exportVideo(map.get(), int(example.model->getFrames().size()));
    QVERIFY(user.warnings.isEmpty());
    // probeMovie gives width, height and number of frames, in that order, so entry 2 is the count.
    QCOMPARE(probeMovie(fileName).value(2).toInt(), frames);
    // The map is back where the user left it.
    QCOMPARE(map->getShownFrameIndex(), 200);
}

// Starts like a full export, but the user cancels at the first progress. The folder has to be
// empty afterwards, without even a partly written movie.
void TestVideoExport::cancelLeavesNoFile()
{
    QTemporaryDir folder;
    User user(QStringLiteral("Whole Recording"), folder.filePath(QStringLiteral("movie.mp4")),
              true);
    VideoExport(&window).exportVideo(map.get(), int(example.model->getFrames().size()));
    QVERIFY(user.cancelled);
    QVERIFY(user.warnings.isEmpty());
    QCOMPARE(entries(folder.path()), QStringList());
}

void TestVideoExport::unwritableFolderIsReported()
{
    User user(QStringLiteral("Whole Recording"), QStringLiteral("/proc/movie.mp4"), false);
    VideoExport(&window).exportVideo(map.get(), int(example.model->getFrames().size()));
    QCOMPARE(user.warnings.size(), 1);
    // Only the start is fixed; the text may go on with a reason.
    QVERIFY2(user.warnings.first().startsWith(
                 QLatin1String("The video could not be saved to /proc/movie.mp4.")),
             qPrintable(user.warnings.first()));
}

void TestVideoExport::severalRunsSideBySide_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("frames");
    // A's frames are at 0, 1 and 2 s, B's at 0.5 and 1.5 s: five clock steps.
    QTest::newRow("whole recording") << "Whole Recording" << 5;
    // The clock stands at 1 s, so the steps left are 1, 1.5 and 2 s.
    QTest::newRow("from the current time") << "From Current Time" << 3;
}

void TestVideoExport::severalRunsSideBySide()
{
    QFETCH(QString, button);
    QFETCH(int, frames);
    // The sessions are given pointers to clock and settings, so both are declared before owned and
    // outlive them.
    Playback clock;
    MapViewSettings settings;
    QList<RecordingSession *> runs;
    std::vector<std::unique_ptr<RecordingSession>> owned;
    for (const QStringList &lines : {TwoRuns::framesA(), TwoRuns::framesB()}) {
        std::unique_ptr<MappingRawData> model =
            loadRecording(RecordingWriter::fromFrameLines(lines));
        QVERIFY(model);
        // runs is still empty for the first recording and holds one session for the second, which
        // gives A.xml with index 0 and B.xml with index 1. The session is therefore added to runs
        // only at the end of the loop, after the caption is set.
        owned.push_back(std::make_unique<RecordingSession>(std::move(model),
                                                           runs.isEmpty() ? "A.xml" : "B.xml",
                                                           int(runs.size()), &clock, &settings));
        owned.back()->setCaption(runs.isEmpty() ? "A.xml" : "B.xml");
        owned.back()->map()->setMinimumSize(160, 90);
        owned.back()->map()->resize(160, 90);
        runs << owned.back().get();
    }
    clock.seek(1);
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("runs.gif"));
    User user(button, fileName, false);
    VideoExport(&window).exportRuns(runs, &clock);
    QVERIFY(user.warnings.isEmpty());
    // Two maps in a row under their captions, as orvelle-render lays them out.
    QCOMPARE(probeMovie(fileName).mid(0, 3), QStringList({"320", "114", QString::number(frames)}));
    QImageReader movie(fileName);
    const QImage first = movie.read();
    QCOMPARE(first.size(), QSize(320, 114));
    // The picture is 114 high and a map 90, which leaves a strip of 24 rows for the captions. Each
    // half of it, 160 wide, has to hold more than 10 dark pixels, which shows that text was drawn
    // over both maps.
    for (const int left : {0, 160}) {
        int dark = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = left; x < left + 160; ++x)
                dark += first.pixelColor(x, y).lightness() < 100;
        }
        QVERIFY2(dark > 10, qPrintable(QString::number(left)));
    }
    // The maps are back at the clock's time, which never moved.
    QCOMPARE(clock.currentTime(), 1.0);
    QCOMPARE(runs.at(0)->map()->getShownTime(), 1.0);
    // B has frames at 0.5 and 1.5 s, so at 1 s it still shows the one from 0.5 s.
    QCOMPARE(runs.at(1)->map()->getShownTime(), 0.5);
}

QTEST_MAIN(TestVideoExport)
#include "test_videoexport.moc"
