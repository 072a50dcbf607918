/*
 * Drives a MappingDataBuilder by hand, with no file or reader in between, and checks the error
 * text it collects and the model it hands over. The calls follow the nesting of a recording:
 * setCoordinates starts a model, a frame must begin before its agents, and an agent before its
 * emotions, goals and beliefs. An agent or frame stays pending in the builder until something ends
 * it, and getMappingRawData ends whatever is pending and passes the model to the caller, who must
 * delete it. The later tests cover lifetimes and how the model shares equal texts and lists.
 * Background paths are relative to a temporary working directory set up before the first test.
 */
#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "framearrays.h"
#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "testclasses.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>
#include <limits>
#include <memory>

using Script = std::function<void(MappingDataBuilder &)>;
// Makes the function type known to Qt's metatype system, which test columns and QFETCH rely on.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Script)

namespace {

// A valid start that reports nothing, so a message in a test that begins with it comes from the
// calls that follow. The null background path counts as no background.
void area(MappingDataBuilder &builder)
{
    builder.setCoordinates(QStringLiteral("2d_carthesian"), QPointF(0, 0), QPointF(100, 100));
    builder.setBackgroundImage(QString());
    builder.beginFrameSet(QStringLiteral("seg"));
}

// One agent in a frame of its own with one emotion of the given intensity.
Script intensity(double time, const QString &id, double value)
{
    // Everything is captured by value, because the script runs in messages() after the data
    // function and its locals are gone.
    return [=](MappingDataBuilder &builder) {
        area(builder);
        builder.beginFrame(time);
        builder.beginAgent(id, QStringLiteral("1 2"));
        builder.addEmotion(QStringLiteral("happy"), value);
    };
}

// The time is passed as the text expected in the message, not as a number, so each row spells out
// the rounding it expects, such as 1e+07 for ten million.
QString outOfBounds(const QString &time, int number, const QString &id)
{
    return QStringLiteral("Error in frame t=%1 agent n=%2 (id '%3'): intensity out of bounds. "
                          "Must be [0,1].\n")
        .arg(time)
        .arg(number)
        .arg(id);
}

// Ends its line like every other message, so the next one starts on its own.
const QString ellipseMessage =
    QStringLiteral("Error: the agent ellipse size must be bigger than 0\n");

QString unitsMessage(const QString &units)
{
    return QStringLiteral("Error: the times units %1 is not supported. Try 'seg'\n").arg(units);
}

QString typeMessage(const QString &type)
{
    return QStringLiteral("Error: the coordinates type %1 is not supported. Try '2d_carthesian'\n")
        .arg(type);
}

QString notFoundMessage(const QString &path)
{
    return QStringLiteral("Error: the background image file %1 wasn't found.\n").arg(path);
}

// Reading anything else (a named pipe waits for a writer) could stop the
// program.
QString notRegularMessage(const QString &path)
{
    return QStringLiteral("Error: the background image file %1 is not a regular file.\n").arg(path);
}

// Expected for files that exist; a missing jpeg is reported as not found instead.
const QString jpegMessage =
    QStringLiteral("Error: the background image format (jpeg) is not supported due to a Qt bug.\n");

} // namespace

class TestMappingDataBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void messages_data();
    void messages();
    void agentNumbersByFirstAppearance();
    void frameArraysMatchTheFrames();
    void coordinates_data();
    void coordinates();
    void valuesAreStoredUnchanged();
    void agentsAndFramesEnterTheModelWhenTheNextBegins();
    void emptyFramesAreKept();
    void callsOutOfOrderAreIgnored();
    void destroyedBeforeHandingOver();
    void modelOutlivesTheBuilder();
    void manyTextsKeepTheirAgents();
    void textsAreKeptOncePerModel();
    void listsAreSharedUntilTheyChange();
    void pendingAgentFollowsAReplacedModel();

private:
    // Lives as long as the test object, so the files made in initTestCase serve every row.
    QTemporaryDir directory;
    // The working directory belongs to the whole process, and other test classes run in the same
    // program, so the old one is kept here to be put back.
    QString previousDirectory;
};

void TestMappingDataBuilder::initTestCase()
{
    // Background paths are tested against the working directory.
    QVERIFY(directory.isValid());
    // Opening for writing creates the files, and they stay empty. The messages expected for them
    // can therefore depend on the name and the kind of file, but not on image data.
    for (const char *name : {"existing.png", "existing.jpeg", "existing.jpg", "existing.JPG"}) {
        QFile file(directory.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // mkfifo returns 0 on success, and mode 0600 lets the owner read and write. Nothing ever opens
    // the pipe for writing, so a builder that opened it for reading would hang here.
    QCOMPARE(::mkfifo(QFile::encodeName(directory.filePath(QStringLiteral("pipe.png"))).constData(),
                      0600),
             0);
    // The name ends in .png like that of an accepted image, so the kind of file is what makes the
    // difference.
    QVERIFY(QDir(directory.path()).mkdir(QStringLiteral("folder.png")));
    // Must be read before setCurrent changes it.
    previousDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(directory.path()));
}

void TestMappingDataBuilder::cleanupTestCase()
{
    QDir::setCurrent(previousDirectory);
}

// Each row pairs a script with the complete text that getErrors must give afterwards, so an extra
// message fails a row just as a missing one does.
void TestMappingDataBuilder::messages_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("errors");

    // Uses values at the edge of what is accepted: an ellipse size just above 0, intensities of
    // exactly 0 and 1, and a null goal.
    QTest::newRow("every value valid") << Script([](MappingDataBuilder &b) {
        b.setCoordinates(QStringLiteral("2d_carthesian"), QPointF(0, 0), QPointF(10, 10));
        b.setBackgroundImage(QStringLiteral("existing.png"));
        b.setAgentEllipseSize(0.001);
        b.setAgentColor(QStringLiteral("curious"), QColor(1, 2, 3));
        b.beginFrameSet(QStringLiteral("seg"));
        b.beginFrame(0);
        b.beginAgent(QStringLiteral("7"), QStringLiteral("1 2"));
        b.addEmotion(QStringLiteral("happy"), 0);
        b.addEmotion(QStringLiteral("fear"), 1);
        b.addEmotion(QStringLiteral("hope"), 0.5);
        b.addGoal(QString());
        b.addBelief(QStringLiteral("b"));
    }) << "";

    auto coordinates = [](const QString &type) {
        // The inner function keeps its own copy of the type, since it is called long after this
        // helper has returned.
        return Script([type](MappingDataBuilder &b) {
            b.setCoordinates(type, QPointF(0, 0), QPointF(1, 1));
        });
    };
    QTest::newRow("coordinate type") << coordinates("3d") << typeMessage("3d");
    QTest::newRow("coordinate type missing") << coordinates("") << typeMessage("");
    // The type must match exactly, including upper and lower case.
    QTest::newRow("coordinate type in other case")
        << coordinates("2D_carthesian") << typeMessage("2D_carthesian");

    // The coordinates come first because the background belongs to the model that setCoordinates
    // starts.
    auto background = [](const QString &path) {
        return Script([path](MappingDataBuilder &b) {
            b.setCoordinates(QStringLiteral("2d_carthesian"), QPointF(0, 0), QPointF(1, 1));
            b.setBackgroundImage(path);
        });
    };
    QTest::newRow("background missing")
        << background("missing.png") << notFoundMessage("missing.png");
    // The check for existence comes before the one for the format, so a missing jpeg gives one
    // message and not two.
    QTest::newRow("jpeg missing") << background("missing.jpeg") << notFoundMessage("missing.jpeg");
    QTest::newRow("jpeg existing") << background("existing.jpeg") << jpegMessage;
    QTest::newRow("jpg existing") << background("existing.jpg") << jpegMessage;
    QTest::newRow("JPG existing") << background("existing.JPG") << "";
    QTest::newRow("png existing") << background("existing.png") << "";
    // An empty path is treated like the null one in area(): no background and no message.
    QTest::newRow("no background") << background("") << "";
    QTest::newRow("named pipe") << background("pipe.png") << notRegularMessage("pipe.png");
    QTest::newRow("folder") << background("folder.png") << notRegularMessage("folder.png");
    // Exists and can be opened, but is a device whose data never ends, so reading it as an image
    // would not finish.
    QTest::newRow("device") << background("/dev/zero") << notRegularMessage("/dev/zero");

    auto ellipse = [](double size, const QString &units) {
        return Script([size, units](MappingDataBuilder &b) {
            b.setCoordinates(QStringLiteral("2d_carthesian"), QPointF(0, 0), QPointF(1, 1));
            b.setAgentEllipseSize(size);
            b.beginFrameSet(units);
        });
    };
    QTest::newRow("ellipse size 0") << ellipse(0, "seg") << ellipseMessage;
    // NaN compares false with everything, so a plain test for "size <= 0" would let it through;
    // the message is expected all the same.
    QTest::newRow("ellipse size not a number")
        << ellipse(std::numeric_limits<double>::quiet_NaN(), "seg") << ellipseMessage;
    // Two messages in the order of the calls; the first ends with its own newline, so the second
    // starts on a new line.
    QTest::newRow("ellipse message runs into the next")
        << ellipse(-1, "sec") << ellipseMessage + unitsMessage("sec");
    QTest::newRow("time units missing") << ellipse(10, "") << unitsMessage("");
    QTest::newRow("time units in other case") << ellipse(10, "Seg") << unitsMessage("Seg");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("intensity above 1") << intensity(2.5, "7", 1.01) << outOfBounds("2.5", 0, "7");
    QTest::newRow("intensity below 0") << intensity(2.5, "7", -0.01) << outOfBounds("2.5", 0, "7");
    // NaN is neither below 0 nor above 1, so it is caught only if the check asks whether the value
    // lies inside the range.
    QTest::newRow("intensity not a number")
        << intensity(0.25, "x", nan) << outOfBounds("0.25", 0, "x");
    QTest::newRow("intensity infinite") << intensity(3, "x", infinity) << outOfBounds("3", 0, "x");
    // Both ends of the range belong to it: 0 and 1 give no message, while -0.01 and 1.01 above do.
    QTest::newRow("intensity bound 0") << intensity(1, "x", 0.0) << "";
    QTest::newRow("intensity bound 1") << intensity(1, "x", 1.0) << "";
    // Times appear with six significant digits, and in exponent form once the number needs more
    // digits than that before the point: 1e7 becomes 1e+07, and 1234567.8 becomes 1.23457e+06.
    QTest::newRow("time of ten million") << intensity(1e7, "x", 2) << outOfBounds("1e+07", 0, "x");
    QTest::newRow("time with six digits")
        << intensity(1234567.8, "x", 2) << outOfBounds("1.23457e+06", 0, "x");
    QTest::newRow("negative time") << intensity(-0.125, "x", 2) << outOfBounds("-0.125", 0, "x");

    // Numbers count ids over the whole recording. In the first frame 7 gets 0 and 3 gets 1; in the
    // second, 7 keeps 0 and the new id 9 gets 2, although it is the second agent of that frame.
    QTest::newRow("agent named by number and id")
        << Script([](MappingDataBuilder &b) {
               area(b);
               b.beginFrame(1);
               b.beginAgent(QStringLiteral("7"), QString());
               b.addEmotion(QStringLiteral("e"), 2);
               b.beginAgent(QStringLiteral("3"), QString());
               b.addEmotion(QStringLiteral("e"), 2);
               b.beginFrame(2);
               b.beginAgent(QStringLiteral("7"), QString());
               b.addEmotion(QStringLiteral("e"), 2);
               b.beginAgent(QStringLiteral("9"), QString());
               b.addEmotion(QStringLiteral("e"), -1);
           })
        << outOfBounds("1", 0, "7") + outOfBounds("1", 1, "3") + outOfBounds("2", 0, "7") +
               outOfBounds("2", 2, "9");

    // Every stage gets a bad value, which shows that a problem does not stop the calls after it:
    // the agent is still read and its intensity still checked.
    QTest::newRow("messages in the order of the calls")
        << Script([](MappingDataBuilder &b) {
               b.setCoordinates(QStringLiteral("polar"), QPointF(0, 0), QPointF(1, 1));
               b.setBackgroundImage(QStringLiteral("missing.jpg"));
               b.setAgentEllipseSize(-3);
               b.beginFrameSet(QStringLiteral("min"));
               b.beginFrame(0.5);
               b.beginAgent(QStringLiteral("a"), QString());
               b.addEmotion(QStringLiteral("e"), 7);
           })
        << typeMessage("polar") + notFoundMessage("missing.jpg") + ellipseMessage +
               unitsMessage("min") + outOfBounds("0.5", 0, "a");
}

void TestMappingDataBuilder::messages()
{
    QFETCH(Script, script);
    QFETCH(QString, errors);
    MappingDataBuilder builder;
    // Before any call the text is already empty and not null. The two checks are needed because
    // QCOMPARE sees null and empty as equal.
    QCOMPARE(builder.getErrors(), QString(""));
    QVERIFY(!builder.getErrors().isNull());
    script(builder);
    // A model is handed over whatever the script got wrong. It is taken before the texts are
    // compared, so the errors must outlast the handing over.
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
    QVERIFY(model);
    QCOMPARE(builder.getErrors(), errors);
}

// The arrays hold one row per agent of a frame, with its number, position and one emotion. The
// test builds two frames in which agent b has no emotion at first and then one.
void TestMappingDataBuilder::frameArraysMatchTheFrames()
{
    MappingDataBuilder builder;
    area(builder);
    builder.beginFrame(0);
    builder.beginAgent(QStringLiteral("a"), QStringLiteral("1.5 2"));
    builder.addEmotion(QStringLiteral("fear"), 0.25);
    builder.addEmotion(QStringLiteral("joy"), 0.75);
    builder.beginAgent(QStringLiteral("b"), QStringLiteral("3 4"));
    builder.beginFrame(1);
    builder.beginAgent(QStringLiteral("b"), QStringLiteral("5 6"));
    builder.addEmotion(QStringLiteral("fear"), 1);
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());

    const FrameArrays &arrays = model->getFrameArrays();
    QCOMPARE(arrays.frameCount(), 2);
    // Fear is read before joy, yet joy comes first in the list: it is the emotion shown for the
    // first row, and fear is first shown in the second frame.
    QCOMPARE(arrays.emotionNames(), QStringList({"joy", "fear"}));
    const FrameArrays::Rows first = arrays.frame(0);
    QCOMPARE(first.count, std::size_t(2));
    QCOMPARE(first.numbers[0], 0);
    QCOMPARE(first.x[0], 1.5f);
    QCOMPARE(first.y[0], 2.0f);
    // Of fear at 0.25 and joy at 0.75, the row keeps joy, the stronger, as index 0 into the names.
    QCOMPARE(first.emotion[0], 0);
    QCOMPARE(first.intensity[0], 0.75f);
    // Agent b has no emotion in this frame; the marker keeps its row from pointing at a name.
    QCOMPARE(first.emotion[1], FrameArrays::NoEmotion);
    const FrameArrays::Rows second = arrays.frame(1);
    QCOMPARE(second.count, std::size_t(1));
    // Rows are counted within the frame, not by agent number: row 0 of this frame belongs to agent
    // 1, as agent a is absent.
    QCOMPARE(second.numbers[0], 1);
    QCOMPARE(second.x[0], 5.0f);
    QCOMPARE(second.emotion[0], 1);
}

void TestMappingDataBuilder::agentNumbersByFirstAppearance()
{
    MappingDataBuilder builder;
    area(builder);
    builder.beginFrame(0);
    builder.beginAgent(QStringLiteral("7"), QString());
    builder.beginAgent(QStringLiteral("3"), QString());
    builder.beginFrame(1);
    builder.beginAgent(QStringLiteral("7"), QString());
    builder.beginAgent(QStringLiteral("9"), QString());
    // Ids are compared as text, so 07 is a different agent from 7 and gets the next free number,
    // 3.
    builder.beginAgent(QStringLiteral("07"), QString());
    builder.beginFrame(2);
    builder.beginAgent(QStringLiteral("3"), QString());
    // The same id twice in one frame gives two agents that share the number 1; they are not
    // merged.
    builder.beginAgent(QStringLiteral("3"), QString());
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());

    // Pairs of id and number in the order of frames and agents, so one comparison covers order,
    // ids and numbers.
    QList<QPair<QString, int>> seen;
    for (const Frame *frame : model->getFrames()) {
        for (const Agent *agent : frame->getAgents())
            seen.append({agent->getId(), agent->getNumber()});
    }
    const QList<QPair<QString, int>> expected = {{"7", 0},  {"3", 1}, {"7", 0}, {"9", 2},
                                                 {"07", 3}, {"3", 1}, {"3", 1}};
    QCOMPARE(seen, expected);
}

// The text is cut at each single space, and the first two pieces become x and y. A piece that is
// missing, empty or not a number counts as 0.
void TestMappingDataBuilder::coordinates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPointF>("position");
    QTest::newRow("two numbers") << "3.5 7" << QPointF(3.5, 7);
    QTest::newRow("exponent and sign") << "1e2 -4.5" << QPointF(100, -4.5);
    // Cuts into "3.5", "" and "7", so y is read from the empty middle piece and becomes 0.
    QTest::newRow("two spaces between") << "3.5  7" << QPointF(3.5, 0);
    // The space in front makes an empty first piece, so x is 0 and 3.5 moves to y.
    QTest::newRow("leading space") << " 3.5 7" << QPointF(0, 3.5);
    QTest::newRow("more than two pieces") << "1 2 3" << QPointF(1, 2);
    QTest::newRow("not a number") << "abc 2" << QPointF(0, 2);
    // Numbers are read with a decimal point in any locale, so "1,5" is no number and x becomes 0.
    QTest::newRow("comma is no decimal point") << "1,5 2" << QPointF(0, 2);
    QTest::newRow("one number") << "3.5" << QPointF(3.5, 0);
    QTest::newRow("empty") << "" << QPointF(0, 0);
    QTest::newRow("missing") << QString() << QPointF(0, 0);
}

void TestMappingDataBuilder::coordinates()
{
    QFETCH(QString, text);
    QFETCH(QPointF, position);
    MappingDataBuilder builder;
    area(builder);
    builder.beginFrame(0);
    builder.beginAgent(QStringLiteral("a"), text);
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
    QCOMPARE(model->getFrames().at(0)->getAgents().at(0)->getPosition(), position);
    // A malformed position is replaced by 0 silently; it adds no message.
    QCOMPARE(builder.getErrors(), QString());
}

// Most values here are ones the builder complains about. It must report them without correcting,
// clamping or dropping them, so the model shows what the recording said.
void TestMappingDataBuilder::valuesAreStoredUnchanged()
{
    MappingDataBuilder builder;
    // The lower left corner lies above and to the right of the upper right one; the two are not
    // swapped.
    builder.setCoordinates(QStringLiteral("polar"), QPointF(5, 6), QPointF(-1, -2));
    builder.setBackgroundImage(QStringLiteral("missing.jpeg"));
    builder.setAgentEllipseSize(-1);
    builder.setAgentColor(QStringLiteral("fear"), QColor(1, 2, 3));
    builder.setAgentColor(QStringLiteral("curious"), QColor(4, 5, 6));
    builder.beginFrameSet(QStringLiteral("hours"));
    builder.beginFrame(-7.5);
    builder.beginAgent(QStringLiteral("a"), QStringLiteral("1 2"));
    builder.addEmotion(QStringLiteral("happy"), 1.5);
    builder.addEmotion(QStringLiteral("fear"), -0.5);
    builder.addGoal(QString());
    builder.addGoal(QStringLiteral("find food"));
    builder.addBelief(QStringLiteral("food is near the lake"));
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());

    QCOMPARE(model->getLowerLeft(), QPointF(5, 6));
    QCOMPARE(model->getUpperRight(), QPointF(-1, -2));
    QCOMPARE(model->getBackgroundImage(), QStringLiteral("missing.jpeg"));
    QCOMPARE(model->getAgentEllipseSize(), -1.0);
    const auto colours = model->getEmotionColors();
    // Two colours are set here but eight are found, so the model brings others of its own.
    QCOMPARE(colours.size(), 8);
    QCOMPARE(colours.value(QStringLiteral("fear")), QColor(1, 2, 3));
    QCOMPARE(colours.value(QStringLiteral("curious")), QColor(4, 5, 6));
    QCOMPARE(model->getFrames().size(), 1);
    const Frame *frame = model->getFrames().at(0);
    QCOMPARE(frame->getTime(), -7.5);
    const Agent *agent = frame->getAgents().at(0);
    QCOMPARE(agent->getEmotions().size(), 2);
    QCOMPARE(agent->getEmotions().at(0)->getIntensity(), 1.5);
    QCOMPARE(agent->getEmotions().at(1)->getIntensity(), -0.5);
    // The null goal still counts as an entry, which keeps the list as long as the number of
    // addGoal calls.
    QCOMPARE(agent->getGoals(), (QStringList{QString(), QStringLiteral("find food")}));
    QCOMPARE(agent->getBeliefs(), QStringList{QStringLiteral("food is near the lake")});
}

void TestMappingDataBuilder::agentsAndFramesEnterTheModelWhenTheNextBegins()
{
    MappingDataBuilder builder;
    area(builder);
    builder.beginFrame(0);
    builder.beginAgent(QStringLiteral("a"), QString());
    // Handing over early shows what has been committed so far.
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
    // Asking for the model ended both the pending agent and its frame; otherwise neither would be
    // visible yet.
    QCOMPARE(model->getFrames().size(), 1);
    QCOMPARE(model->getFrames().at(0)->getAgents().size(), 1);

    builder.beginFrame(1);
    builder.beginAgent(QStringLiteral("a"), QString());
    builder.addEmotion(QStringLiteral("happy"), 0.5);
    // Frame 1 and its agent are still held by the builder, so the model handed over earlier does
    // not show them.
    QCOMPARE(model->getFrames().size(), 1);
    // Beginning b ends a, but a goes into the pending frame, and the model still has one frame.
    builder.beginAgent(QStringLiteral("b"), QString());
    builder.addGoal(QStringLiteral("g"));
    QCOMPARE(model->getFrames().size(), 1);

    // The same pointer comes back and is already owned by the unique_ptr above, so it must not be
    // put into a second one.
    QCOMPARE(builder.getMappingRawData(), model.get());
    QCOMPARE(model->getFrames().size(), 2);
    const Frame *last = model->getFrames().at(1);
    QCOMPARE(last->getAgents().size(), 2);
    QCOMPARE(last->getAgents().at(0)->getEmotions().size(), 1);
    QCOMPARE(last->getAgents().at(1)->getGoals(), QStringList{QStringLiteral("g")});

    // A second call commits nothing twice.
    QCOMPARE(builder.getMappingRawData(), model.get());
    QCOMPARE(model->getFrames().size(), 2);
    QCOMPARE(last->getAgents().size(), 2);
}

// A frame without agents still counts as a moment in time. Frame 0 is ended by the next beginFrame
// and frame 2 by the handing over, so both ways of ending an empty frame are covered.
void TestMappingDataBuilder::emptyFramesAreKept()
{
    MappingDataBuilder builder;
    area(builder);
    builder.beginFrame(0);
    builder.beginFrame(1);
    builder.beginAgent(QStringLiteral("a"), QString());
    builder.beginFrame(2);
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
    QCOMPARE(model->getFrames().size(), 3);
    QCOMPARE(model->getFrames().at(0)->getAgents().size(), 0);
    QCOMPARE(model->getFrames().at(1)->getAgents().size(), 1);
    QCOMPARE(model->getFrames().at(2)->getAgents().size(), 0);
    QCOMPARE(model->getFrames().at(2)->getTime(), 2.0);
}

void TestMappingDataBuilder::callsOutOfOrderAreIgnored()
{
    MappingDataBuilder builder;
    builder.beginFrame(0);
    builder.beginAgent(QStringLiteral("early"), QStringLiteral("1 1"));
    builder.addEmotion(QStringLiteral("happy"), 0.5);
    builder.addGoal(QStringLiteral("g"));
    builder.addBelief(QStringLiteral("b"));
    builder.setAgentEllipseSize(4);
    builder.setAgentColor(QStringLiteral("happy"), Qt::black);
    // There is no model before setCoordinates, so the calls above had nothing to work on and a
    // caller must expect a null pointer.
    QCOMPARE(builder.getMappingRawData(), nullptr);

    builder.setCoordinates(QStringLiteral("2d_carthesian"), QPointF(0, 0), QPointF(1, 1));
    // With a model but no open frame, the agent is dropped, and so are the emotion and goal that
    // follow it.
    builder.beginAgent(QStringLiteral("before any frame"), QString());
    builder.addEmotion(QStringLiteral("happy"), 0.5);
    builder.addGoal(QStringLiteral("g"));
    builder.beginFrame(0);
    // The frame is open now, but these details have no agent to belong to. They must not be saved
    // up for the one that begins next.
    builder.addEmotion(QStringLiteral("before any agent"), 0.5);
    builder.addBelief(QStringLiteral("b"));
    builder.beginAgent(QStringLiteral("first"), QString());
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());

    QVERIFY(model);
    // The size 4 was set before the model existed and is lost; 10 is what the new model starts
    // with.
    QCOMPARE(model->getAgentEllipseSize(), 10.0);
    QCOMPARE(model->getFrames().size(), 1);
    const Agent *agent = model->getFrames().at(0)->getAgents().at(0);
    QCOMPARE(model->getFrames().at(0)->getAgents().size(), 1);
    QCOMPARE(agent->getId(), QStringLiteral("first"));
    // The dropped agents used up no numbers, so the first one accepted still gets 0.
    QCOMPARE(agent->getNumber(), 0);
    QVERIFY(agent->getEmotions().isEmpty());
    QVERIFY(agent->getBeliefs().isEmpty());
}

void TestMappingDataBuilder::destroyedBeforeHandingOver()
{
    // Runs clean under the leak checker: the pending agent, frame and the
    // model that was never handed over go with the builder.
    auto builder = std::make_unique<MappingDataBuilder>();
    area(*builder);
    builder->beginFrame(0);
    builder->beginAgent(QStringLiteral("a"), QString());
    builder->beginFrame(1);
    builder->beginAgent(QStringLiteral("b"), QString());
    builder->addEmotion(QStringLiteral("happy"), 0.5);
    // Deletes the builder while it holds a finished frame, a pending frame and a pending agent.
    builder.reset();

    // A model handed over earlier survives with what was committed.
    builder = std::make_unique<MappingDataBuilder>();
    area(*builder);
    builder->beginFrame(0);
    // From here on the model belongs to the test. Frame 0 has been committed to it, so the builder
    // must neither delete nor change it when it goes.
    std::unique_ptr<MappingRawData> model(builder->getMappingRawData());
    builder->beginFrame(1);
    builder->beginAgent(QStringLiteral("a"), QString());
    builder.reset();
    // Frame 1 was still pending when the builder was destroyed, so it went with the builder and
    // never reached the model.
    QCOMPARE(model->getFrames().size(), 1);
}

void TestMappingDataBuilder::modelOutlivesTheBuilder()
{
    auto builder = std::make_unique<MappingDataBuilder>();
    area(*builder);
    builder->beginFrame(0);
    builder->beginAgent(QStringLiteral("a"), QStringLiteral("1 2"));
    // A QPointer turns null when its object is deleted, so it can show whether the builder took
    // the model along.
    const QPointer<MappingRawData> model = builder->getMappingRawData();
    builder.reset();
    QVERIFY(!model.isNull());
    QCOMPARE(model->getFrames().at(0)->getAgents().at(0)->getPosition(), QPointF(1, 2));
    // The QPointer does not own the model, so the test has to delete it itself.
    delete model.data();
}

void TestMappingDataBuilder::manyTextsKeepTheirAgents()
{
    // Thousands of different texts, each handed over in a buffer of its own
    // and again later in another: every agent keeps its own, whichever
    // texts the builder met before and wherever their buffers lie.
    constexpr int count = 3000;
    // The remainders differ so that the texts repeat at different distances. Agent 1234, for
    // example, has the id agent234, the emotion34, goal 234 and the beliefs 534 and 535. Each call
    // builds a new string.
    const auto goal = [](int i) { return QStringLiteral("goal %1").arg(i % 1000); };
    const auto belief = [](int i) { return QStringLiteral("belief %1").arg(i % 700); };
    const auto emotion = [](int i) { return QStringLiteral("emotion%1").arg(i % 300); };
    MappingDataBuilder builder;
    area(builder);
    builder.beginFrame(0);
    for (int i = 0; i < count; ++i) {
        builder.beginAgent(QStringLiteral("agent%1").arg(i % 500), QStringLiteral("1 2"));
        builder.addEmotion(emotion(i), 0.5);
        builder.addGoal(goal(i));
        builder.addBelief(belief(i));
        // The neighbouring belief is another agent's first one, so the same text also turns up in
        // a different place in the list.
        builder.addBelief(belief(i + 1));
    }
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
    const QList<Agent *> &agents = model->getFrames().at(0)->getAgents();
    // All agents are in one frame and each of the 500 ids comes six times; repeated ids still give
    // separate agents.
    QCOMPARE(agents.size(), count);
    for (int i = 0; i < count; ++i) {
        const Agent *agent = agents.at(i);
        // The ids first appear in the order 0 to 499, so the number equals the remainder.
        QCOMPARE(agent->getNumber(), i % 500);
        QCOMPARE(agent->getId(), QStringLiteral("agent%1").arg(i % 500));
        QCOMPARE(agent->getEmotions().at(0)->getName(), emotion(i));
        QCOMPARE(agent->getGoals(), QStringList{goal(i)});
        QCOMPARE(agent->getBeliefs(), (QStringList{belief(i), belief(i + 1)}));
    }
}

void TestMappingDataBuilder::textsAreKeptOncePerModel()
{
    // Every text comes in a buffer of its own, as from a reader that does not
    // share them: the model still keeps each once.
    MappingDataBuilder builder;
    area(builder);
    // fromLatin1 allocates a new buffer on every call, so equal texts can share memory only if the
    // model arranges it.
    const auto fresh = [](const char *text) { return QString::fromLatin1(text); };
    for (int f = 0; f < 3; ++f) {
        builder.beginFrame(f);
        for (const char *id : {"a", "b"}) {
            builder.beginAgent(fresh(id), fresh("1 2"));
            builder.addEmotion(fresh("fear"), 0.25);
            builder.addEmotion(fresh("hope"), 0.5);
        }
    }
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
    const Agent *first = model->getFrames().at(0)->getAgents().at(0);
    QCOMPARE(first->getEmotions().at(0)->getName(), QStringLiteral("fear"));
    QCOMPARE(first->getEmotions().at(1)->getName(), QStringLiteral("hope"));
    for (const Frame *frame : model->getFrames()) {
        for (const Agent *agent : frame->getAgents()) {
            for (int e = 0; e < 2; ++e) {
                // The emotion refers to a name kept by the model instead of holding a copy.
                QVERIFY(!agent->getEmotions().at(e)->ownsName());
                // Compares addresses, not texts: both emotions must refer to the very same string
                // object.
                QCOMPARE(&agent->getEmotions().at(e)->getName(),
                         &first->getEmotions().at(e)->getName());
            }
            // In frame 0 the agents a and b stand in the order of their numbers, 0 and 1, so the
            // number also serves as an index.
            const Agent *sameId = model->getFrames().at(0)->getAgents().at(agent->getNumber());
            QCOMPARE(agent->getId(), sameId->getId());
            // Equal data pointers prove that the ids share one buffer; the comparison before it
            // would also pass for separate copies.
            QCOMPARE(agent->getId().constData(), sameId->getId().constData());
        }
    }
    // Two ids and two names are all it holds.
    QCOMPARE(model->getSharedTexts().textCount(), qsizetype(4));
}

void TestMappingDataBuilder::listsAreSharedUntilTheyChange()
{
    // Goals of agent a frame by frame, and of agent b beside it.
    const QList<QStringList> goalsOfA{{"eat"}, {"eat"}, {"sleep"}, {"eat"}, {}, {"eat"}};
    MappingDataBuilder builder;
    area(builder);
    for (int f = 0; f < goalsOfA.size(); ++f) {
        builder.beginFrame(f);
        builder.beginAgent(QStringLiteral("a"), QString());
        // Building each goal from its characters copies them, so sharing found later cannot come
        // from the strings in the table.
        for (const QString &goal : goalsOfA.at(f))
            builder.addGoal(QString(goal.constData(), goal.size()));
        builder.beginAgent(QStringLiteral("b"), QString());
        builder.addGoal(QStringLiteral("eat"));
        // Agent b has a belief in the odd frames only, so its lists switch back and forth while
        // its goal stays the same.
        if (f % 2)
            builder.addBelief(QStringLiteral("food is near"));
    }
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
    const QList<Frame *> &frames = model->getFrames();
    // Gives the address of the lists an agent uses, so the comparisons below test identity, while
    // the loop tests the contents.
    const auto lists = [&frames](int frame, int agent) {
        return frames.at(frame)->getAgents().at(agent)->getLists();
    };
    for (int f = 0; f < goalsOfA.size(); ++f) {
        const Agent *a = frames.at(f)->getAgents().at(0);
        QCOMPARE(a->getGoals(), goalsOfA.at(f));
        QVERIFY(a->getBeliefs().isEmpty());
        const Agent *b = frames.at(f)->getAgents().at(1);
        QCOMPARE(b->getGoals(), QStringList{QStringLiteral("eat")});
        QCOMPARE(b->getBeliefs().size(), f % 2);
    }
    // Unchanged: the same lists; changed: new ones; changed back, or equal
    // to another agent's: those kept before.
    QCOMPARE(lists(1, 0), lists(0, 0));
    QVERIFY(lists(2, 0) != lists(1, 0));
    QCOMPARE(lists(3, 0), lists(0, 0));
    // An agent with neither goals nor beliefs has no lists object at all, so code that uses
    // getLists must expect a null pointer.
    QCOMPARE(lists(4, 0), nullptr);
    QCOMPARE(lists(5, 0), lists(0, 0));
    QCOMPARE(lists(0, 1), lists(0, 0));
    // The goals are equal and only the belief differs, yet the object is another one: goals and
    // beliefs are kept together as one unit.
    QVERIFY(lists(1, 1) != lists(0, 1));
    QCOMPARE(lists(3, 1), lists(1, 1));
    // The three are eat alone, sleep alone, and eat with the belief. The agent without goals adds
    // none.
    QCOMPARE(model->getSharedTexts().listCount(), qsizetype(3));
}

void TestMappingDataBuilder::pendingAgentFollowsAReplacedModel()
{
    // A model handed over, then replaced while an agent is read: the agent's
    // texts are kept again in the new model, so they outlive the old one.
    MappingDataBuilder builder;
    area(builder);
    builder.beginFrame(0);
    builder.beginAgent(QStringLiteral("a"), QString());
    builder.addEmotion(QStringLiteral("fear"), 0.5);
    // Unlike getMappingRawData, releaseModel leaves the pending agent in the builder, so the
    // emotion added below still reaches it.
    std::unique_ptr<MappingRawData> old(builder.releaseModel());
    // A second setCoordinates starts a new model, and the pending frame and agent will go into
    // that one.
    builder.setCoordinates(QStringLiteral("2d_carthesian"), QPointF(0, 0), QPointF(10, 10));
    builder.addEmotion(QStringLiteral("hope"), 0.75);
    // Ends the agent and its frame, which moves both into the new model.
    builder.endFrame();
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
    // The old model is deleted before the texts are read, so an id or a name still kept there
    // would now be a dangling reference.
    old.reset();
    const Agent *agent = model->getFrames().at(0)->getAgents().at(0);
    QCOMPARE(agent->getId(), QStringLiteral("a"));
    // This name was added while the old model was in place, so it is the one that had to be
    // carried over; hope was added under the new model.
    QCOMPARE(agent->getEmotions().at(0)->getName(), QStringLiteral("fear"));
    QCOMPARE(agent->getEmotions().at(1)->getName(), QStringLiteral("hope"));
}

ORVELLE_TEST_CLASS(TestMappingDataBuilder)

#include "test_mappingdatabuilder.moc"
