/*
 * Feeds XMLHandler with recordings, correct, odd, broken and hostile, and checks what it passes to
 * its builder and which problem it reports. Expected results are mostly lists of builder calls
 * written as text, collected by RecordingBuilder; its subclass here can also take calls back,
 * which lets the reader build in the same pass as it checks. Small helpers put documents together
 * from an area, frames and agents, so a row shows just the part that matters. Further tests read
 * through MappingDataBuilder into a real model, and the last ones hand the text over in pieces
 * with begin(), feed() and finish() and compare with a whole read.
 */
#include "recordingbuilder.h"
#include "testclasses.h"

#include "abstractmappingdatabuilder.h"
#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "xmlhandler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// The text of the problem that stopped the reader, as a list: empty when the
// whole file was read.
QStringList messages(const XMLHandler &handler)
{
    // Written as a list so that one QCOMPARE covers both cases and prints the text when a problem
    // turns up unexpectedly.
    return handler.hasProblem() ? QStringList{handler.getProblem().text} : QStringList();
}

QByteArray document(const QByteArray &inside)
{
    return "<?xml version=\"1.0\"?>\n<orvelle version=\"1.0\">" + inside + "</orvelle>\n";
}

// Has both corners and a picture but neither ellipse size nor colours, so it leads to exactly the
// two calls listed below it.
const QByteArray plainArea = "<geographic_bonduaries><type>2d_carthesian</type>"
                             "<lower_left><x>0</x><y>0</y></lower_left>"
                             "<upper_right><x>10</x><y>20</y></upper_right>"
                             "<bg>b.png</bg></geographic_bonduaries>";
const QStringList plainAreaCalls = {"setCoordinates(2d_carthesian, 0 0, 10 20)",
                                    "setBackgroundImage(b.png)"};

QByteArray frameSet(const QByteArray &inside)
{
    return "<frame_set time_units=\"seg\">" + inside + "</frame_set>";
}

// One frame at time 1 holding the given agent entries.
QByteArray agents(const QByteArray &inside)
{
    return document(plainArea + frameSet("<f t=\"1\">" + inside + "</f>"));
}

QStringList agentCalls(const QStringList &calls)
{
    // Agents stand in the one frame made by agents(), so the calls before them are the same in
    // each such row.
    return plainAreaCalls + QStringList{"beginFrameSet(seg)", "beginFrame(1)"} + calls;
}

// A builder that can take back what it was handed, so that the reader
// builds while it checks, in one pass; the plain recorder cannot, and gets a
// file checked first.
class DiscardingRecorder : public RecordingBuilder
{
public:
    bool canDiscard() const override { return true; }
    void discard() override { calls.clear(); }
};

// The box text for a file that is not well-formed names the parser's line and
// column and its own message.
void verifyParseError(const XMLHandler &handler, qint64 line)
{
    // A failed check returns from this helper only. The failure is recorded, but the calling test
    // goes on with its next line.
    QVERIFY(handler.hasProblem());
    const LoadProblem &problem = handler.getProblem();
    QCOMPARE(problem.line, line);
    QVERIFY(problem.column > 0);
    const QString place = QStringLiteral("Parse error at line %1, column %2:\n")
                              .arg(problem.line)
                              .arg(problem.column);
    QVERIFY2(problem.text.startsWith(place) && problem.text.size() > place.size(),
             qPrintable(problem.text));
}

QByteArray nested(int depth, bool closed)
{
    // Depth 2 gives two opening tags and, when closed, two end tags; left open, the text stops
    // inside the innermost element.
    QByteArray text = QByteArray("<n>").repeated(depth);
    if (closed)
        text += QByteArray("</n>").repeated(depth);
    return text;
}

QByteArray billionLaughs()
{
    // Ten entities, each naming the one before it ten times. The last stands for 10 to the power
    // of 9 copies of a three-letter text, about 3 GB from less than a kilobyte. The nesting is
    // only nine deep, so the limit of 40 in entityNesting() is not what stops it.
    QByteArray declarations = "<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        declarations += "<!ENTITY lol" + QByteArray::number(i) + " \"" +
                        ("&lol" + QByteArray::number(i - 1) + ";").repeated(10) + "\">\n";
    }
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE orvelle [\n" + declarations + "]>\n" +
           "<orvelle version=\"1.0\"><geographic_bonduaries><type>&lol9;</type>"
           "</geographic_bonduaries>" +
           frameSet("<f t=\"0\"><a n=\"&lol9;\" c=\"1 1\"/></f>") + "</orvelle>\n";
}

// A recording whose area type is the entity e<depth>, each entity e<i>
// naming e<i-1> and e0 holding the text; declared from e0 up, or from the
// top down. The declarations start on line 3.
QByteArray entityChain(int depth, bool topDown = false)
{
    QList<QByteArray> declarations{"<!ENTITY e0 \"2d_carthesian\">\n"};
    for (int i = 1; i <= depth; ++i)
        declarations << "<!ENTITY e" + QByteArray::number(i) + " \"&e" + QByteArray::number(i - 1) +
                            ";\">\n";
    // From the top down each entity names one that is not declared yet, so its depth is known only
    // as further lines arrive.
    if (topDown)
        std::reverse(declarations.begin(), declarations.end());
    QByteArray area = plainArea;
    area.replace("2d_carthesian", "&e" + QByteArray::number(depth) + ";");
    // The document type has to stand between the XML declaration and the root, so the declaration
    // that document() writes is cut off and put in front by hand.
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE orvelle [\n" + declarations.join() + "]>\n" +
           document(area + frameSet("")).mid(22);
}

} // namespace

class TestXMLHandler : public QObject
{
    Q_OBJECT

private slots:
    void fedInPiecesGivesTheCallsOfAWholeRead_data();
    void fedInPiecesGivesTheCallsOfAWholeRead();
    void fedBytesStopAnywhereWithoutAProblem();
    void fedProblemStopsAtOnce();
    void fedInPiecesCostsAWholeRead_data();
    void fedInPiecesCostsAWholeRead();
    // Qt Test runs this one before the tests, wherever it stands among the slots.
    void initTestCase();
    void builderCalls_data();
    void builderCalls();
    void structuralStops_data();
    void structuralStops();
    void problemKeepsItsPlace();
    void progressAndCancel();
    void hostileInput_data();
    void hostileInput();
    void entityNesting_data();
    void entityNesting();
    void missingFileNamesTheReason();
    void externalEntitiesAreNeverRead();
    void commonOrderIsReadOnce();
    void textsKeptByTheBuilderStayAsRead();
    void formatExampleLoadsCleanly();
    void exampleRecordingLoads();

private:
    QString write(const QByteArray &content);

    QTemporaryDir directory;
    // Counts the files, so each call of write() gets a name of its own and a file a test still
    // uses is not overwritten by the next.
    int written = 0;
};

void TestXMLHandler::initTestCase()
{
    QVERIFY(directory.isValid());
}

// Gives back the path of a new file, map1.xml, map2.xml and so on. It stops the whole run when the
// file cannot be written in full, as a short file would look like a truncated recording.
QString TestXMLHandler::write(const QByteArray &content)
{
    const QString path = directory.filePath(QStringLiteral("map%1.xml").arg(++written));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestXMLHandler::builderCalls_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("calls");

    // The size attribute leads to no call. Colours arrive with a fourth component of 255 that the
    // file does not give, and an agent without lists leads to beginAgent alone.
    QTest::newRow("complete file")
        << document("<geographic_bonduaries><type>2d_carthesian</type>"
                    "<lower_left><x>-1.5</x><y>2</y></lower_left>"
                    "<upper_right><x>100</x><y>200</y></upper_right>"
                    "<bg>pics/map.png</bg><agent_ellipse_size>7.5</agent_ellipse_size>"
                    "<agent_colors><e name=\"curious\" r=\"255\" g=\"140\" b=\"0\"/>"
                    "<e name=\"happy\" r=\"1\" g=\"2\" b=\"3\"/></agent_colors>"
                    "</geographic_bonduaries>"
                    "<frame_set time_units=\"seg\" size=\"2\">"
                    "<f t=\"0.5\"><a n=\"7\" c=\"1 2\"><el><e n=\"happy\" i=\"0.5\"/>"
                    "<e n=\"fear\" i=\"1\"/></el><gl><g d=\"find food\"/></gl>"
                    "<bl><b d=\"food is near the lake\"/></bl></a>"
                    "<a n=\"3\" c=\"3 4\"/></f><f t=\"1\"/></frame_set>")
        << QStringList{"setCoordinates(2d_carthesian, -1.5 2, 100 200)",
                       "setBackgroundImage(pics/map.png)",
                       "setAgentEllipseSize(7.5)",
                       "setAgentColor(curious, 255 140 0 255)",
                       "setAgentColor(happy, 1 2 3 255)",
                       "beginFrameSet(seg)",
                       "beginFrame(0.5)",
                       "beginAgent(7, 1 2)",
                       "addEmotion(happy, 0.5)",
                       "addEmotion(fear, 1)",
                       "addGoal(find food)",
                       "addBelief(food is near the lake)",
                       "beginAgent(3, 3 4)",
                       "beginFrame(1)"};

    // The builder gets the area first whatever the order in the file, so it can rely on having the
    // coordinates when frames begin.
    QTest::newRow("frame set before the area")
        << document(frameSet("<f t=\"2\"/>") + plainArea)
        << plainAreaCalls + QStringList{"beginFrameSet(seg)", "beginFrame(2)"};

    // The file has beliefs, goals, emotions; the calls come as emotions, goals, beliefs. An
    // agent's lists therefore have to be gathered before they are passed on.
    QTest::newRow("lists in any order")
        << agents("<a n=\"x\" c=\"\"><bl><b d=\"b1\"/></bl><gl><g d=\"g1\"/></gl>"
                  "<el><e n=\"hope\" i=\"0.2\"/></el></a>")
        << agentCalls({"beginAgent(x, )", "addEmotion(hope, 0.2)", "addGoal(g1)", "addBelief(b1)"});

    QTest::newRow("only the first frame set")
        << document(plainArea + frameSet("<f t=\"1\"/>") +
                    "<frame_set time_units=\"min\"><f t=\"9\"/></frame_set>")
        << plainAreaCalls + QStringList{"beginFrameSet(seg)", "beginFrame(1)"};

    QTest::newRow("only the first area")
        << document(plainArea +
                    "<geographic_bonduaries><type>other</type><bg>c.png</bg>"
                    "</geographic_bonduaries>" +
                    frameSet(""))
        << plainAreaCalls + QStringList{"beginFrameSet(seg)"};

    // For each name the first child counts: one.png, first and 3. Inside the corner y comes before
    // x, yet the point is 6 5, and the second x is left out. The lower left corner is absent and
    // reads as 0 0.
    QTest::newRow("first child of each name in the area")
        << document("<geographic_bonduaries><bg>one.png</bg><type>first</type><type>second</type>"
                    "<agent_ellipse_size>3</agent_ellipse_size>"
                    "<agent_ellipse_size>4</agent_ellipse_size><bg>two.png</bg>"
                    "<upper_right><y>5</y><x>6</x><x>7</x></upper_right>"
                    "</geographic_bonduaries>" +
                    frameSet(""))
        << QStringList{"setCoordinates(first, 0 0, 6 5)", "setBackgroundImage(one.png)",
                       "setAgentEllipseSize(3)", "beginFrameSet(seg)"};

    // A missing picture is still reported, with an empty name, while a missing ellipse size leads
    // to no call at all.
    QTest::newRow("no background, no ellipse size, no corners")
        << document("<geographic_bonduaries><type>2d_carthesian</type></geographic_bonduaries>" +
                    frameSet(""))
        << QStringList{"setCoordinates(2d_carthesian, 0 0, 0 0)", "setBackgroundImage()",
                       "beginFrameSet(seg)"};

    // An area without content still counts as present; only the lack of the element stops the
    // reader, as structuralStops_data() has it.
    QTest::newRow("empty area") << document("<geographic_bonduaries/>" + frameSet(""))
                                << QStringList{"setCoordinates(, 0 0, 0 0)", "setBackgroundImage()",
                                               "beginFrameSet(seg)"};

    // Each coordinate falls back to 0 by itself: the x of 4 is kept though y is missing.
    QTest::newRow("lower left without y")
        << document("<geographic_bonduaries><lower_left><x>4</x></lower_left>"
                    "</geographic_bonduaries>" +
                    frameSet(""))
        << QStringList{"setCoordinates(, 4 0, 0 0)", "setBackgroundImage()", "beginFrameSet(seg)"};

    // A missing component is 0, and an entry without any attribute still leads to a call, with an
    // empty name and black.
    QTest::newRow("colour components missing")
        << document("<geographic_bonduaries><agent_colors><e name=\"x\" r=\"10\" g=\"20\"/>"
                    "<e/></agent_colors></geographic_bonduaries>" +
                    frameSet(""))
        << QStringList{"setCoordinates(, 0 0, 0 0)", "setBackgroundImage()",
                       "setAgentColor(x, 10 20 0 255)", "setAgentColor(, 0 0 0 255)",
                       "beginFrameSet(seg)"};

    // A filled attribute wins over the child. When it is empty or missing, the first d child is
    // taken, with the text of elements inside it: a, b and c become abc. An entry with neither
    // still counts, as an empty goal.
    QTest::newRow("descriptions as attribute or child")
        << agents("<a n=\"x\" c=\"1 1\"><gl><g d=\"attribute\"><d>child</d></g>"
                  "<g d=\"\"><d>child when empty</d></g><g><d>child alone</d></g><g/>"
                  "<g><x>not d</x><d>a<i>b</i>c</d><d>second d</d></g></gl>"
                  "<bl><b d=\"\"><d>belief child</d></b><b d=\"belief attribute\"><d>no</d></b>"
                  "</bl></a>")
        << agentCalls({"beginAgent(x, 1 1)", "addGoal(attribute)", "addGoal(child when empty)",
                       "addGoal(child alone)", "addGoal()", "addGoal(abc)",
                       "addBelief(belief child)", "addBelief(belief attribute)"});

    QTest::newRow("frame without time")
        << document(plainArea + frameSet("<f/><f t=\"\"/>"))
        << plainAreaCalls + QStringList{"beginFrameSet(seg)", "beginFrame(0)", "beginFrame(0)"};

    // Only direct children count: the emotion inside wrap and the frame inside y are left out, and
    // unknown elements or loose text between entries do no harm to what follows them.
    QTest::newRow("entries between other elements")
        << document(plainArea + "<frame_set time_units=\"seg\">text<x/><f t=\"1\">"
                                "<b/><a n=\"p\" c=\"1 1\"><el><e n=\"a\" i=\"0.1\"/><x/>"
                                "<e n=\"b\" i=\"0.2\"/><wrap><e n=\"nested\" i=\"1\"/></wrap>"
                                "text<e n=\"c\" i=\"0.3\"/></el></a><c/><a n=\"q\" c=\"2 2\"/>"
                                "</f><y><f t=\"5\"/></y><f t=\"2\"/></frame_set>")
        << plainAreaCalls + QStringList{"beginFrameSet(seg)", "beginFrame(1)",
                                        "beginAgent(p, 1 1)", "addEmotion(a, 0.1)",
                                        "addEmotion(b, 0.2)", "addEmotion(c, 0.3)",
                                        "beginAgent(q, 2 2)", "beginFrame(2)"};

    // A second list of a kind is dropped even when other lists stand between the two, so g2, b2
    // and second appear nowhere in the calls.
    QTest::newRow("only the first list of each kind")
        << agents("<a n=\"x\" c=\"\"><el><e n=\"first\" i=\"1\"/></el><gl><g d=\"g1\"/></gl>"
                  "<el><e n=\"second\" i=\"1\"/></el><bl><b d=\"b1\"/></bl><gl><g d=\"g2\"/></gl>"
                  "<bl><b d=\"b2\"/></bl></a>")
        << agentCalls({"beginAgent(x, )", "addEmotion(first, 1)", "addGoal(g1)", "addBelief(b1)"});

    // For the reader this is a good file, and parse() succeeds. It is RecordingLoader that turns a
    // frame set without frames into a problem.
    QTest::newRow("frame set without frames")
        << document(plainArea + "<frame_set time_units=\"seg\" size=\"10\"/>")
        << plainAreaCalls + QStringList{"beginFrameSet(seg)"};

    // A missing version is accepted, an empty one is not: compare the row "empty version" in
    // structuralStops_data().
    QTest::newRow("root without version")
        << QByteArray("<orvelle>" + plainArea + frameSet("") + "</orvelle>")
        << plainAreaCalls + QStringList{"beginFrameSet(seg)"};

    // Texts that are missing arrive empty and numbers as 0; each element still makes its call.
    QTest::newRow("missing attributes")
        << document(plainArea + "<frame_set><f><a><el><e/></el></a></f></frame_set>")
        << plainAreaCalls +
               QStringList{"beginFrameSet()", "beginFrame(0)", "beginAgent(, )", "addEmotion(, 0)"};

    // 1e3 is a valid number and gives 1000. Colours are whole numbers, so 2.5 reads as 0, while
    // the spaces around 7 are ignored. A decimal comma is no number either, so 0,5 gives 0.
    QTest::newRow("texts that are not numbers read as 0")
        << document("<geographic_bonduaries><lower_left><x>left</x><y>1e3</y></lower_left>"
                    "<agent_ellipse_size>big</agent_ellipse_size>"
                    "<agent_colors><e name=\"c\" r=\"red\" g=\"2.5\" b=\" 7 \"/></agent_colors>"
                    "</geographic_bonduaries>" +
                    frameSet("<f t=\"soon\"><a n=\"a\" c=\"x y\"><el><e n=\"h\" i=\"high\"/>"
                             "<e n=\"k\" i=\"0,5\"/></el></a></f>"))
        << QStringList{"setCoordinates(, 0 1000, 0 0)",
                       "setBackgroundImage()",
                       "setAgentEllipseSize(0)",
                       "setAgentColor(c, 0 0 7 255)",
                       "beginFrameSet(seg)",
                       "beginFrame(0)",
                       "beginAgent(a, x y)",
                       "addEmotion(h, 0)",
                       "addEmotion(k, 0)"};

    // An entity may hold markup: the goal inside it counts as if written in place. A comment or an
    // instruction inside d does not split its text, so a, b, the euro sign and the ampersand
    // arrive as one goal.
    QTest::newRow("entities, character references, comments and instructions")
        << QByteArray(
               "<?xml version=\"1.0\"?>\n<!DOCTYPE orvelle [\n"
               "<!ENTITY who \"Zo&#235;\">\n<!ENTITY goal \"<g d='from an entity'/>\">\n]>\n"
               "<orvelle version=\"1.0\"><!-- note --><?tool run?>" +
               plainArea +
               frameSet("<f t=\"1\"><a n=\"&who;\" c=\"1&#x20;2\"><gl>&goal;<g><d>a<!-- c -->"
                        "b<?pi?>&#x20AC;&amp;</d></g></gl></a></f>") +
               "</orvelle>")
        << agentCalls({QStringLiteral("beginAgent(Zo\u00EB, 1 2)"), "addGoal(from an entity)",
                       QStringLiteral("addGoal(ab\u20AC&)")});

    const QString accented =
        QStringLiteral("<a n=\"Zo\u00EB\" c=\"1 1\"><gl><g d=\"caf\u00E9\"/></gl></a>");
    const QStringList accentedCalls = agentCalls(
        {QStringLiteral("beginAgent(Zo\u00EB, 1 1)"), QStringLiteral("addGoal(caf\u00E9)")});
    auto encoded = [&](const char *encoding, bool bom) {
        // The declaration of document(), 22 characters, makes way for one that names the encoding.
        // The text is put together as a QString first, so that the whole file, declaration
        // included, is encoded in one go.
        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(encoding) +
            QString::fromUtf8(agents("").mid(22))
                .replace(QLatin1String("<f t=\"1\"></f>"),
                         QLatin1String("<f t=\"1\">") + accented + QLatin1String("</f>"));
        // The flag decides whether the encoder itself puts the byte order mark in front.
        QStringEncoder encoder(encoding, bom ? QStringEncoder::Flag::WriteBom
                                             : QStringEncoder::Flag::Default);
        // Which encodings Qt knows beyond the Unicode ones and ISO-8859-1 depends on how it was
        // built; without the encoder the row would test an empty file.
        if (!encoder.isValid())
            qFatal("no encoder for %s", encoding);
        return QByteArray(encoder.encode(text));
    };
    // Three encodings with and without a mark make six rows that must all lead to the same calls.
    for (const char *encoding : {"UTF-8", "UTF-16LE", "UTF-16BE"}) {
        for (bool bom : {false, true})
            QTest::addRow("%s %s", encoding, bom ? "with BOM" : "without BOM")
                << encoded(encoding, bom) << accentedCalls;
    }
    QTest::newRow("ISO-8859-1") << encoded("ISO-8859-1", false) << accentedCalls;
    // Byte 0x80 is the euro sign in windows-1252 and a control character in ISO-8859-1, so this
    // row fails if the one is read as the other. The replacement works on the encoded bytes, where
    // the accented e is 0xE9.
    QTest::newRow("windows-1252")
        << QByteArray(encoded("windows-1252", false)).replace("caf\xE9", "\x80 caf\xE9")
        << agentCalls({QStringLiteral("beginAgent(Zo\u00EB, 1 1)"),
                       QStringLiteral("addGoal(\u20AC caf\u00E9)")});
    QTest::newRow("UTF-8 without declaration, with BOM")
        << QByteArray("\xEF\xBB\xBF" + agents(accented.toUtf8())) << accentedCalls;

    // A text keeps a U+FEFF it starts with: only the file's own mark, at the
    // very start, belongs to the file.
    const QByteArray mark = "\xEF\xBB\xBF";
    // The ids with and without the mark differ, so dropping it would turn two agents into one. The
    // second emotion mark checks that not just one is kept.
    const QByteArray marked = "<a n=\"" + mark + "A\" c=\"1 1\"><el><e n=\"" + mark + mark +
                              "hope\" i=\"0.5\"/></el><gl><g><d>" + mark +
                              "eat</d></g></gl></a><a n=\"A\" c=\"2 2\"/>";
    const QStringList markedCalls =
        agentCalls({QStringLiteral("beginAgent(\uFEFFA, 1 1)"),
                    QStringLiteral("addEmotion(\uFEFF\uFEFFhope, 0.5)"),
                    QStringLiteral("addGoal(\uFEFFeat)"), "beginAgent(A, 2 2)"});
    QTest::newRow("texts starting with U+FEFF") << agents(marked) << markedCalls;
    QTest::newRow("texts starting with U+FEFF, file with BOM")
        << QByteArray(mark + agents(marked)) << markedCalls;

    // Elements are matched by their local name; attributes only without a
    // namespace.
    const QStringList oneAgentCalls =
        plainAreaCalls + QStringList{"beginFrameSet(seg)", "beginFrame(1)", "beginAgent(7, 1 2)",
                                     "addEmotion(happy, 0.5)"};
    // The prefix stands on every element and the calls are those of the plain file.
    QTest::newRow("elements with a namespace prefix")
        << QByteArray("<o:orvelle xmlns:o=\"urn:orvelle\" version=\"1.0\">"
                      "<o:geographic_bonduaries><o:type>2d_carthesian</o:type>"
                      "<o:lower_left><o:x>0</o:x><o:y>0</o:y></o:lower_left>"
                      "<o:upper_right><o:x>10</o:x><o:y>20</o:y></o:upper_right>"
                      "<o:bg>b.png</o:bg></o:geographic_bonduaries>"
                      "<o:frame_set time_units=\"seg\"><o:f t=\"1\"><o:a n=\"7\" c=\"1 2\">"
                      "<o:el><o:e n=\"happy\" i=\"0.5\"/></o:el></o:a></o:f></o:frame_set>"
                      "</o:orvelle>")
        << oneAgentCalls;
    QTest::newRow("default namespace")
        << QByteArray("<orvelle xmlns=\"urn:orvelle\" version=\"1.0\">" + plainArea +
                      frameSet("<f t=\"1\"><a n=\"7\" c=\"1 2\"><el><e n=\"happy\" "
                               "i=\"0.5\"/></el></a></f>") +
                      "</orvelle>")
        << oneAgentCalls;
    // o:n and n are two attributes: the first agent is 7, not 8, and its intensity 0.5, not 0.9.
    // The second agent has only the prefixed one and so gets an empty id.
    QTest::newRow("attributes with a namespace prefix are not read")
        << QByteArray("<orvelle xmlns:o=\"urn:orvelle\" version=\"1.0\">" + plainArea +
                      frameSet("<f t=\"1\"><a o:n=\"8\" n=\"7\" c=\"1 2\"><el><e n=\"happy\" "
                               "o:i=\"0.9\" i=\"0.5\"/></el></a><a o:n=\"9\"/></f>") +
                      "</orvelle>")
        << oneAgentCalls + QStringList{"beginAgent(, )"};

    // Texts keep their spaces, as in the type and between the two coordinates, whereas the time is
    // a number and reads as 3. CDATA and plain text next to each other are joined.
    QTest::newRow("texts as written")
        << document("<geographic_bonduaries><type> 2d_carthesian </type>"
                    "<bg>a&amp;b <![CDATA[<c>]]>.png</bg></geographic_bonduaries>" +
                    frameSet("<f t=\" 3 \"><a n=\"&lt;7&gt;\" c=\"1  2\"><gl><g><d>"
                             "<![CDATA[x&y]]> z</d></g></gl></a></f>"))
        << QStringList{"setCoordinates( 2d_carthesian , 0 0, 0 0)",
                       "setBackgroundImage(a&b <c>.png)",
                       "beginFrameSet(seg)",
                       "beginFrame(3)",
                       "beginAgent(<7>, 1  2)",
                       "addGoal(x&y z)"};
}

void TestXMLHandler::builderCalls()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, calls);
    const QString path = write(content);
    RecordingBuilder checkedFirst;
    DiscardingRecorder onePass;
    // Each row goes through both ways of reading, and the calls must not differ. The cast gives
    // both list entries the same pointer type, which the loop over a braced list needs.
    for (RecordingBuilder *builder : {&checkedFirst, static_cast<RecordingBuilder *>(&onePass)}) {
        // A handler of its own for each builder, so nothing carries over from the first read.
        XMLHandler handler(path);
        QVERIFY(handler.parse(builder));
        QCOMPARE(messages(handler), QStringList());
        QCOMPARE(builder->calls, calls);
    }
}

void TestXMLHandler::structuralStops_data()
{
    QTest::addColumn<QByteArray>("content");
    // The box text; empty for a parse error, which is checked by its line.
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("parseErrorLine");
    QTest::addColumn<bool>("areaRead");

    const QString notOrvelle = QStringLiteral("The file is not a Orvelle file.");
    const QString notVersion = QStringLiteral("The file is not a Orvelle version 1.0 file.");
    const QString noArea = QStringLiteral("The element geographic_bonduaries does not exist. The "
                                          "parsing of the file will be aborted.");
    const QString noFrameSet = QStringLiteral(
        "The element frame_set does not exist. The parsing of the file will be aborted.");
    const QByteArray body = plainArea + frameSet("<f t=\"0\"/>");

    const QByteArray mismatched = "<?xml version=\"1.0\"?>\n<orvelle version=\"1.0\">\n" +
                                  plainArea + "\n<frame_set>\n<f></frame_set>\n</orvelle>\n";
    QTest::newRow("not well-formed after the area") << mismatched << QString() << 5 << false;
    QTest::newRow("unclosed root") << document(body).chopped(3) << QString() << 2 << false;
    QTest::newRow("second root element")
        << document(body) + "<orvelle/>" << QString() << 3 << false;
    // The frames built before the fault, with their content errors, are taken back.
    QTest::newRow("not well-formed after frames")
        << QByteArray("<orvelle>\n" + plainArea + "<frame_set time_units=\"seg\">\n" +
                      QByteArray("<f t=\"1\"><a n=\"a\" c=\"1 1\"><el><e n=\"h\" i=\"2\"/></el>"
                                 "</a></f>\n")
                          .repeated(5000) +
                      "<f></frame_set>\n</orvelle>\n")
        << QString() << 5003 << false;
    QTest::newRow("not well-formed before the root")
        << QByteArray("<?xml version=\"1.0\"?>\n<!-- -- -->" + document(body)) << QString() << 2
        << false;

    // Element names are compared with their case.
    QTest::newRow("root in other case")
        << QByteArray("<Orvelle version=\"1.0\">" + body + "</Orvelle>") << notOrvelle << 0
        << false;
    QTest::newRow("other root") << QByteArray("<map version=\"1.0\">" + body + "</map>")
                                << notOrvelle << 0 << false;
    // A file that is not well-formed is reported as such even when its root is already wrong; the
    // parse error wins over the message about the root.
    QTest::newRow("other root, not well-formed later")
        << QByteArray("<map version=\"1.0\">" + body + "\n<x></map>") << QString() << 2 << false;
    // The version is compared as text: 1.00 equals 1.0 as a number and is still refused.
    QTest::newRow("version 1.00") << QByteArray("<orvelle version=\"1.00\">" + body + "</orvelle>")
                                  << notVersion << 0 << false;
    QTest::newRow("version 2.0") << QByteArray("<orvelle version=\"2.0\">" + body + "</orvelle>")
                                 << notVersion << 0 << false;
    QTest::newRow("empty version")
        << QByteArray("<orvelle version=\"\">" + body + "</orvelle>") << notVersion << 0 << false;
    QTest::newRow("no area") << document(frameSet("")) << noArea << 0 << false;
    // The area has to be a direct child of the root, as the frame set has to in its own row
    // further down.
    QTest::newRow("area below another element")
        << document("<x>" + plainArea + "</x>" + frameSet("")) << noArea << 0 << false;
    QTest::newRow("no area, not well-formed later")
        << document(frameSet("<f t=\"0\">")) << QString() << 2 << false;
    // The one kind of failure that leaves something in the builder: the area has been passed on
    // when the frame set turns out to be missing.
    QTest::newRow("no frame set") << document(plainArea) << noFrameSet << 0 << true;
    QTest::newRow("frame set below another element")
        << document(plainArea + "<x>" + frameSet("<f/>") + "</x>") << noFrameSet << 0 << true;
    // Well-formed but for the prefix o, which no xmlns declares; that counts as a parse error and
    // not as a foreign root.
    QTest::newRow("undeclared namespace prefix")
        << QByteArray("<?xml version=\"1.0\"?>\n<o:orvelle version=\"1.0\">" + body +
                      "</o:orvelle>")
        << QString() << 2 << false;
    QTest::newRow("no frame set, not well-formed later")
        << QByteArray(document(plainArea) + "\n<x>") << QString() << 4 << false;
}

void TestXMLHandler::structuralStops()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(int, parseErrorLine);
    QFETCH(bool, areaRead);
    const QString path = write(content);

    // Nothing reaches a builder before the checks, except the area when only
    // the frame set is missing; a builder filled in one pass is emptied again.
    RecordingBuilder checkedFirst;
    DiscardingRecorder onePass;
    for (RecordingBuilder *recorder : {&checkedFirst, static_cast<RecordingBuilder *>(&onePass)}) {
        XMLHandler recordingHandler(path);
        QVERIFY(!recordingHandler.parse(recorder));
        if (parseErrorLine)
            verifyParseError(recordingHandler, parseErrorLine);
        else
            QCOMPARE(messages(recordingHandler), QStringList{message});
        QCOMPARE(recorder->calls, areaRead ? plainAreaCalls : QStringList());
    }

    XMLHandler handler(path);
    MappingDataBuilder builder;
    QVERIFY(!handler.parse(&builder));
    if (parseErrorLine)
        verifyParseError(handler, parseErrorLine);
    else
        QCOMPARE(messages(handler), QStringList{message});
    // The model passes to the caller here, so the unique_ptr has to take it. It is null unless the
    // area was read.
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
    QCOMPARE(bool(model), areaRead);
    // No b.png lies in the working directory, so setting the picture leaves this error; its
    // absence elsewhere shows that the area was not passed on.
    QCOMPARE(builder.getErrors(),
             areaRead ? QStringLiteral("Error: the background image file b.png wasn't found.\n")
                      : QString());
    if (model) {
        QVERIFY(model->getFrames().isEmpty());
        QCOMPARE(model->getUpperRight(), QPointF(10, 20));
    }
}

void TestXMLHandler::problemKeepsItsPlace()
{
    const QByteArray content = "<?xml version=\"1.0\"?>\n<orvelle version=\"1.0\">\n  <a></b>\n";
    XMLHandler handler(write(content));
    RecordingBuilder builder;
    QVERIFY(!handler.parse(&builder));
    QVERIFY(handler.hasProblem());
    QVERIFY(!handler.wasCancelled());
    verifyParseError(handler, 3);
    // Within the closing tag that does not match.
    QVERIFY(handler.getProblem().column >= 6 && handler.getProblem().column <= 9);
    QVERIFY(builder.calls.isEmpty());

    // A later good read forgets the old problem.
    XMLHandler good(write(agents("<a n=\"x\" c=\"1 1\"/>")));
    QVERIFY(good.parse(&builder));
    QVERIFY(!good.hasProblem());
}

void TestXMLHandler::progressAndCancel()
{
    QByteArray frames;
    // These frames come to about 135 kB, more than two buffers of 64 kB, so that several reports
    // are due and a read can be stopped in the middle.
    for (int i = 0; i < 4000; ++i)
        frames += "<f t=\"" + QByteArray::number(i) + "\"><a n=\"x\" c=\"1 1\"/></f>";
    const QString path = write(document(plainArea + frameSet(frames)));

    XMLHandler handler(path);
    QList<qint64> seen;
    // Starts with a value no file size can have, so a callback that is never called fails the
    // comparison.
    qint64 size = -1;
    // Returning true lets the read go on; false cancels it.
    handler.setProgressCallback([&](qint64 done, qint64 total) {
        seen << done;
        size = total;
        return true;
    });
    RecordingBuilder builder;
    QVERIFY(handler.parse(&builder));
    QCOMPARE(size, QFileInfo(path).size());
    QVERIFY(seen.size() > 2);
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QCOMPARE(seen.last(), size);

    // Cancelling stops the read: no problem, and the rest never reaches the builder.
    XMLHandler cancelled(path);
    int calls = 0;
    // The third call returns false. The count must still be 3 afterwards, so the handler may not
    // ask again once it has been told to stop.
    cancelled.setProgressCallback([&](qint64, qint64) { return ++calls < 3; });
    MappingDataBuilder partial;
    QVERIFY(!cancelled.parse(&partial));
    QVERIFY(cancelled.wasCancelled());
    QVERIFY(!cancelled.hasProblem());
    QCOMPARE(calls, 3);
    std::unique_ptr<MappingRawData> model(partial.getMappingRawData());
    // How much was built by then is left open: no model or part of one are both fine, the full
    // 4000 frames are not.
    QVERIFY(!model || model->getFrames().size() < 4000);
}

void TestXMLHandler::hostileInput_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loads");
    // Where the parser stops on input that does not load.
    QTest::addColumn<int>("line");

    QFile example(QStringLiteral(ORVELLE_SOURCE_DIR "/examples/emotional_map.xml"));
    QVERIFY(example.open(QIODevice::ReadOnly));
    const QByteArray recording = example.readAll();
    const QByteArray half = recording.left(recording.size() / 2);
    // The parser stops at the end of the text, and that line is the number of line breaks before
    // it plus one.
    QTest::newRow("truncated") << half << false << int(half.count('\n') + 1);
    QTest::newRow("empty") << QByteArray() << false << 1;
    QTest::newRow("only a declaration") << QByteArray("<?xml version=\"1.0\"?>\n") << false << 2;

    QByteArray garbage(64 * 1024, '\0');
    // A fixed seed, so the noise is the same in each run and the expected line stays right.
    QRandomGenerator random(7);
    for (char &byte : garbage)
        byte = char(random.bounded(256));
    QTest::newRow("binary") << garbage << false << 1;
    const QByteArray start = document(plainArea).left(60);
    QTest::newRow("binary after a valid start") << QByteArray(start + garbage) << false << 2;

    QTest::newRow("entity expansion") << billionLaughs() << false << 14;

    // Each entity names the one before it, 100,000 deep (about 3 MB).
    QByteArray chain = "<!ENTITY e0 \"2d_carthesian\">\n";
    for (int i = 1; i < 100000; ++i)
        chain +=
            "<!ENTITY e" + QByteArray::number(i) + " \"&e" + QByteArray::number(i - 1) + ";\">\n";
    // Refused where the 41st is declared, before anything is expanded.
    QByteArray chainedArea = plainArea;
    chainedArea.replace("2d_carthesian", "&e99999;");
    QTest::newRow("entity chain") << QByteArray("<!DOCTYPE orvelle [\n" + chain + "]>\n<orvelle>" +
                                                chainedArea + frameSet("") + "</orvelle>")
                                  << false << 43;

    // About 1.5 MB each.
    const QByteArray goal = "<a n=\"a\" c=\"1 1\"><gl><g><d>" + nested(200000, true) + "</d></g>" +
                            "<g d=\"after\"/></gl></a>";
    QTest::newRow("deep nesting inside a goal")
        << document(plainArea + frameSet("<f t=\"0\">" + goal + "</f>")) << true << 0;
    // The same depth in an element the reader has no use for; it has to be skipped and the area
    // after it still read.
    QTest::newRow("deep nesting beside the area")
        << document(nested(200000, true) + plainArea + frameSet("")) << true << 0;
    QTest::newRow("deep nesting left open")
        << QByteArray("<orvelle version=\"1.0\">" + plainArea + nested(200000, false)) << false
        << 1;
}

void TestXMLHandler::hostileInput()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loads);
    QFETCH(int, line);
    XMLHandler handler(write(content));
    MappingDataBuilder builder;
    // Ten seconds is far more than any of these should need; the bound is there to catch an input
    // that makes the time explode.
    QElapsedTimer clock;
    clock.start();
    const bool result = handler.parse(&builder);
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));

    QCOMPARE(result, loads);
    if (loads) {
        QCOMPARE(messages(handler), QStringList());
        QVERIFY(model);
        QCOMPARE(model->getUpperRight(), QPointF(10, 20));
    } else {
        verifyParseError(handler, line);
        // A refused file must not leave a half-built model in the builder.
        QVERIFY(!model);
    }
}

void TestXMLHandler::entityNesting_data()
{
    QTest::addColumn<QByteArray>("content");
    // The entity named by the refusal, empty when the file loads.
    QTest::addColumn<QString>("refused");
    QTest::addColumn<int>("line");

    // The type is a single reference to an entity that holds plain text, so nothing is nested yet.
    QTest::newRow("depth 0") << entityChain(0) << QString() << 0;
    QTest::newRow("depth 1") << entityChain(1) << QString() << 0;
    QTest::newRow("depth 40") << entityChain(40) << QString() << 0;
    QTest::newRow("depth 40 declared top down") << entityChain(40, true) << QString() << 0;
    QTest::newRow("depth 41") << entityChain(41) << "&e41;" << 44;
    QTest::newRow("depth 100000") << entityChain(100000) << "&e41;" << 44;
    QTest::newRow("depth 100000 declared top down")
        << entityChain(100000, true) << "&e100000;" << 43;
    QTest::newRow("names itself") << QByteArray("<!DOCTYPE orvelle [\n<!ENTITY a \"x&a;y\">\n]>\n" +
                                                document(plainArea + frameSet("")).mid(22))
                                  << "&a;" << 2;
    QTest::newRow("two name each other")
        << QByteArray("<!DOCTYPE orvelle [\n<!ENTITY a \"&b;\">\n<!ENTITY b \"&a;\">\n]>\n" +
                      document(plainArea + frameSet("")).mid(22))
        << "&a;" << 3;
    // A character reference in a value becomes a reference when expanded.
    QByteArray parameters = "<!ENTITY % p0 \"<!ENTITY x 'y'>\">\n";
    for (int i = 1; i <= 41; ++i)
        parameters += "<!ENTITY % p" + QByteArray::number(i) + " \"&#37;p" +
                      QByteArray::number(i - 1) + ";\">\n";
    QTest::newRow("parameter entities 41 deep")
        << QByteArray("<!DOCTYPE orvelle [\n" + parameters + "%p41;\n]>\n" +
                      document(plainArea + frameSet("")).mid(22))
        << "%p41;" << 43;
}

void TestXMLHandler::entityNesting()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, refused);
    QFETCH(int, line);
    // Both ways of reading must refuse the same entity on the same line.
    for (bool discarding : {true, false}) {
        XMLHandler handler(write(content));
        DiscardingRecorder discardingRecorder;
        RecordingBuilder recorder;
        // Both choices are lvalues, so this binds to the recorder itself and not to a copy; the
        // calls can be read from it below.
        RecordingBuilder &builder = discarding ? discardingRecorder : recorder;
        QElapsedTimer clock;
        clock.start();
        const bool loaded = handler.parse(&builder);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        if (refused.isEmpty()) {
            QVERIFY2(loaded, qPrintable(messages(handler).join(QString())));
            // The first call contains the area type, so this also shows that the chain was
            // expanded down to the text of e0.
            QCOMPARE(builder.calls.first(), plainAreaCalls.first());
            continue;
        }
        QVERIFY(!loaded);
        verifyParseError(handler, line);
        // The place and a line break come first in the message, so only its end is compared here.
        QVERIFY2(handler.getProblem().text.endsWith(
                     QStringLiteral("The entity %1 nests entity references more than 40 deep.")
                         .arg(refused)),
                 qPrintable(handler.getProblem().text));
        QVERIFY(builder.calls.isEmpty());
    }
}

void TestXMLHandler::missingFileNamesTheReason()
{
    const QString file = directory.filePath(QStringLiteral("missing.xml"));
    const QString folder = directory.filePath(QStringLiteral("folder.xml"));
    QVERIFY(QDir().mkdir(folder));
    // One path does not exist, the other is a folder, which cannot be opened for reading either.
    for (const QString &path : {file, folder}) {
        // A plain QFile is asked for the reason, so the expected text follows the system and its
        // language instead of being written out here.
        QFile probe(path);
        QVERIFY(!probe.open(QIODevice::ReadOnly));
        QVERIFY(!probe.errorString().isEmpty());
        XMLHandler handler(path);
        RecordingBuilder builder;
        QVERIFY(!handler.parse(&builder));
        QCOMPARE(messages(handler),
                 QStringList{QStringLiteral("Parse error at line 0, column 0:\n") +
                             probe.errorString()});
        QVERIFY(builder.calls.isEmpty());
    }
}

void TestXMLHandler::externalEntitiesAreNeverRead()
{
    // Two baits: a text file behind an external entity, and a file of definitions with a default
    // value for the agent's n.
    const QString secret = write("SECRET");
    const QString definitions =
        write("<!ENTITY inside \"FROM THE DTD\"><!ATTLIST a n CDATA \"FROM THE DTD\">");
    const QByteArray content =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE orvelle SYSTEM \"" +
        QUrl::fromLocalFile(definitions).toEncoded() + "\" [\n<!ENTITY ext SYSTEM \"" +
        QUrl::fromLocalFile(secret).toEncoded() + "\">\n]>\n<orvelle version=\"1.0\">" + plainArea +
        frameSet("<f t=\"1\"><a c=\"1 1\"><gl><g><d>x&ext;y</d></g></gl></a></f>") + "</orvelle>";
    // The agent has no n, so its id would read FROM THE DTD if the definitions were loaded. The
    // goal would have SECRET between x and y; instead the entity leaves nothing and the goal is
    // xy.
    XMLHandler handler(write(content));
    RecordingBuilder builder;
    QVERIFY(handler.parse(&builder));
    QCOMPARE(builder.calls, agentCalls({"beginAgent(, 1 1)", "addGoal(xy)"}));
}

void TestXMLHandler::commonOrderIsReadOnce()
{
    QByteArray frames;
    for (int i = 0; i < 30000; ++i)
        frames += "<f t=\"" + QByteArray::number(i) + "\"><a n=\"x\" c=\"1 1\"/></f>\n";
    const QString path = write(document(plainArea + frameSet(frames)));
    const qint64 size = QFileInfo(path).size();
    // The text is a little over 1 MB, sixteen full buffers and a rest.
    QVERIFY(size > 16 * 65536);

    // Progress is reported once before every buffer of 64 kB and once at the
    // end, so a second pass would show as about twice the reports.
    XMLHandler handler(path);
    QList<qint64> seen;
    handler.setProgressCallback([&](qint64 done, qint64) {
        seen << done;
        return true;
    });
    MappingDataBuilder builder;
    QVERIFY(handler.parse(&builder));
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
    QCOMPARE(model->getFrames().size(), 30000);
    // 16 + 3 allows 19 reports, where two passes would make about 34.
    QVERIFY2(seen.size() <= size / 65536 + 3, qPrintable(QString::number(seen.size())));
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QCOMPARE(seen.last(), size);
}

void TestXMLHandler::textsKeptByTheBuilderStayAsRead()
{
    // The reader fills its buffers again for every agent; a builder that
    // keeps what it was handed must not see it change afterwards.
    class Keeper : public AbstractMappingDataBuilder
    {
    public:
        // With true the reader builds during its only pass, so the texts arrive straight from the
        // buffers it goes on filling.
        bool canDiscard() const override { return true; }
        void discard() override { kept.clear(); }
        void beginAgent(const QString &id, const QString &coordinates) override
        {
            // QString shares its data when copied. What is kept here is the very buffer handed
            // over, until one side changes it, and that makes a wrong reuse visible.
            kept << id << coordinates;
        }
        void addEmotion(const QString &name, double) override { kept << name; }
        void addGoal(const QString &description) override { kept << description; }
        QStringList kept;
    };
    // Ids and texts come back after others of different length, one is not ASCII, and the last
    // agent has no coordinates at all. A buffer filled again too early would show up as the wrong
    // text or the wrong length.
    const QString path =
        write(agents("<a n=\"a\" c=\"1 2\"><el><e n=\"happy\" i=\"0\"/></el>"
                     "<gl><g d=\"eat\"/></gl></a>"
                     "<a n=\"b\" c=\"33.5 -4\"><el><e n=\"fear\" i=\"0\"/></el></a>"
                     "<a n=\"c\" c=\"\xc3\xa9 5\"><gl><g d=\"drink\"/></gl></a>"
                     "<a n=\"a\" c=\"\"/><a n=\"b\" c=\"7 8\"><gl><g d=\"eat\"/></gl></a>"
                     "<a n=\"c\"/>"));
    // Compared only after the whole file is read, when the reader has had every chance to
    // overwrite.
    Keeper keeper;
    XMLHandler handler(path);
    QVERIFY(handler.parse(&keeper));
    QCOMPARE(keeper.kept, (QStringList{"a", "1 2", "happy", "eat", "b", "33.5 -4", "fear", "c",
                                       QStringLiteral("\u00e9 5"), "drink", "a", "", "b", "7 8",
                                       "eat", "c", QString()}));
}

void TestXMLHandler::formatExampleLoadsCleanly()
{
    // The example of docs/file-format.md, kept here word for word.
    const QString fixture = QStringLiteral(ORVELLE_SOURCE_DIR "/tests/loading/format_example.xml");
    QFile source(fixture);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QFile documentation(QStringLiteral(ORVELLE_SOURCE_DIR "/docs/file-format.md"));
    QVERIFY(documentation.open(QIODevice::ReadOnly));
    // Byte for byte, so a change to the example in one place has to be made in the other too.
    QVERIFY(documentation.readAll().contains(source.readAll()));

    XMLHandler handler(fixture);
    MappingDataBuilder builder;
    QVERIFY(handler.parse(&builder));
    QCOMPARE(messages(handler), QStringList());
    QCOMPARE(builder.getErrors(), QString());
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
    QCOMPARE(model->getFrames().size(), 2);
    QCOMPARE(model->getFrames().at(1)->getTime(), 0.5);
    // The second agent of the second frame: numbers count from 0, so it is 1.
    const Agent *agent = model->getFrames().at(1)->getAgents().at(1);
    QCOMPARE(agent->getNumber(), 1);
    QCOMPARE(agent->getEmotions().size(), 2);
    QVERIFY(!agent->getGoals().isEmpty());
    QVERIFY(!agent->getBeliefs().isEmpty());
}

void TestXMLHandler::exampleRecordingLoads()
{
    // The recording names its picture relative to its own folder.
    const QString previous = QDir::currentPath();
    // The builder looks for the picture while it reads, relative to the working directory. That is
    // put back before the result is checked, as a failed check leaves the function and would pass
    // the changed folder on to later tests.
    QVERIFY(QDir::setCurrent(QStringLiteral(ORVELLE_SOURCE_DIR "/examples")));
    XMLHandler handler(QStringLiteral("emotional_map.xml"));
    MappingDataBuilder builder;
    const bool result = handler.parse(&builder);
    QDir::setCurrent(previous);
    QVERIFY(result);
    QCOMPARE(messages(handler), QStringList());
    QCOMPARE(builder.getErrors(), QString());
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());

    QCOMPARE(model->getBackgroundImage(), QStringLiteral("background.png"));
    QVERIFY(model->getEmotionColors().contains(QStringLiteral("curious")));
    QCOMPARE(model->getFrames().size(), 241);
    QCOMPARE(model->getLastFrame()->getTime(), 120.0);
    QSet<QString> emotions;
    QSet<QString> goals;
    QSet<QString> beliefs;
    for (const Frame *frame : model->getFrames()) {
        QCOMPARE(frame->getAgents().size(), 30);
        for (int i = 0; i < 30; ++i) {
            const Agent *agent = frame->getAgents().at(i);
            // The agents keep the same number at the same place in all 241 frames.
            QCOMPARE(agent->getNumber(), i);
            QVERIFY(!agent->getEmotions().isEmpty());
            for (const Emotion *emotion : agent->getEmotions())
                emotions.insert(emotion->getName());
            for (const QString &goal : agent->getGoals())
                goals.insert(goal);
            for (const QString &belief : agent->getBeliefs())
                beliefs.insert(belief);
        }
    }
    // Sets, since only which emotions occur matters and not how often or where.
    QCOMPARE(emotions, (QSet<QString>{"happy", "unhappy", "fear", "hope", "surprise",
                                      "disappointed", "relieved", "curious"}));
    QVERIFY(goals.size() > 3);
    QVERIFY(beliefs.size() > 3);
}

void TestXMLHandler::fedInPiecesGivesTheCallsOfAWholeRead_data()
{
    QTest::addColumn<int>("pieceSize");
    // The frame set before the area is read once the area has come.
    QTest::addColumn<bool>("frameSetFirst");
    QTest::newRow("one byte at a time") << 1 << false;
    QTest::newRow("seven bytes") << 7 << false;
    // The text is far shorter than 4096 bytes, so it goes in with a single feed().
    QTest::newRow("all at once") << 4096 << false;
    QTest::newRow("frame set first, one byte at a time") << 1 << true;
    QTest::newRow("frame set first, all at once") << 4096 << true;
}

void TestXMLHandler::fedInPiecesGivesTheCallsOfAWholeRead()
{
    QFETCH(int, pieceSize);
    QFETCH(bool, frameSetFirst);
    const QByteArray frames =
        frameSet("<f t=\"1\"><a n=\"x\" c=\"1 2\"><el><e n=\"happy\" i=\"0.5\"/></el>"
                 "<gl><g d=\"eat\"/></gl></a></f><f t=\"2\"></f>");
    const QByteArray text = document(frameSetFirst ? frames + plainArea : plainArea + frames);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("whole.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // The reference for the comparison at the end: the same text, read from the file by parse().
    DiscardingRecorder whole;
    XMLHandler(path).parse(&whole);

    DiscardingRecorder fed;
    XMLHandler handler(path);
    handler.begin(&fed);
    // The root closes with the last piece that holds its end tag.
    const qsizetype rootEnd = text.lastIndexOf('>') + 1;
    for (qsizetype at = 0; at < text.size(); at += pieceSize) {
        const int length = int(qMin<qsizetype>(pieceSize, text.size() - at));
        QVERIFY(handler.feed(text.constData() + at, length));
        // Checked after each piece: the handler must report the root as closed with exactly the
        // piece that brings the last bracket, neither earlier nor only at finish().
        QCOMPARE(handler.isClosed(), at + length >= rootEnd);
    }
    // Every frame is built as soon as it can be, before the checks at the end.
    QVERIFY(fed.calls.contains(QStringLiteral("beginFrame(2)")));
    QVERIFY(handler.finish());
    QCOMPARE(fed.calls, whole.calls);
}

void TestXMLHandler::fedBytesStopAnywhereWithoutAProblem()
{
    // Every prefix of a document is fine while more may come; only finish()
    // wants the whole document.
    const QByteArray text = agents("<a n=\"x\" c=\"1 2\"><el><e n=\"happy\" i=\"0.5\"/></el></a>");
    // The longest prefix tried lacks the final bracket and the line break; one byte more would be
    // a complete document. Each prefix gets a new handler, as feeding cannot be taken back.
    for (qsizetype length = 0; length < text.size() - 1; ++length) {
        DiscardingRecorder builder;
        // No such file exists. The bytes come through feed(), and the handler is not expected to
        // open the path.
        XMLHandler handler(QStringLiteral("unused.xml"));
        handler.begin(&builder);
        QVERIFY2(handler.feed(text.constData(), int(length)), qPrintable(QString::number(length)));
        QVERIFY(!handler.hasProblem());
    }
    DiscardingRecorder builder;
    XMLHandler handler(QStringLiteral("unused.xml"));
    handler.begin(&builder);
    // The end tag with its line break has 11 characters, so cutting 10 leaves its opening bracket
    // alone.
    QVERIFY(handler.feed(text.constData(), int(text.size()) - 10));
    QVERIFY(!handler.isClosed());
    QVERIFY(!handler.finish());
    QVERIFY(handler.hasProblem());
    QVERIFY(handler.getProblem().line > 0);
}

void TestXMLHandler::fedProblemStopsAtOnce()
{
    DiscardingRecorder builder;
    XMLHandler handler(QStringLiteral("unused.xml"));
    handler.begin(&builder);
    // The frame is closed by the end tag of an agent, which the parser can tell at once, without
    // waiting for finish().
    const QByteArray text = "<orvelle version=\"1.0\">" + plainArea + "<frame_set><f t=\"1\"></a>";
    QVERIFY(!handler.feed(text.constData(), int(text.size())));
    QVERIFY(handler.getProblem().text.contains(QLatin1String("mismatched tag")));
    // What was built is taken back, and nothing more is read.
    QVERIFY(builder.calls.isEmpty());
    // After a problem the handler refuses further bytes, even such as would have fitted, and
    // finish() gives false too.
    QVERIFY(!handler.feed("</f>", 4));
    QVERIFY(!handler.finish());
}

void TestXMLHandler::fedInPiecesCostsAWholeRead_data()
{
    QTest::addColumn<QByteArray>("content");
    // Large enough that reading every piece's open token again from its
    // start would cost a hundred times a whole read.
    const QByteArray filler(8 << 20, 'x');
    const QByteArray open = "<?xml version=\"1.0\"?>\n<orvelle version=\"1.0\">" + plainArea +
                            "<frame_set time_units=\"seg\"><f t=\"1\">";
    // This row and the next never end their token, so both ways of reading fail; they must still
    // fail with the same calls. In the third row the token ends and frames follow.
    QTest::newRow("unclosed attribute") << open + "<a n=\"" + filler;
    QTest::newRow("unclosed comment") << open + "<!--" + filler;
    QTest::newRow("long attribute, then frames") << document(
        plainArea + frameSet("<f t=\"1\"><a n=\"" + filler + "\" c=\"1 2\"/></f><f t=\"2\"/>"));
}

void TestXMLHandler::fedInPiecesCostsAWholeRead()
{
    QFETCH(QByteArray, content);
    const QString path = write(content);
    // The fastest of three runs each, so that a busy machine does not decide.
    qint64 whole = std::numeric_limits<qint64>::max();
    qint64 pieces = std::numeric_limits<qint64>::max();
    QStringList wholeCalls, fedCalls;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        DiscardingRecorder wholeBuilder;
        XMLHandler(path).parse(&wholeBuilder);
        // Includes opening and reading the file, which the fed read is spared, since its bytes are
        // already in memory.
        whole = std::min(whole, clock.nsecsElapsed());
        wholeCalls = wholeBuilder.calls;

        clock.restart();
        DiscardingRecorder fedBuilder;
        XMLHandler handler(path);
        handler.begin(&fedBuilder);
        // The follower's pieces.
        constexpr int piece = 1 << 16;
        bool fine = true;
        // Stops at the first refused piece, so a failed feed is not followed by useless ones.
        for (qsizetype at = 0; fine && at < content.size(); at += piece)
            fine = handler.feed(content.constData() + at,
                                int(std::min<qsizetype>(piece, content.size() - at)));
        // An open token is no problem while more may come; only finish() notices that the document
        // is incomplete and has the calls taken back.
        if (fine)
            handler.finish();
        pieces = std::min(pieces, clock.nsecsElapsed());
        fedCalls = fedBuilder.calls;
    }
    // The calls of the last run are compared, so that speed cannot be bought with a different
    // result.
    QCOMPARE(fedCalls, wholeCalls);
    // The bound is 1.2 (see the benchmark); this one holds on a loaded machine.
    QVERIFY2(
        pieces < 2 * whole,
        qPrintable(
            QStringLiteral("in pieces %1 ms, whole %2 ms").arg(pieces / 1e6).arg(whole / 1e6)));
}

ORVELLE_TEST_CLASS(TestXMLHandler)

#include "test_xmlhandler.moc"
