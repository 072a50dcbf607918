/*
 * Checks that map and plot exports get their file names, and show their warnings, through the
 * object handed to Prompts::install. A fake records the captions and warnings and answers with a
 * prepared name. The tests then compare those records, and the files found in a temporary folder,
 * with what the answer should lead to.
 */
#include "dataplot.h"
#include "mappingrawdata.h"
#include "prompts.h"
#include "recordingtext.h"
#include "recordingwriter.h"
#include "spacialandtemporalmapwidget.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Answers every question with a prepared file name and notes the warnings.
class FakePrompts : public Prompts
{
public:
    QString saveFileName(QWidget *, const QString &caption, const QString &,
                         QString *selectedFilter, const QString &) override
    {
        captions << caption;
        // The filter pointer may be null; otherwise the prepared filter acts as the file type the
        // user picked.
        if (selectedFilter)
            *selectedFilter = filter;
        return answer;
    }
    void warn(QWidget *, const QString &caption, const QString &text) override
    {
        warnings << caption + QStringLiteral(": ") + text;
    }

    QString answer;
    QString filter;
    QStringList captions;
    QStringList warnings;
};

} // namespace

// The views ask the user only through the installed prompts.
class TestPrompts : public QObject
{
    Q_OBJECT

private slots:
    // Each fake is a local of its test, so the installed pointer has to be cleared after every
    // test and data row, before another export could reach a destroyed object.
    void cleanup() { Prompts::install(nullptr); }
    void mapExportAsksThePrompts_data();
    void mapExportAsksThePrompts();
    void plotDataGoesWhereThePromptsSay();
    void withoutPromptsNothingIsAsked();
};

void TestPrompts::mapExportAsksThePrompts_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("filter");
    // An empty name means that no file may appear.
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("warned");

    QTest::newRow("png") << "map.png"
                         << ""
                         << "map.png" << false;
    QTest::newRow("suffix from the filter") << "map"
                                            << "SVG (*.svg)"
                                            << "map.svg" << false;
    QTest::newRow("cancelled") << ""
                               << ""
                               << "" << false;
    // The parent folder does not exist, so writing fails: one warning and no file.
    QTest::newRow("unwritable") << "missing/folder/map.png"
                                << ""
                                << "" << true;
}

void TestPrompts::mapExportAsksThePrompts()
{
    QFETCH(QString, answer);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(bool, warned);

    QTemporaryDir dir;
    const auto model =
        loadRecording(RecordingWriter::fromFrameLines({"0: a happy=0.5 | b fear=1"}));
    QVERIFY(model);
    SpacialAndTemporalMapWidget map(model.get(), 200, 200);
    FakePrompts prompts;
    // filePath() of an empty name would give the folder itself, so a cancelled dialog has to stay
    // an empty string.
    prompts.answer = answer.isEmpty() ? QString() : dir.filePath(answer);
    prompts.filter = filter;
    Prompts::install(&prompts);

    map.exportToImage();
    QCOMPARE(prompts.captions, QStringList{QStringLiteral("Export Map")});
    QCOMPARE(prompts.warnings.size(), warned ? 1 : 0);
    if (!written.isEmpty()) {
        QVERIFY(QFileInfo::exists(dir.filePath(written)));
        if (written.endsWith(QStringLiteral(".png")))
            QVERIFY(!QImage(dir.filePath(written)).isNull());
    }
    // Counting the files also catches a stray one, such as "map" beside "map.svg".
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), written.isEmpty() ? 0 : 1);
}

void TestPrompts::plotDataGoesWhereThePromptsSay()
{
    QTemporaryDir dir;
    DataPlot plot(QStringLiteral("p"));
    plot.addPointSeries(PlotSeries{QStringLiteral("happy"), Qt::red, {0, 1}, {0.5, 0.25}});
    FakePrompts prompts;
    // Neither a suffix nor a filter is given, so saveData() itself has to turn "data" into
    // "data.csv".
    prompts.answer = dir.filePath(QStringLiteral("data"));
    Prompts::install(&prompts);
    plot.saveData();
    QFile csv(dir.filePath(QStringLiteral("data.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(), QByteArray("time,happy\n0,0.5\n1,0.25\n"));
    QCOMPARE(prompts.warnings, QStringList());
}

void TestPrompts::withoutPromptsNothingIsAsked()
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // A file written under a relative name would land in the temporary folder and be counted
    // below.
    QVERIFY(QDir::setCurrent(dir.path()));
    const auto model = loadRecording(RecordingWriter::fromFrameLines({"0: a happy=0.5"}));
    SpacialAndTemporalMapWidget map(model.get(), 200, 200);
    DataPlot plot(QStringLiteral("p"));
    map.exportToImage();
    plot.saveData();
    plot.exportToImage();
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

QTEST_MAIN(TestPrompts)
#include "test_prompts.moc"
