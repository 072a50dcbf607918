/*
 * Checks that a recording read in parts on several threads gives the same result as one read on a
 * single core. Each row builds a document and tells whether it can be split; the test reads it
 * with splitting forced on and with splitting ruled out, then compares descriptions of the two
 * results. When a document cannot be split, ParallelReader::read returns an empty optional and the
 * whole read still has to give the single core's answer, problems included. The splitting settings
 * are static, so they are reset after each run.
 */
#include "loaddescription.h"
#include "mappingrawdata.h"
#include "parallelreader.h"
#include "recordingjob.h"
#include "recordingwriter.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include <QFile>
#include <QTest>
#include <QThread>

#include <functional>
#include <limits>
#include <optional>

namespace {

using Content = std::function<QByteArray()>;

// Frames whose agents, emotions, goals and beliefs come and go, so that
// numbers, names and shared lists are first met in later parts.
QByteArray varied(int frames, const QByteArray &frameExtra = QByteArray(),
                  const QByteArray &idPrefix = "agent")
{
    // A frame has agents 0 up to frame % 7 + frame / 5, in steps of 1 for even frames and 2 for
    // odd ones: frame 13 reaches 8 in steps of 2, which makes five agents. The divisions by 4, 6
    // and 8 let new names appear slowly, so that belief7 is first met in frame 56, well inside a
    // later part.
    QByteArray out;
    for (int frame = 0; frame < frames; ++frame) {
        out += "<f t=\"" + QByteArray::number(frame * 0.5) + "\">" + frameExtra;
        for (int agent = 0; agent <= frame % 7 + frame / 5; agent += 1 + frame % 2) {
            // The modulus brings the same ids back in other frames at other places, so parts that
            // number agents on their own have to agree once they are joined. Agent 2 of frame 13
            // gets (6 + 13) % 23 = 19.
            out += "<a n=\"" + idPrefix + QByteArray::number((agent * 3 + frame) % 23) + "\" c=\"" +
                   QByteArray::number(agent) + " " + QByteArray::number(frame % 11) + "\"><el>";
            out += "<e n=\"emotion" + QByteArray::number((agent + frame / 4) % 9) + "\" i=\"0." +
                   QByteArray::number((agent + frame) % 10) + "\"/>";
            // Fear and the beliefs are left out of some agents, so their lists differ in length as
            // well as in content.
            if (frame % 3 == 0)
                out += "<e n=\"fear\" i=\"0.25\"/>";
            out +=
                "</el><gl><g d=\"goal" + QByteArray::number((agent + frame / 6) % 4) + "\"/></gl>";
            if (agent % 2 == 0)
                out += "<bl><b d=\"belief" + QByteArray::number(frame / 8) + "\"/></bl>";
            out += "</a>";
        }
        out += "</f>\n";
    }
    return out;
}

// The doctype has to stand between the XML declaration and the root, and the extra elements go
// inside the area. The frame set is left open: frames follow, and then the closing tags in end.
QByteArray start(const QByteArray &doctype = QByteArray(), const QByteArray &extra = QByteArray())
{
    return "<?xml version=\"1.0\"?>\n" + doctype +
           "<orvelle version=\"1.0\">\n<geographic_bonduaries><type>2d_carthesian</type>"
           "<lower_left><x>0</x><y>0</y></lower_left><upper_right><x>100</x><y>100</y>"
           "</upper_right>" +
           extra + "</geographic_bonduaries>\n<frame_set time_units=\"seg\">\n";
}

const QByteArray end = "</frame_set>\n</orvelle>\n";

QByteArray fixture(const QString &path)
{
    QFile file(path);
    // QVERIFY returns without a value, so it cannot be used in a function that returns bytes; a
    // missing fixture ends the whole run instead.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return file.readAll();
}

// Takes the path a normal load takes, including the way back to one core when the parts are
// refused. The callback returns true, so it does not cancel.
LoadResult readWhole(const QString &path)
{
    return RecordingJob::readWhole(path, QThread::currentThread(), [](int) { return true; });
}

} // namespace

// A whole read split into parts reads the same as one on a single core.
class TestParallelReader : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row as well as after each test, also when one fails, so
    // forced splitting does not reach the next.
    void cleanup() { ParallelReader::resetSplitting(); }

    // Documents are stored as functions and built when their row runs. The lambdas are wrapped in
    // Content because a row's values must have exactly the type of their column.
    void readsAsOneCore_data()
    {
        QTest::addColumn<Content>("content");
        // Whether the file is read in parts; otherwise it is left to one core.
        QTest::addColumn<bool>("split");

        QTest::newRow("example recording")
            << Content([] { return fixture(ORVELLE_SOURCE_DIR "/examples/emotional_map.xml"); })
            << true;
        QTest::newRow("format example") << Content([] {
            return fixture(ORVELLE_SOURCE_DIR "/tests/loading/format_example.xml");
        }) << true;
        QTest::newRow("grid") << Content([] { return RecordingWriter::grid(40, 6); }) << true;
        QTest::newRow("agents, names and lists first met late")
            << Content([] { return start() + varied(60) + end; }) << true;
        QTest::newRow("content problems in late frames") << Content([] {
            QByteArray frames = varied(40);
            frames += "<f t=\"99\"><a n=\"late\" c=\"1 2\"><el><e n=\"rage\" i=\"7\"/></el></a>"
                      "</f>\n";
            return start({}, "<agent_ellipse_size>-1</agent_ellipse_size>")
                       .replace("2d_carthesian", "polar")
                       .replace("\"seg\"", "\"min\"") +
                   frames + varied(10) + end;
        }) << true;
        // The entities are declared in the prolog but used in frames throughout, so each part
        // needs the declarations from the start of the file. The ids take their number after the
        // entity, and emotion1 is replaced whole, as the numbers stop at 8.
        QTest::newRow("entities in ids and names") << Content([] {
            return start(
                       "<!DOCTYPE orvelle [<!ENTITY who \"agent&#233;\"><!ENTITY e \"joy\">]>\n") +
                   varied(40, {}, "&who;").replace("emotion1", "&e;") + end;
        }) << true;
        // What stands between two frames belongs to no frame, yet a cut may fall next to it.
        QTest::newRow("comments, instructions and text between frames") << Content([] {
            return start() + varied(20) + "<!-- a note --><?note here?>  text\n" + varied(20) + end;
        }) << true;
        // Frames in a second frame set and outside of one make the file one for a single core,
        // though it is well formed.
        QTest::newRow("elements around the frame set") << Content([] {
            return start() + varied(30) + "</frame_set><frame_set><f t=\"1\"/>" +
                   "</frame_set><other><f t=\"2\"/></other>\n</orvelle>\n";
        }) << false;
        // Frames without a time, without agents and nested in another element must be counted or
        // passed over alike in both ways of reading.
        QTest::newRow("empty and ignored frames") << Content([] {
            return start() + varied(10) + "<f/><f t=\"3\"></f><g><f t=\"4\"/></g>" + varied(10) +
                   end;
        }) << true;
        QTest::newRow("byte order mark") << Content([] {
            return "\xef\xbb\xbf" +
                   start().replace("<?xml version=\"1.0\"?>",
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                   varied(30) + end;
        }) << true;
        // The byte E9 is a letter in Latin-1, but followed by a digit or a quote it is not valid
        // UTF-8. A part that did not know the encoding from the first line would fail on it. The
        // replacement also reaches agent10 to agent19.
        QTest::newRow("Latin-1") << Content([] {
            QByteArray frames = varied(30);
            frames.replace("agent1", "agent\xe9");
            return start().replace("<?xml version=\"1.0\"?>",
                                   "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") +
                   frames + end;
        }) << true;

        // Cuts that could fall where they change the meaning are found:
        // what looks like frames is longer than a part.
        static const QByteArray inside = QByteArray(" <f t=\"5\"> <f t=\"6\"/>").repeated(30);
        // The repeated text is 630 bytes, against the 200 given to setSplitting, so a cut has to
        // look for its place inside it. It is static, so the lambdas can use it after this
        // function has returned.
        QTest::newRow("frames inside a comment") << Content([] {
            return start() + varied(20) + "<!--" + inside + "-->" + varied(20) + end;
        }) << false;
        QTest::newRow("frames inside CDATA") << Content([] {
            return start() + varied(20) + "<![CDATA[" + inside + "]]>" + varied(20) + end;
        }) << false;
        QTest::newRow("frames inside an instruction") << Content([] {
            return start() + varied(20) + "<?note " + inside + "?>" + varied(20) + end;
        }) << false;
        // The frames show up when the entity is expanded, so a search of the bytes for frames does
        // not see them.
        QTest::newRow("entity that stands for frames") << Content([] {
            return start("<!DOCTYPE orvelle [<!ENTITY frames \"<f t='8'/><f t='9'/>\">]>\n") +
                   varied(20) + "&frames;" + varied(20) + end;
        }) << false;
        // Frames are placed with the help of the area, which a reader of parts would not know yet
        // when it meets them here.
        QTest::newRow("frame set before the area") << Content([] {
            return "<orvelle><frame_set time_units=\"seg\">" + varied(30) +
                   "</frame_set><geographic_bonduaries><type>2d_carthesian</type>"
                   "</geographic_bonduaries></orvelle>";
        }) << false;
        // The names mean the same to a reader that resolves prefixes but look different in the
        // bytes. The root has to be replaced too, since it declares the prefix.
        QTest::newRow("prefixed elements") << Content([] {
            QByteArray frames = varied(30);
            frames.replace("<f ", "<o:f ").replace("</f>", "</o:f>");
            return start()
                       .replace("<orvelle version", "<o:orvelle xmlns:o=\"urn:o\" version")
                       .replace("<frame_set", "<o:frame_set") +
                   frames + "</o:frame_set></o:orvelle>";
        }) << false;

        // Structural problems anywhere give the message of one core.
        QTest::newRow("late syntax error")
            << Content([] { return start() + varied(40) + "<f t=\"1\"><a n=\"x\"</f>" + end; })
            << false;
        QTest::newRow("late mismatched tag")
            << Content([] { return start() + varied(40) + "<f t=\"1\"></a>" + varied(5) + end; })
            << false;
        // The 30 bytes taken off are the last belief and the end tags of its list, its agent and
        // its frame, with the line break. The file stops inside a belief list that was just
        // opened.
        QTest::newRow("cut short")
            << Content([] { return start() + varied(40).chopped(30); }) << false;
        QTest::newRow("junk after the root")
            << Content([] { return start() + varied(40) + end + "<more/>"; }) << false;
        // Each entity refers to the one before, so e49 opens 50 levels before it reaches the text
        // of e0.
        QTest::newRow("entities nested too deep") << Content([] {
            QByteArray doctype = "<!DOCTYPE orvelle [<!ENTITY e0 \"x\">";
            for (int level = 1; level < 50; ++level)
                doctype += "<!ENTITY e" + QByteArray::number(level) + " \"&e" +
                           QByteArray::number(level - 1) + ";\">";
            return start(doctype + "]>\n") + varied(30).replace("emotion1", "&e49;") + end;
        }) << false;
        QTest::newRow("undefined entity late")
            << Content([] { return start() + varied(40) + "<f t=\"&nothing;\"/>" + end; }) << false;
        QTest::newRow("not a recording") << Content([] {
            return start().replace("<orvelle version=\"1.0\">", "<other>") + varied(30) +
                   "</frame_set></other>";
        }) << false;
    }

    void readsAsOneCore()
    {
        QFETCH(Content, content);
        QFETCH(bool, split);
        TemporaryFolder folder;
        const QString path = folder.write(QStringLiteral("recording.xml"), content());

        // No smallest size, parts of about 200 bytes and three cores, so that even these short
        // documents are split.
        ParallelReader::setSplitting(0, 200, 3);
        const std::optional<LoadResult> inParts =
            ParallelReader::read(path, QThread::currentThread(), [](int) { return true; });
        // Checked before the contents: otherwise a file that quietly fell back to one core would
        // pass by being compared with itself.
        QCOMPARE(inParts.has_value(), split);
        const LoadResult parallel = readWhole(path);
        // No file reaches that size, so the same call now reads on one core.
        ParallelReader::setSplitting(std::numeric_limits<qint64>::max(), 200);
        const LoadResult single = readWhole(path);

        QCOMPARE(loaddescription::describeResult(parallel),
                 loaddescription::describeResult(single));
        // The parts are compared directly too, and not just through the job that calls them.
        if (inParts)
            QCOMPARE(loaddescription::describeResult(*inParts),
                     loaddescription::describeResult(single));
    }

    // The size given to setSplitting is inclusive: a file one byte below it is left to one core, a
    // file of just that size is split. With a single core there is nothing to share out, whatever
    // the size.
    void smallFilesAndOneCoreReadOnOneCore()
    {
        TemporaryFolder folder;
        const QByteArray content = start() + varied(40) + end;
        const QString path = folder.write(QStringLiteral("recording.xml"), content);
        const auto inParts = [&path] {
            return ParallelReader::read(path, QThread::currentThread(), [](int) { return true; })
                .has_value();
        };
        // With the default settings a file as small as this one is not worth splitting.
        ParallelReader::resetSplitting();
        QVERIFY(!inParts());
        ParallelReader::setSplitting(content.size() + 1, 200, 2);
        QVERIFY(!inParts());
        ParallelReader::setSplitting(content.size(), 200, 2);
        QVERIFY(inParts());
        ParallelReader::setSplitting(0, 200, 1);
        QVERIFY(!inParts());
        QVERIFY(ParallelReader::cores() >= 1);
        QVERIFY(ParallelReader::cores() <= QThread::idealThreadCount());
    }

    // The callback gives up from 50 percent on. A cancelled read still has a value, since an empty
    // optional would mean that the file was left to one core, and the result must hold neither a
    // model nor frame offsets from the parts already read.
    void cancelStopsTheParts()
    {
        TemporaryFolder folder;
        const QString path =
            folder.write(QStringLiteral("recording.xml"), start() + varied(200) + end);
        ParallelReader::setSplitting(0, 200, 3);
        int calls = 0;
        const std::optional<LoadResult> result =
            ParallelReader::read(path, QThread::currentThread(), [&calls](int percent) {
                ++calls;
                return percent < 50;
            });
        QVERIFY(result.has_value());
        QVERIFY(result->cancelled);
        QVERIFY(!result->model);
        QVERIFY(result->frameOffsets.empty());
        QVERIFY(calls > 0);
    }
};

ORVELLE_TEST_CLASS(TestParallelReader)

#include "test_parallelreader.moc"
