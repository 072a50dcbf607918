#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "mappingrawdata.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <malloc.h>
#include <memory>

namespace {

std::unique_ptr<MappingRawData> modelWithFrames(int count)
{
    auto model = std::make_unique<MappingRawData>(QPointF(0, 0), QPointF(100, 100));
    for (int i = 0; i < count; ++i)
        model->addFrame(new Frame(i * 0.5));
    return model;
}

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
    void dominantEmotion_data();
    void dominantEmotion();
    void agentKeepsWhatItIsGiven();
    void nextFrameStopsAfterTheLastFrame();
    void seekFrame_data();
    void seekFrame();
    void cursorsAreNullOutsideTheirRange();
    void agentCursor();
    void ownersDestroyWhatTheyOwn();
};

void TestModel::freshModel()
{
    const MappingRawData model(QPointF(-5, 2), QPointF(10, 1));
    QVERIFY(model.getFrames().isEmpty());
    QCOMPARE(model.getLowerLeft(), QPointF(-5, 2));
    QCOMPARE(model.getUpperRight(), QPointF(10, 1));
    QCOMPARE(model.getBackgroundImage(), QString(""));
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
    QVERIFY(colours.contains(name));
    QCOMPARE(colours.value(name), colour);
    QCOMPARE(colours.value(name).alpha(), 255);
}

void TestModel::setEmotionColor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::newRow("replaces a default") << "fear" << 7;
    QTest::newRow("adds a new name") << "curious" << 8;
    QTest::newRow("names differ by case") << "Fear" << 8;
}

void TestModel::setEmotionColor()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    MappingRawData model(QPointF(0, 0), QPointF(1, 1));
    const QColor colour(1, 2, 3, 40);
    model.setEmotionColor(name, colour);
    const auto colours = model.getEmotionColors();
    QCOMPARE(colours.size(), size);
    QCOMPARE(colours.value(name), colour);
    if (name != QLatin1String("fear"))
        QCOMPARE(colours.value(QStringLiteral("fear")), QColor(122, 27, 224));

    // The table handed out is a copy.
    auto copy = model.getEmotionColors();
    copy.insert(QStringLiteral("other"), Qt::black);
    QCOMPARE(model.getEmotionColors().size(), size);
}

void TestModel::dominantEmotion_data()
{
    QTest::addColumn<QList<double>>("intensities");
    QTest::addColumn<int>("dominant");
    QTest::newRow("tie goes to the earlier") << QList<double>{0.3, 0.7, 0.7} << 1;
    QTest::newRow("highest last") << QList<double>{0.2, 0.5, 0.9} << 2;
    QTest::newRow("highest first") << QList<double>{0.9, 0.5, 0.2} << 0;
    QTest::newRow("single zero") << QList<double>{0.0} << 0;
    QTest::newRow("all equal") << QList<double>{0.4, 0.4, 0.4} << 0;
    QTest::newRow("out of range kept") << QList<double>{1.0, 1.5, -2.0} << 1;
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
    const Emotion *expected = dominant < 0 ? nullptr : agent.getEmotions().at(dominant);
    QCOMPARE(agent.getDominantEmotion(), expected);
}

void TestModel::agentKeepsWhatItIsGiven()
{
    Agent agent(4, QPointF(1.5, -2), QStringLiteral("07"));
    agent.addEmotion(new Emotion(QStringLiteral("happy"), 1.5));
    agent.addEmotion(new Emotion(QStringLiteral("fear"), 0.25));
    agent.addGoal(new QString(QStringLiteral("find food")));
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
    QCOMPARE(indexOfCurrentFrame(*model), 0);
    QVERIFY(model->nextFrame());
    QCOMPARE(indexOfCurrentFrame(*model), 1);
    QVERIFY(model->nextFrame());
    QCOMPARE(indexOfCurrentFrame(*model), 2);
    QVERIFY(!model->nextFrame());
    QCOMPARE(model->getCurrentFrame(), nullptr);
    QVERIFY(!model->nextFrame());
    model->resetFrameCursor();
    QCOMPARE(indexOfCurrentFrame(*model), 0);

    auto single = modelWithFrames(1);
    QVERIFY(!single->nextFrame());
}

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
    empty->seekFrame(0.5);
    QCOMPARE(empty->getCurrentFrame(), nullptr);

    auto model = modelWithFrames(4);
    QCOMPARE(model->getLastFrame(), model->getFrames().last());
    while (model->nextFrame()) {
    }
    QCOMPARE(model->getCurrentFrame(), nullptr);
    QCOMPARE(model->getLastFrame(), model->getFrames().at(3));
}

void TestModel::agentCursor()
{
    Frame frame(2.5);
    QCOMPARE(frame.getTime(), 2.5);
    QCOMPARE(frame.getCurrentAgent(), nullptr);
    QVERIFY(!frame.nextAgent());
    QCOMPARE(frame.getCurrentAgent(), nullptr);

    auto *first = new Agent(0, QPointF(), QStringLiteral("a"));
    auto *second = new Agent(1, QPointF(), QStringLiteral("b"));
    frame.addAgent(first);
    frame.addAgent(second);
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

void TestModel::ownersDestroyWhatTheyOwn()
{
    // Frames, agents, emotions and texts go back to the heap with the model.
    // (Under a sanitizer the heap figures stay 0; its leak check covers it.)
    const size_t before = mallinfo2().uordblks;
    {
        auto model = modelWithFrames(2);
        auto *agent = new Agent(0, QPointF(), QStringLiteral("a"));
        agent->addEmotion(new Emotion(QStringLiteral("happy"), 0.5));
        agent->addGoal(new QString(QStringLiteral("find food")));
        agent->addBelief(new QString(QStringLiteral("food is near")));
        model->getFrames().at(1)->addAgent(agent);
    }
    QCOMPARE(mallinfo2().uordblks, before);
}

QTEST_GUILESS_MAIN(TestModel)
#include "test_model.moc"
