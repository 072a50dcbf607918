/*
 * Checks that problems in a recording's content come back as records of time, agent and text, and
 * that the joined error text says the same. Small helpers build the XML, write() puts it into a
 * new file, and RecordingLoader loads that file. One test also sends the file through XMLHandler
 * into a MappingDataBuilder and compares the two routes. The last two tests need no file: one
 * joins problems made by hand, the other discards what a builder has noted.
 */
#include "contentproblem.h"
#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "recordingloader.h"
#include "recordingwriter.h"
#include "testclasses.h"
#include "xmlhandler.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// A recording over the area 0 0 – 100 100 with the given extras inside the
// area, time units and frames.
QByteArray recording(const QByteArray &frames, const QByteArray &units = "seg",
                     const QByteArray &areaExtras = QByteArray(),
                     const QByteArray &type = "2d_carthesian")
{
    return RecordingWriter::document("<geographic_bonduaries><type>" + type +
                                     "</type><lower_left><x>0</x><y>0</y></lower_left>"
                                     "<upper_right><x>100</x><y>100</y></upper_right>" +
                                     areaExtras +
                                     "</geographic_bonduaries>\n<frame_set time_units=\"" + units +
                                     "\">\n" + frames + "</frame_set>\n");
}

// The position is fixed and well formed, so the intensity is the one value here that can cause a
// problem. It is passed as text and reaches the file exactly as the row spells it.
QByteArray agent(const QByteArray &id, const QByteArray &intensity)
{
    return "<a n=\"" + id + "\" c=\"10 10\"><el><e n=\"happy\" i=\"" + intensity + "\"/></el></a>";
}

QByteArray frame(const QByteArray &time, const QByteArray &agents)
{
    return "<f t=\"" + time + "\">" + agents + "</f>\n";
}

// An intensity of 0.5 lies inside [0,1], so rows built on this frame report just what their area
// or units cause.
const QByteArray cleanFrame = frame("0", agent("walker", "0.5"));
// The common end of the message, without a newline: listText adds that after each problem.
const QString outOfBounds = QStringLiteral(": intensity out of bounds. Must be [0,1].");

// "time|agent|text" per problem, with "-" for a time that is not known, so
// that a whole list compares at once and a failure shows every field.
QStringList described(const QList<ContentProblem> &problems)
{
    QStringList lines;
    for (const ContentProblem &problem : problems) {
        // Seventeen significant digits tell any two doubles apart, so a record that had been
        // rounded like its text (0.123457 for 0.1234567) would fail the comparison.
        lines << (std::isnan(problem.time) ? QStringLiteral("-")
                                           : QString::number(problem.time, 'g', 17)) +
                     QLatin1Char('|') + problem.agent + QLatin1Char('|') + problem.text;
    }
    return lines;
}

class ContentProblemTests : public QObject
{
    Q_OBJECT

private slots:
    // If this check fails, Qt Test runs none of the test functions, so write() can count on the
    // directory.
    void initTestCase() { QVERIFY(directory.isValid()); }

    void recordsWithTimeAndAgent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("problems");

        QTest::newRow("clean") << recording(cleanFrame) << QStringList();
        QTest::newRow("coordinates type")
            << recording(cleanFrame, "seg", QByteArray(), "3d")
            << QStringList{"-||Error: the coordinates type 3d is not supported. Try "
                           "'2d_carthesian'"};
        QTest::newRow("missing background")
            << recording(cleanFrame, "seg", "<bg>nowhere/missing.png</bg>")
            << QStringList{"-||Error: the background image file nowhere/missing.png wasn't "
                           "found."};
        QTest::newRow("ellipse size")
            << recording(cleanFrame, "seg", "<agent_ellipse_size>0</agent_ellipse_size>")
            << QStringList{"-||Error: the agent ellipse size must be bigger than 0"};
        QTest::newRow("time units")
            << recording(cleanFrame, "sec")
            << QStringList{"-||Error: the times units sec is not supported. Try 'seg'"};
        // The record keeps the frame's exact time and the agent's id; the
        // text rounds the time and names the agent by number and id.
        QTest::newRow("intensity")
            << recording(frame("0", agent("walker", "0.5") + agent("7", "0.5")) +
                         frame("0.1234567", agent("walker", "0.5") + agent("7", "1.5")))
            << QStringList{"0.1234567|7|Error in frame t=0.123457 agent n=1 (id '7')" +
                           outOfBounds};
        // File order is not time order here: 1e7 stands before 2.5 and must stay first. The unit
        // comes from the opening tag of the frame set, so its problem precedes those of the
        // frames. Agent b gets number 1 although it is alone in its frame, because numbers run
        // through the whole recording.
        QTest::newRow("several, in file order")
            << recording(frame("1e7", agent("a", "-0.25")) + frame("2.5", agent("b", "2")), "sec")
            << QStringList{"-||Error: the times units sec is not supported. Try 'seg'",
                           "10000000|a|Error in frame t=1e+07 agent n=0 (id 'a')" + outOfBounds,
                           "2.5|b|Error in frame t=2.5 agent n=1 (id 'b')" + outOfBounds};
        // Equal problems are not merged: the intensities 9 and -1 give two identical records.
        QTest::newRow("same agent twice in a frame")
            << recording(frame("3", "<a n=\"x\" c=\"1 1\"><el><e n=\"fear\" i=\"9\"/>"
                                    "<e n=\"hope\" i=\"-1\"/></el></a>"))
            << QStringList{"3|x|Error in frame t=3 agent n=0 (id 'x')" + outOfBounds,
                           "3|x|Error in frame t=3 agent n=0 (id 'x')" + outOfBounds};
    }

    void recordsWithTimeAndAgent()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, problems);

        const LoadResult result = RecordingLoader::loadNow(write(content));
        // Bad content does not stop the loading, so a model is expected on every row, including
        // those with problems.
        QVERIFY(result.model);
        QCOMPARE(described(result.contentProblems), problems);
        QCOMPARE(result.isClean(), problems.isEmpty());
    }

    // The box and the command line show the text the builder always wrote:
    // each line with its newline, and an empty text when all is well.
    void textIsTheLinesInOrder_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");

        QTest::newRow("clean") << recording(cleanFrame) << QString("");
        QTest::newRow("two lines")
            << recording(frame("2.5", agent("walker", "1.5")), "sec")
            << QStringLiteral(
                   "Error: the times units sec is not supported. Try 'seg'\n"
                   "Error in frame t=2.5 agent n=0 (id 'walker'): intensity out of bounds. "
                   "Must be [0,1].\n");
    }

    void textIsTheLinesInOrder()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);

        // Both routes read this one path, since write() makes another file on each call.
        const QString path = write(content);
        const LoadResult result = RecordingLoader::loadNow(path);
        QCOMPARE(result.errorsText(), text);
        // QCOMPARE treats a null and an empty QString as equal, so a null text needs this check of
        // its own.
        QVERIFY(!result.errorsText().isNull());
        QCOMPARE(ContentProblem::listText(result.contentProblems), text);

        // The builder used alone tells the same.
        MappingDataBuilder builder;
        XMLHandler reader(path);
        QVERIFY(reader.parse(&builder));
        // The caller owns the model it is handed, so it is held here to be freed, although the
        // test does not look into it.
        const std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
        QCOMPARE(builder.getErrors(), text);
        QCOMPARE(described(builder.getProblems()), described(result.contentProblems));
    }

    // A text that holds a line break of its own stays one problem.
    void listTextKeepsEachProblemWhole()
    {
        ContentProblem first;
        first.text = QStringLiteral("Error: the background image file a\nb.png wasn't found.");
        ContentProblem second;
        second.text = QStringLiteral("second");
        second.time = 4;
        second.agent = QStringLiteral("z");
        // The time 4 and the agent z of the second problem do not appear in the result: the list
        // joins the text fields alone.
        QCOMPARE(ContentProblem::listText({first, second}),
                 QStringLiteral("Error: the background image file a\nb.png wasn't found.\n"
                                "second\n"));
        QCOMPARE(ContentProblem::listText({}), QString(""));
        QVERIFY(!ContentProblem::listText({}).isNull());
    }

    // Forgetting what was built forgets its problems too.
    void discardForgetsProblems()
    {
        MappingDataBuilder builder;
        // The unit is reported even though setCoordinates has not been called and there is no
        // model yet.
        builder.beginFrameSet(QStringLiteral("sec"));
        QCOMPARE(builder.getProblems().size(), 1);
        builder.discard();
        QVERIFY(builder.getProblems().isEmpty());
        QCOMPARE(builder.getErrors(), QString(""));
    }

private:
    QString write(const QByteArray &content)
    {
        // The counter goes up before its use, so the files are recording1.xml, recording2.xml and
        // so on, and no row overwrites another's.
        const QString path = directory.filePath(QStringLiteral("recording%1.xml").arg(++written));
        QFile file(path);
        // A QVERIFY cannot be used in a function that returns a value, so a failed or short write
        // ends the program instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        // The file object closes on return, which flushes the content before the caller opens the
        // path.
        return path;
    }

    // Removes itself and the recordings in it when the test object is destroyed.
    QTemporaryDir directory;
    int written = 0;
};

} // namespace

ORVELLE_TEST_CLASS(ContentProblemTests)

#include "test_contentproblem.moc"
