/*
 * Checks the recorded model from its frames down to single emotion names, and the storage behind
 * them. The model owns its frames, frames own their agents, and agents own the emotions added to
 * them; model and frame each carry a cursor that becomes null past the end. Agents are made either
 * with new or by Agent::create() in a ModelArena, where ids, lists and some names are borrowed
 * from SharedTexts that must outlive them. Palette and aggregates are derived from the frames and
 * follow when frames are added.
 */
#include "agent.h"
#include "emotion.h"
#include "emotionpalette.h"
#include "frame.h"
#include "frameaggregates.h"
#include "mappingrawdata.h"
#include "modelarena.h"
#include "sharedtexts.h"

#include <QSet>
#include <QTest>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <memory>

namespace {

// Frames lie half a second apart from time 0 and hold no agents. The model owns them; a count of 0
// gives an empty model.
std::unique_ptr<MappingRawData> modelWithFrames(int count)
{
    auto model = std::make_unique<MappingRawData>(QPointF(0, 0), QPointF(100, 100));
    for (int i = 0; i < count; ++i)
        model->addFrame(new Frame(i * 0.5));
    return model;
}

// Looks up the current frame's pointer in the frame list, so the result means something only while
// the cursor stands on a frame. Tests of a cursor past the end compare getCurrentFrame() with null
// instead.
int indexOfCurrentFrame(const MappingRawData &model)
{
    return model.getFrames().indexOf(model.getCurrentFrame());
}

} // namespace

class TestModel : public QObject
{
    Q_OBJECT

private slots:
    void freshModel();
    void defaultColours_data();
    void defaultColours();
    void setEmotionColor_data();
    void setEmotionColor();
    void unknownEmotionsTellApart_data();
    void unknownEmotionsTellApart();
    void coloursGoInOrderOfFirstAppearance();
    void paletteFollowsTheFrames();
    void dominantEmotion_data();
    void dominantEmotion();
    void aggregatesCountEachFrame();
    void agentKeepsWhatItIsGiven();
    void nextFrameStopsAfterTheLastFrame();
    void seekFrame_data();
    void seekFrame();
    void cursorsAreNullOutsideTheirRange();
    void agentCursor();
    void ownersDestroyWhatTheyOwn();
    void arenaPlacesApartAndAligned_data();
    void arenaPlacesApartAndAligned();
    void arenaTrimLeavesTheHeapAlone();
    void placedAgentHoldsWhatItIsGiven();
    void placedAndHeapAgentsShareAFrame();
    void emotionOwnsANameMadeForIt();
    void addedEmotionsKeepTheirOrder();
    void keptTextsStayInPlace();
};

void TestModel::freshModel()
{
    // The first corner has the larger y, 2 against 1. Both must come back as given, neither sorted
    // nor swapped.
    const MappingRawData model(QPointF(-5, 2), QPointF(10, 1));
    QVERIFY(model.getFrames().isEmpty());
    QCOMPARE(model.getLowerLeft(), QPointF(-5, 2));
    QCOMPARE(model.getUpperRight(), QPointF(10, 1));
    QCOMPARE(model.getBackgroundImage(), QString(""));
    // Comparing strings treats null and empty as equal, so the line above cannot tell them apart.
    QVERIFY(!model.getBackgroundImage().isNull());
    QCOMPARE(model.getAgentEllipseSize(), 10.0);
    QCOMPARE(model.getEmotionColors().size(), 7);
}

void TestModel::defaultColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("happy") << "happy" << QColor(255, 0, 0);
    QTest::newRow("unhappy") << "unhappy" << QColor(0, 0, 255);
    QTest::newRow("fear") << "fear" << QColor(122, 27, 224);
    QTest::newRow("hope") << "hope" << QColor(0, 255, 0);
    QTest::newRow("surprise") << "surprise" << QColor(255, 255, 0);
    QTest::newRow("disappointed") << "disappointed" << QColor(0, 255, 255);
    QTest::newRow("relieved") << "relieved" << QColor(255, 0, 255);
}

void TestModel::defaultColours()
{
    QFETCH(QString, name);
    QFETCH(QColor, colour);
    const MappingRawData model(QPointF(0, 0), QPointF(1, 1));
    const auto colours = model.getEmotionColors();
    // value() gives an invalid colour for a missing name, so presence is checked first for a
    // clearer failure.
    QVERIFY(colours.contains(name));
    QCOMPARE(colours.value(name), colour);
    QCOMPARE(colours.value(name).alpha(), 255);
}

void TestModel::setEmotionColor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    // The sizes start from the seven default names: replacing one keeps 7, while a new name makes
    // 8. Names are compared with case, so "Fear" is an entry beside "fear".
    QTest::newRow("replaces a default") << "fear" << 7;
    QTest::newRow("adds a new name") << "curious" << 8;
    QTest::newRow("names differ by case") << "Fear" << 8;
}

void TestModel::setEmotionColor()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    MappingRawData model(QPointF(0, 0), QPointF(1, 1));
    // An alpha other than 255 shows that the transparency is kept along with the colour.
    const QColor colour(1, 2, 3, 40);
    model.setEmotionColor(name, colour);
    const auto colours = model.getEmotionColors();
    QCOMPARE(colours.size(), size);
    QCOMPARE(colours.value(name), colour);
    // Setting another name, above all "Fear", must leave the default of "fear" as it was.
    if (name != QLatin1String("fear"))
        QCOMPARE(colours.value(QStringLiteral("fear")), QColor(122, 27, 224));

    // The table handed out is a copy.
    auto copy = model.getEmotionColors();
    copy.insert(QStringLiteral("other"), Qt::black);
    QCOMPARE(model.getEmotionColors().size(), size);
}

void TestModel::unknownEmotionsTellApart_data()
{
    QTest::addColumn<QStringList>("names");
    // Least difference between any two colours of the recording (0: only
    // that they all differ).
    QTest::addColumn<double>("apart");

    // Read from a fresh model, so the rows below follow the default table when it changes.
    const QStringList defaults =
        MappingRawData(QPointF(0, 0), QPointF(1, 1)).getEmotionColors().keys();
    auto numbered = [](int count) {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QStringLiteral("emotion%1").arg(i);
        return names;
    };
    QTest::newRow("anger and joy") << QStringList{"anger", "joy"} << 100.0;
    // The two unknown names stand before and after the defaults. Their colours must now keep clear
    // of seven fixed ones as well, so the demanded distance is 25 instead of 100.
    QTest::newRow("anger and joy beside the defaults")
        << QStringList{"anger"} + defaults + QStringList{"joy"} << 25.0;
    QTest::newRow("40 names") << numbered(40) << 12.0;
    QTest::newRow("40 names beside the defaults") << defaults + numbered(40) << 12.0;
    QTest::newRow("500 names") << numbered(500) << 0.0;
}

void TestModel::unknownEmotionsTellApart()
{
    QFETCH(QStringList, names);
    QFETCH(double, apart);
    const MappingRawData model(QPointF(0, 0), QPointF(1, 1));
    // Built straight from a table and a list of names, so no frames are needed. The order of the
    // names matters, since colours are given out along it.
    const EmotionPalette palette(model.getEmotionColors(), names);
    QCOMPARE(palette.names(), names);

    const QColor noEmotion(89, 89, 89);
    QSet<QRgb> distinct;
    for (int i = 0; i < names.size(); ++i) {
        const QColor color = palette.color(names[i]);
        QVERIFY2(color.isValid(), qPrintable(names[i]));
        // rgb() leaves out the transparency, so two colours that differ only in alpha would count
        // as one here.
        distinct.insert(color.rgb());
        // Grey is for agents without emotion, black for unknown names.
        QVERIFY2(EmotionPalette::difference(color, noEmotion) > 20, qPrintable(color.name()));
        QVERIFY2(EmotionPalette::difference(color, Qt::black) > 20, qPrintable(color.name()));
        // A name with a valid colour in the table must get exactly that colour. Names not in the
        // table give an invalid colour here and skip the comparison.
        const QColor table = model.getEmotionColors().value(names[i]);
        if (table.isValid())
            QCOMPARE(color, table);
        // Starting at i + 1 looks at each pair once: 780 pairs for 40 names. With apart at 0 the
        // loop is skipped, which spares 124750 pairs for 500 names.
        for (int j = i + 1; apart > 0 && j < names.size(); ++j) {
            const double difference = EmotionPalette::difference(color, palette.color(names[j]));
            QVERIFY2(difference >= apart, qPrintable(QStringLiteral("%1 %2 and %3 %4: %5")
                                                         .arg(names[i], color.name(), names[j],
                                                              palette.color(names[j]).name())
                                                         .arg(difference)));
        }
    }
    // A set drops duplicates, so equal sizes mean that no two names share a colour.
    QCOMPARE(distinct.size(), names.size());
    // The same names give the same colours every time.
    const EmotionPalette again(model.getEmotionColors(), names);
    for (const QString &name : names)
        QCOMPARE(again.color(name), palette.color(name));
}

void TestModel::coloursGoInOrderOfFirstAppearance()
{
    // One name has a colour of its own and one has an entry without a valid colour. Anger and joy
    // are missing from the table.
    const QHash<QString, QColor> table{{QStringLiteral("calm"), QColor(1, 2, 3)},
                                       {QStringLiteral("odd"), QColor()}};
    // Calm stands between the others but uses up no generated colour: anger gets the first and joy
    // the second. In the swapped list the two trade colours, so the place among the uncoloured
    // names decides and not the name itself.
    const EmotionPalette first(table, {"anger", "calm", "joy", "odd"});
    const EmotionPalette swapped(table, {"joy", "calm", "anger", "odd"});
    QCOMPARE(first.color("calm"), QColor(1, 2, 3));
    QCOMPARE(swapped.color("joy"), first.color("anger"));
    QCOMPARE(swapped.color("anger"), first.color("joy"));
    // An invalid table colour counts as none.
    QVERIFY(first.color("odd").isValid());
    QVERIFY(first.color("odd") != first.color("anger"));
    // A name the palette was not built with has no colour, and none is made up on request.
    QVERIFY(!first.color("fear").isValid());
}

void TestModel::paletteFollowsTheFrames()
{
    MappingRawData model(QPointF(0, 0), QPointF(1, 1));
    // Makes a frame with one agent holding the emotions in the given order. That order is what the
    // palette's list of names is checked against.
    auto frameWith = [](double time, const QStringList &emotions) {
        auto *frame = new Frame(time);
        auto *agent = new Agent(0, QPointF(), QStringLiteral("a"));
        for (const QString &name : emotions)
            agent->addEmotion(new Emotion(name, 0.5));
        frame->addAgent(agent);
        return frame;
    };
    model.addFrame(frameWith(0, {"joy", "happy"}));
    model.addFrame(frameWith(1, {"anger", "joy"}));
    // The first frame brings joy and happy. The second adds only anger, as joy is already known
    // and keeps its place.
    QCOMPARE(model.getEmotionPalette().names(), (QStringList{"joy", "happy", "anger"}));
    QCOMPARE(model.getEmotionPalette().color("happy"), QColor(255, 0, 0));
    // Kept as a copy, so it still holds joy's generated colour after the table has given joy
    // another one.
    const QColor joy = model.getEmotionPalette().color("joy");

    model.addFrame(frameWith(2, {"calm"}));
    // The palette was already read once, so this shows that a later frame extends it and leaves
    // the earlier names in place.
    QCOMPARE(model.getEmotionPalette().names(), (QStringList{"joy", "happy", "anger", "calm"}));
    model.setEmotionColor(QStringLiteral("joy"), QColor(4, 5, 6));
    QCOMPARE(model.getEmotionPalette().color("joy"), QColor(4, 5, 6));
    // Joy no longer needs a generated colour, yet calm must not end up with the one joy had
    // before.
    QVERIFY(model.getEmotionPalette().color("calm") != joy);
}

void TestModel::dominantEmotion_data()
{
    QTest::addColumn<QList<double>>("intensities");
    QTest::addColumn<int>("dominant");
    QTest::newRow("tie goes to the earlier") << QList<double>{0.3, 0.7, 0.7} << 1;
    QTest::newRow("highest last") << QList<double>{0.2, 0.5, 0.9} << 2;
    QTest::newRow("highest first") << QList<double>{0.9, 0.5, 0.2} << 0;
    // An intensity of zero still counts as an emotion, so the result is not null.
    QTest::newRow("single zero") << QList<double>{0.0} << 0;
    QTest::newRow("all equal") << QList<double>{0.4, 0.4, 0.4} << 0;
    // Intensities are compared as they are. If 1.5 were cut to 1.0 it would tie with the first
    // entry, and index 0 would win.
    QTest::newRow("out of range kept") << QList<double>{1.0, 1.5, -2.0} << 1;
    // -0.1 is the highest here. A search that started from zero would find nothing.
    QTest::newRow("all negative") << QList<double>{-0.5, -0.1} << 1;
    QTest::newRow("none") << QList<double>{} << -1;
}

void TestModel::dominantEmotion()
{
    QFETCH(QList<double>, intensities);
    QFETCH(int, dominant);
    Agent agent(0, QPointF(), QStringLiteral("a"));
    for (double intensity : intensities)
        agent.addEmotion(new Emotion(QStringLiteral("e"), intensity));
    // The emotions all have the same name, so the pointers are compared to tell which one was
    // chosen.
    const Emotion *expected = dominant < 0 ? nullptr : agent.getEmotions().at(dominant);
    QCOMPARE(agent.getDominantEmotion(), expected);
}

void TestModel::aggregatesCountEachFrame()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MappingRawData model(QPointF(0, 0), QPointF(1, 1));
    // Names made anew for every entry, so no two share their text's buffer,
    // as in a model not built by the loader.
    auto agentWith = [](const QList<QPair<const char *, double>> &emotions) {
        auto *agent = new Agent(0, QPointF(), QStringLiteral("a"));
        for (const auto &[name, intensity] : emotions)
            agent->addEmotion(new Emotion(QString::fromLatin1(name), intensity));
        return agent;
    };
    auto *first = new Frame(0);
    first->addAgent(agentWith({{"fear", 0.5}, {"hope", 0.7}}));
    // Not a number first stays the strongest, as the map has it.
    first->addAgent(agentWith({{"hope", nan}, {"fear", 0.9}}));
    // This agent counts among the four of the frame and is the one without emotion.
    first->addAgent(agentWith({}));
    first->addAgent(agentWith({{"calm", 0.25}, {"fear", 0.25}}));
    model.addFrame(first);
    model.addFrame(new Frame(1));
    auto *third = new Frame(2);
    third->addAgent(agentWith({{"fear", nan}}));
    model.addFrame(third);

    // Frame 0 traced: the strongest are hope (0.7 over 0.5), hope (its NaN came first), none, and
    // calm (a tie with fear, but earlier). That gives fear 0, hope 2 and calm 1. Fear has three
    // holders with a mean of 1.65 / 3 = 0.55. Hope has two holders but a count of 1, since NaN is
    // left out of count and mean, which stays 0.7.
    const FrameAggregates &sums = model.getAggregates();
    QCOMPARE(sums.emotions(), (QStringList{"fear", "hope", "calm"}));
    QCOMPARE(sums.frameCount(), qsizetype(3));
    // Per frame: agents, without emotion; per emotion: strongest, holders,
    // count, mean.
    const QList<QList<double>> expected{
        {4, 1, 0, 3, 3, (0.5 + 0.9 + 0.25) / 3, 2, 2, 1, 0.7, 1, 1, 1, 0.25},
        {0, 0, 0, 0, 0, nan, 0, 0, 0, nan, 0, 0, 0, nan},
        {1, 0, 1, 1, 0, nan, 0, 0, 0, nan, 0, 0, 0, nan}};
    // A row starts with two figures for the frame, followed by four for each emotion. Emotion e
    // starts at 2 + 4 * e, so hope, with index 1, fills columns 6 to 9.
    for (qsizetype f = 0; f < expected.size(); ++f) {
        const QList<double> &row = expected.at(f);
        QCOMPARE(sums.agents(f), int(row.at(0)));
        QCOMPARE(sums.withoutEmotion(f), int(row.at(1)));
        for (qsizetype e = 0; e < 3; ++e) {
            QCOMPARE(sums.strongest(f, e), int(row.at(2 + 4 * e)));
            QCOMPARE(sums.holders(f, e), int(row.at(3 + 4 * e)));
            QCOMPARE(sums.count(f, e), int(row.at(4 + 4 * e)));
            // With nothing to average the mean is NaN, as for fear in frame 2, where the only
            // value is NaN. QCOMPARE takes two NaN as equal.
            QCOMPARE(sums.mean(f, e), row.at(5 + 4 * e));
        }
        // The strongest counts are the map's own strongest emotions.
        QList<int> strongest(3, 0);
        // Counts again by asking the agents themselves, so the aggregates and getDominantEmotion()
        // cannot drift apart on ties or NaN. Agents without emotions give null and are passed
        // over.
        for (const Agent *agent : model.getFrames().at(f)->getAgents()) {
            if (const Emotion *emotion = agent->getDominantEmotion())
                ++strongest[sums.emotions().indexOf(emotion->getName())];
        }
        for (qsizetype e = 0; e < 3; ++e)
            QCOMPARE(sums.strongest(f, e), strongest.at(e));
    }

    // New frames are counted too.
    auto *fourth = new Frame(3);
    fourth->addAgent(agentWith({{"joy", 1}}));
    model.addFrame(fourth);
    // The aggregates are asked for anew after the frame was added. Joy goes behind the three known
    // names, so its index is 3 and the earlier indexes still hold.
    QCOMPARE(model.getAggregates().frameCount(), qsizetype(4));
    QCOMPARE(model.getAggregates().emotions().last(), QStringLiteral("joy"));
    QCOMPARE(model.getAggregates().strongest(3, 3), 1);
}

void TestModel::agentKeepsWhatItIsGiven()
{
    // The id is text apart from the number: "07" keeps its leading zero and has nothing to do with
    // the 4.
    Agent agent(4, QPointF(1.5, -2), QStringLiteral("07"));
    // An intensity above 1 is kept and not cut down.
    agent.addEmotion(new Emotion(QStringLiteral("happy"), 1.5));
    agent.addEmotion(new Emotion(QStringLiteral("fear"), 0.25));
    // Goals and beliefs given as pointers are taken over by the agent, which frees them.
    agent.addGoal(new QString(QStringLiteral("find food")));
    // An empty goal still takes an entry, so the list has two and later goals would not move up.
    agent.addGoal(new QString());
    agent.addBelief(new QString(QStringLiteral("food is near the lake")));

    QCOMPARE(agent.getNumber(), 4);
    QCOMPARE(agent.getPosition(), QPointF(1.5, -2));
    QCOMPARE(agent.getId(), QStringLiteral("07"));
    QCOMPARE(agent.getEmotions().size(), 2);
    QCOMPARE(agent.getEmotions().at(0)->getName(), QStringLiteral("happy"));
    QCOMPARE(agent.getEmotions().at(0)->getIntensity(), 1.5);
    QCOMPARE(agent.getEmotions().at(1)->getName(), QStringLiteral("fear"));
    QCOMPARE(agent.getGoals(), (QStringList{QStringLiteral("find food"), QString()}));
    QCOMPARE(agent.getBeliefs(), QStringList{QStringLiteral("food is near the lake")});
}

void TestModel::nextFrameStopsAfterTheLastFrame()
{
    auto model = modelWithFrames(3);
    // The first frame is current without any call to resetFrameCursor().
    QCOMPARE(indexOfCurrentFrame(*model), 0);
    QVERIFY(model->nextFrame());
    QCOMPARE(indexOfCurrentFrame(*model), 1);
    QVERIFY(model->nextFrame());
    QCOMPARE(indexOfCurrentFrame(*model), 2);
    // The step that fails still moves the cursor off the last frame, which is why the current
    // frame is null afterwards. Calling again changes nothing until the cursor is reset.
    QVERIFY(!model->nextFrame());
    QCOMPARE(model->getCurrentFrame(), nullptr);
    QVERIFY(!model->nextFrame());
    model->resetFrameCursor();
    QCOMPARE(indexOfCurrentFrame(*model), 0);

    // With one frame the very first step already leaves the range.
    auto single = modelWithFrames(1);
    QVERIFY(!single->nextFrame());
}

// The fraction runs from the first to the last frame and the position is rounded down. With ten
// frames 0.5 gives 0.5 * 9 = 4.5, so index 4, and 0.95 gives 8.55, so index 8. Fractions outside 0
// to 1 go to the nearer end, and NaN goes to the first frame.
void TestModel::seekFrame_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("index");
    QTest::newRow("start") << 10 << 0.0 << 0;
    QTest::newRow("half truncates") << 10 << 0.5 << 4;
    QTest::newRow("0.95 truncates") << 10 << 0.95 << 8;
    QTest::newRow("end") << 10 << 1.0 << 9;
    QTest::newRow("one frame, middle") << 1 << 0.7 << 0;
    QTest::newRow("one frame, end") << 1 << 1.0 << 0;
    QTest::newRow("below range") << 10 << -0.5 << 0;
    QTest::newRow("above range") << 10 << 1.5 << 9;
    QTest::newRow("not a number") << 10 << nan << 0;
    QTest::newRow("plus infinity") << 10 << infinity << 9;
    QTest::newRow("minus infinity") << 10 << -infinity << 0;
}

void TestModel::seekFrame()
{
    QFETCH(int, frames);
    QFETCH(double, fraction);
    QFETCH(int, index);
    auto model = modelWithFrames(frames);
    // Moves the cursor away from the first frame, so the rows expecting index 0 show a real jump.
    // With a single frame this steps past the end, and seekFrame() has to bring the cursor back.
    model->nextFrame();
    model->seekFrame(fraction);
    QCOMPARE(indexOfCurrentFrame(*model), index);
}

void TestModel::cursorsAreNullOutsideTheirRange()
{
    auto empty = modelWithFrames(0);
    QCOMPARE(empty->getCurrentFrame(), nullptr);
    QCOMPARE(empty->getLastFrame(), nullptr);
    QVERIFY(!empty->nextFrame());
    // There is no frame to go to, so the call must leave the current frame null and touch no
    // entry.
    empty->seekFrame(0.5);
    QCOMPARE(empty->getCurrentFrame(), nullptr);

    auto model = modelWithFrames(4);
    QCOMPARE(model->getLastFrame(), model->getFrames().last());
    // Runs the cursor past the last frame; the steps themselves are all that is needed.
    while (model->nextFrame()) {
    }
    QCOMPARE(model->getCurrentFrame(), nullptr);
    // getLastFrame() goes by the list and not by the cursor, so it still answers when the current
    // frame is null.
    QCOMPARE(model->getLastFrame(), model->getFrames().at(3));
}

void TestModel::agentCursor()
{
    Frame frame(2.5);
    QCOMPARE(frame.getTime(), 2.5);
    // A frame without agents has no current agent, and trying to step on does not change that.
    QCOMPARE(frame.getCurrentAgent(), nullptr);
    QVERIFY(!frame.nextAgent());
    QCOMPARE(frame.getCurrentAgent(), nullptr);

    auto *first = new Agent(0, QPointF(), QStringLiteral("a"));
    auto *second = new Agent(1, QPointF(), QStringLiteral("b"));
    frame.addAgent(first);
    frame.addAgent(second);
    // nextAgent() was already called while the frame was empty, so the cursor is put back before
    // the first agent is expected.
    frame.resetAgentCursor();
    QCOMPARE(frame.getCurrentAgent(), first);
    QVERIFY(frame.nextAgent());
    QCOMPARE(frame.getCurrentAgent(), second);
    QVERIFY(!frame.nextAgent());
    QCOMPARE(frame.getCurrentAgent(), nullptr);
    QVERIFY(!frame.nextAgent());
    frame.resetAgentCursor();
    QCOMPARE(frame.getCurrentAgent(), first);
}

// Compares the bytes in use on the C library's heap before a model is built and after it is gone.
void TestModel::ownersDestroyWhatTheyOwn()
{
    // Frames, agents, emotions and texts go back to the heap with the model.
    // (Under a sanitizer the heap figures stay 0; its leak check covers it.)
    const size_t before = mallinfo2().uordblks;
    {
        // The inner block ends the model's life before the heap is read again. Nothing is deleted
        // by hand, so each piece has to be freed by its owner.
        auto model = modelWithFrames(2);
        auto *agent = new Agent(0, QPointF(), QStringLiteral("a"));
        agent->addEmotion(new Emotion(QStringLiteral("happy"), 0.5));
        agent->addGoal(new QString(QStringLiteral("find food")));
        agent->addBelief(new QString(QStringLiteral("food is near")));
        model->getFrames().at(1)->addAgent(agent);
    }
    // The figures must be exactly equal, as even one small text left behind would raise the
    // second.
    QCOMPARE(mallinfo2().uordblks, before);
}

void TestModel::arenaPlacesApartAndAligned_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("alignment");
    QTest::newRow("agent-sized") << QList<int>(5000, 128) << 8;
    QTest::newRow("odd sizes") << QList<int>{1, 3, 7, 33, 5, 1000, 2} << 8;
    // Small sizes with an alignment of 64 force gaps between the blocks: after 1 byte the next
    // block can start 63 bytes further on at the earliest.
    QTest::newRow("wide alignment") << QList<int>{1, 24, 3, 100} << 64;
    // Larger than a chunk, then small ones again.
    QTest::newRow("larger than a chunk") << QList<int>{16, 3 << 20, 16, 40 << 20, 8} << 16;
}

void TestModel::arenaPlacesApartAndAligned()
{
    QFETCH(QList<int>, sizes);
    QFETCH(int, alignment);
    ModelArena arena;
    QList<unsigned char *> blocks;
    std::size_t total = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        // The arena frees its blocks when it is destroyed at the end of the test, so none is freed
        // here.
        auto *block = static_cast<unsigned char *>(arena.allocate(sizes[i], alignment));
        QCOMPARE(reinterpret_cast<std::uintptr_t>(block) % alignment, std::uintptr_t(0));
        // Fills the block to its last byte with the low byte of its index. Neighbours thus differ,
        // and a block reaching into the next would spoil its pattern.
        std::memset(block, i & 0xff, sizes[i]);
        blocks << block;
        total += sizes[i];
    }
    // Each block still holds its own pattern: no two overlap.
    for (int i = 0; i < sizes.size(); ++i) {
        const unsigned char *block = blocks[i];
        QVERIFY2(
            std::all_of(block, block + sizes[i], [i](unsigned char c) { return c == (i & 0xff); }),
            qPrintable(QString::number(i)));
    }
    // The sum covers the sizes and the gaps for alignment, but no unused rest of a chunk. For the
    // wide row the sizes make 128, so the result must be at least 128 and below 128 + 4 * 64 =
    // 384.
    QVERIFY(arena.bytesUsed() >= total);
    QVERIFY(arena.bytesUsed() < total + std::size_t(sizes.size()) * alignment);
}

void TestModel::arenaTrimLeavesTheHeapAlone()
{
    // Chunks come from the heap between other blocks, as they do once the
    // C library has raised its own mapping threshold.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    // Held by pointer so that the arena can be destroyed in the middle of the test, while the
    // neighbouring blocks are still there.
    auto arena = std::make_unique<ModelArena>();
    auto *placed = static_cast<char *>(arena->allocate(1000, 8));
    std::memset(placed, 'p', 1000);
    // These blocks are taken after the arena has its chunk, so they can lie close behind it.
    // Giving back too much of the chunk would damage them or the heap's own records.
    QList<char *> neighbours;
    for (int i = 0; i < 64; ++i) {
        neighbours << static_cast<char *>(std::malloc(100));
        std::memset(neighbours.last(), 'n', 100);
    }
    // Trimming may give up only what has not been placed yet. The 1000 bytes before it and all
    // neighbours must read as they were written.
    arena->trim();
    QVERIFY(std::all_of(placed, placed + 1000, [](char c) { return c == 'p'; }));
    for (char *block : std::as_const(neighbours))
        QVERIFY(std::all_of(block, block + 100, [](char c) { return c == 'n'; }));
    // Placing more after a trim still works.
    auto *more = static_cast<char *>(arena->allocate(200000, 8));
    // Writes the whole block, so any part that is not backed by memory after the trim would show.
    std::memset(more, 'm', 200000);
    QCOMPARE(more[199999], 'm');
    // The arena goes first and the neighbours are freed after it, so a heap damaged by the trim
    // would come to light in these calls.
    arena.reset();
    for (char *block : std::as_const(neighbours))
        std::free(block);
    // The threshold holds for the whole process, so it is put to 128 KiB for the tests that
    // follow.
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
}

void TestModel::placedAgentHoldsWhatItIsGiven()
{
    // Declared before the agent is made, as the agent's memory comes from it. The id and the lists
    // below are passed by address and have to stay alive as well.
    ModelArena arena;
    const QList<Emotion> emotions{Emotion(QStringLiteral("happy"), 0.2),
                                  Emotion(QStringLiteral("fear"), 0.9),
                                  Emotion(QStringLiteral("hope"), 0.9)};
    const QString id = QStringLiteral("07");
    // The first list holds the goals, the second the beliefs, which are empty here.
    const Agent::Lists lists{{QStringLiteral("find food")}, {}};
    Agent *agent =
        Agent::create(arena, 3, QPointF(1.5, -2), &id, emotions.data(), emotions.size(), &lists);
    QCOMPARE(agent->getNumber(), 3);
    QCOMPARE(agent->getPosition(), QPointF(1.5, -2));
    QCOMPARE(agent->getId(), QStringLiteral("07"));
    QCOMPARE(agent->getEmotions().size(), 3);
    QCOMPARE(agent->getEmotions().at(0)->getName(), QStringLiteral("happy"));
    QCOMPARE(agent->getEmotions().at(2)->getIntensity(), 0.9);
    // Fear and hope tie at 0.9, and the earlier one at index 1 wins, just as for agents made on
    // the heap.
    QCOMPARE(agent->getDominantEmotion(), agent->getEmotions().at(1));
    QCOMPARE(agent->getGoals(), lists.goals);
    // The same address shows that the agent points to the shared lists and has not copied them.
    QCOMPARE(&agent->getGoals(), &lists.goals);
    QVERIFY(agent->getBeliefs().isEmpty());

    // Emotions added later come after the placed ones, which keep their
    // names and intensities; the shared lists stay as they were.
    agent->addEmotion(new Emotion(QStringLiteral("relieved"), 1.0));
    // From here on the agent needs a list of its own, holding the shared goal and the new one.
    // Writing into the shared list would give the goal to every agent that points to it.
    agent->addGoal(QStringLiteral("rest"));
    QCOMPARE(agent->getEmotions().size(), 4);
    // Contents are compared and not addresses, so the placed emotions are free to move when
    // another one is added.
    for (qsizetype i = 0; i < emotions.size(); ++i) {
        QCOMPARE(agent->getEmotions().at(i)->getName(), emotions.at(i).getName());
        QCOMPARE(agent->getEmotions().at(i)->getIntensity(), emotions.at(i).getIntensity());
    }
    QCOMPARE(agent->getDominantEmotion()->getName(), QStringLiteral("relieved"));
    QCOMPARE(agent->getGoals(), (QStringList{QStringLiteral("find food"), QStringLiteral("rest")}));
    QCOMPARE(lists.goals, QStringList{QStringLiteral("find food")});
    // The memory belongs to the arena, so delete would hand the heap a pointer it never gave out.
    // dispose() is the way to end an agent whichever way it was made.
    Agent::dispose(agent);
}

void TestModel::placedAndHeapAgentsShareAFrame()
{
    // Under the sanitizers this shows each kind destroyed the way it was made.
    MappingRawData model(QPointF(0, 0), QPointF(1, 1));
    auto *frame = new Frame(0);
    model.addFrame(frame);
    // These texts and the arena belong to the model, so they last as long as the agents that point
    // into them.
    SharedTexts &texts = model.getSharedTexts();
    // One pair of lists, without goals and with a single belief, is shared by all 3000 placed
    // agents.
    const Agent::Lists *lists = texts.keep({}, {QStringLiteral("b")});
    for (int i = 0; i < 3000; ++i) {
        // One placed emotion owns its name, one shares the model's.
        const Emotion emotions[] = {
            Emotion(QStringLiteral("happy"), 0.5),
            Emotion::withSharedName(texts.keep(QStringLiteral("calm")), 0.25)};
        // The emotions array ends with each pass of the loop, so the agent has to hold emotions of
        // its own. The id, the shared name and the lists stay where the model keeps them.
        frame->addAgent(Agent::create(model.getArena(), i, QPointF(i, i),
                                      texts.keep(QString::number(i)), emotions, 2, lists));
        auto *made = new Agent(i, QPointF(), QStringLiteral("x"));
        made->addEmotion(new Emotion(QStringLiteral("fear"), 0.1));
        frame->addAgent(made);
    }
    // The two kinds alternate: pass i puts the placed agent at 2 * i and the heap agent at 2 * i +
    // 1. Index 4000 is therefore the placed agent 2000, and 5999 is the heap agent of the last
    // pass.
    QCOMPARE(frame->getAgents().size(), 6000);
    QCOMPARE(frame->getAgents().at(4000)->getId(), QStringLiteral("2000"));
    QCOMPARE(frame->getAgents().at(4000)->getEmotions().at(1)->getName(), QStringLiteral("calm"));
    QCOMPARE(frame->getAgents().at(4000)->getBeliefs(), QStringList{QStringLiteral("b")});
    QCOMPARE(frame->getAgents().at(5999)->getEmotions().at(0)->getName(), QStringLiteral("fear"));
}

void TestModel::emotionOwnsANameMadeForIt()
{
    // Under the sanitizers this also shows every owned copy freed once.
    QString text = QStringLiteral("curious");
    Emotion own(text, 0.5);
    // Changing the source text afterwards must not reach the emotion.
    text[0] = QLatin1Char('X');
    QVERIFY(own.ownsName());
    QCOMPARE(own.getName(), QStringLiteral("curious"));

    Emotion copy(own);
    QVERIFY(copy.ownsName());
    // Copying an owning emotion makes a second name object. If both held the same one, it would be
    // freed twice.
    QVERIFY(&copy.getName() != &own.getName());
    QCOMPARE(copy.getName(), QStringLiteral("curious"));
    QCOMPARE(copy.getIntensity(), 0.5);
    // The name passes to the new emotion, and copy is not read again after this.
    Emotion moved(std::move(copy));
    QCOMPARE(moved.getName(), QStringLiteral("curious"));
    QCOMPARE(moved.getIntensity(), 0.5);

    const QString kept = QStringLiteral("calm");
    // The emotion keeps only the address of the text, so kept must outlive it and all its copies.
    Emotion shared = Emotion::withSharedName(&kept, 0.25);
    QVERIFY(!shared.ownsName());
    QCOMPARE(&shared.getName(), &kept);
    const Emotion sharedCopy(shared);
    // A copy of a sharing emotion shares too: it points to the same text and makes none of its
    // own.
    QCOMPARE(&sharedCopy.getName(), &kept);

    // Assigning frees the name held before and takes the other's kind.
    moved = shared;
    QVERIFY(!moved.ownsName());
    QCOMPARE(&moved.getName(), &kept);
    QCOMPARE(moved.getIntensity(), 0.25);
    // The reverse case: the borrowed text is let go without being freed, and the emotion gets its
    // own copy of the other's name.
    shared = own;
    QVERIFY(shared.ownsName());
    QVERIFY(&shared.getName() != &own.getName());
    QCOMPARE(shared.getName(), QStringLiteral("curious"));
    const Emotion &same = shared;
    // Assigning an emotion to itself must not free the name before copying it, or the only copy
    // would be lost.
    shared = same;
    QCOMPARE(shared.getName(), QStringLiteral("curious"));
    moved = std::move(shared);
    QVERIFY(moved.ownsName());
    QCOMPARE(moved.getName(), QStringLiteral("curious"));
    // The borrowed text has survived all the assignments to other emotions that pointed to it.
    QCOMPARE(&sharedCopy.getName(), &kept);

    // Owned names survive the moves of a growing container.
    std::vector<Emotion> many;
    for (int i = 0; i < 100; ++i)
        many.emplace_back(QString::number(i), i);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(many.at(std::size_t(i)).getName(), QString::number(i));
}

void TestModel::addedEmotionsKeepTheirOrder()
{
    Agent agent(0, QPointF(), QStringLiteral("a"));
    QVERIFY(agent.getEmotions().isEmpty());
    // value() answers null outside the range, so it can be asked of an agent without emotions.
    QCOMPARE(agent.getEmotions().value(0), nullptr);
    // Past several doublings of the agent's storage.
    for (int i = 0; i < 9; ++i) {
        // Intensities rise by 0.1 with each step, so the emotion added last is the strongest one
        // every time.
        agent.addEmotion(new Emotion(QString::number(i), i / 10.0));
        // The range is taken again after each addition, when the agent's storage may have grown.
        const EmotionRange range = agent.getEmotions();
        QCOMPARE(range.size(), qsizetype(i + 1));
        int n = 0;
        for (const Emotion *emotion : range) {
            QCOMPARE(emotion->getName(), QString::number(n));
            QCOMPARE(emotion->getIntensity(), n / 10.0);
            ++n;
        }
        // The loop over the range must give as many entries as size() says.
        QCOMPARE(n, i + 1);
        QCOMPARE(range.first()->getName(), QStringLiteral("0"));
        QCOMPARE(range.last()->getName(), QString::number(i));
        QCOMPARE(range[i], range.at(i));
        QCOMPARE(range.value(i), range.at(i));
        // One past the end and one before the start both give null.
        QCOMPARE(range.value(i + 1), nullptr);
        QCOMPARE(range.value(-1), nullptr);
        QCOMPARE(agent.getDominantEmotion(), range.last());
    }
}

void TestModel::keptTextsStayInPlace()
{
    // A reader holds these while the loader keeps thousands more.
    SharedTexts texts;
    // This pointer and the next are taken before the loop and read after it. If the storage moved
    // its entries while growing, they would point to freed memory.
    const QString *first = texts.keep(QStringLiteral("first"));
    const Agent::Lists *lists = texts.keep({QStringLiteral("g")}, {QStringLiteral("b")});
    for (int i = 0; i < 20000; ++i) {
        texts.keep(QString::number(i));
        // This overload keeps a pair of lists, goals first and beliefs second, and counts apart
        // from the single texts.
        texts.keep({QString::number(i)}, {});
    }
    // The 20000 numbers are all different, and with the entry kept before the loop that makes
    // 20001. The texts inside the lists are not counted here.
    QCOMPARE(texts.textCount(), qsizetype(20001));
    QCOMPARE(texts.listCount(), qsizetype(20001));
    QCOMPARE(*first, QStringLiteral("first"));
    QCOMPARE(lists->goals, QStringList{QStringLiteral("g")});
    QCOMPARE(lists->beliefs, QStringList{QStringLiteral("b")});
}

// Colours are plain values and need no window system, so the tests run with a core application
// only.
QTEST_GUILESS_MAIN(TestModel)
#include "test_model.moc"
