/*
 * Checks how the frames of a model are laid out as columns of numbers, positions, strongest
 * emotions and intensities. The tests build a MappingRawData from heap frames and agents, call
 * getFrameArrays() and compare the rows of a frame picked by index. An emotion is held as an index
 * into emotionNames(), one list for all frames. When a frame changes after it was read,
 * refreshFrameArrays() comes before the next read.
 */
#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "framearrays.h"
#include "mappingrawdata.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

using EmotionList = QList<QPair<QString, double>>;

// Adds the emotions in list order, which decides ties for the strongest one. The frame takes over
// the agent and the agent its emotions, so callers free nothing; the returned pointer is only for
// looking.
Agent *addAgent(Frame *frame, int number, const QPointF &position, const EmotionList &emotions)
{
    auto *agent = new Agent(number, position, QString::number(number));
    for (const auto &emotion : emotions)
        agent->addEmotion(new Emotion(emotion.first, emotion.second));
    frame->addAgent(agent);
    return agent;
}

} // namespace

class TestFrameArrays : public QObject
{
    Q_OBJECT

private slots:
    void rowsOfAnAgent_data()
    {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<EmotionList>("emotions");
        QTest::addColumn<float>("x");
        QTest::addColumn<QString>("emotion");
        QTest::addColumn<float>("intensity");

        // This fits a double but lies far beyond the largest float, about 3.4e38. The x column
        // must hold the nearest finite float instead of infinity.
        const qreal huge = 1e300;
        QTest::newRow("strongest wins")
            << QPointF(1.5, 2) << EmotionList{{"fear", 0.2}, {"joy", 0.9}} << 1.5f << "joy" << 0.9f;
        QTest::newRow("a tie goes to the earliest")
            << QPointF(0, 0) << EmotionList{{"fear", 0.5}, {"joy", 0.5}} << 0.0f << "fear" << 0.5f;
        // The null string tells the test function to expect the NoEmotion mark in place of an
        // index. The intensity is then 0.
        QTest::newRow("no emotions") << QPointF(3, 4) << EmotionList{} << 3.0f << QString() << 0.0f;
        QTest::newRow("too large for a float stays finite")
            << QPointF(huge, 0) << EmotionList{{"joy", 1}} << std::numeric_limits<float>::max()
            << "joy" << 1.0f;
        QTest::newRow("too small for a float stays finite")
            << QPointF(-huge, 0) << EmotionList{{"joy", 1}} << -std::numeric_limits<float>::max()
            << "joy" << 1.0f;
    }

    void rowsOfAnAgent()
    {
        QFETCH(QPointF, position);
        QFETCH(EmotionList, emotions);
        QFETCH(float, x);
        QFETCH(QString, emotion);
        QFETCH(float, intensity);

        MappingRawData data(QPointF(0, 0), QPointF(10, 10));
        auto *frame = new Frame(0);
        addAgent(frame, 7, position, emotions);
        data.addFrame(frame);
        const FrameArrays &arrays = data.getFrameArrays();
        QCOMPARE(arrays.frameCount(), 1);
        // The columns run in parallel: entry i of each column belongs to the same agent.
        const FrameArrays::Rows rows = arrays.frame(0);
        QCOMPARE(rows.count, std::size_t(1));
        QCOMPARE(rows.numbers[0], 7);
        QCOMPARE(rows.x[0], x);
        QCOMPARE(rows.y[0], float(position.y()));
        QCOMPARE(rows.intensity[0], intensity);
        if (emotion.isNull())
            QCOMPARE(rows.emotion[0], FrameArrays::NoEmotion);
        else
            QCOMPARE(arrays.emotionNames().value(rows.emotion[0]), emotion);
    }

    void framesKeepTheirOrderAndNames()
    {
        MappingRawData data(QPointF(0, 0), QPointF(10, 10));
        auto *first = new Frame(0);
        addAgent(first, 0, QPointF(1, 1), {{"joy", 1}});
        addAgent(first, 1, QPointF(2, 2), {{"fear", 1}});
        data.addFrame(first);
        // A frame without agents still takes its place; if it were skipped, the third frame would
        // be found at index 1.
        data.addFrame(new Frame(1));
        auto *third = new Frame(2);
        addAgent(third, 1, QPointF(3, 3), {{"joy", 0.5}});
        data.addFrame(third);

        const FrameArrays &arrays = data.getFrameArrays();
        QCOMPARE(arrays.frameCount(), 3);
        // Names are numbered by first appearance. Frame 0 gives joy 0 and fear 1, and joy in frame
        // 2 gets 0 again rather than a new number.
        QCOMPARE(arrays.emotionNames(), QStringList({"joy", "fear"}));
        QCOMPARE(arrays.frame(0).count, std::size_t(2));
        QCOMPARE(arrays.frame(0).numbers[1], 1);
        QCOMPARE(arrays.frame(0).emotion[1], 1);
        QCOMPARE(arrays.frame(1).count, std::size_t(0));
        QCOMPARE(arrays.frame(2).numbers[0], 1);
        QCOMPARE(arrays.frame(2).x[0], 3.0f);
        QCOMPARE(arrays.frame(2).emotion[0], 0);
        // Indexes past the end or below zero give a set of no rows, so callers need not check the
        // range first.
        QCOMPARE(arrays.frame(3).count, std::size_t(0));
        QCOMPARE(arrays.frame(-1).count, std::size_t(0));
    }

    void framesChangedAfterwardsAreReadAgain()
    {
        MappingRawData data(QPointF(0, 0), QPointF(10, 10));
        auto *frame = new Frame(0);
        data.addFrame(frame);
        // Reading once here matters: the arrays now exist with an empty frame. The agent is then
        // added through the frame and not through the model, so the model is told to read its
        // frames again.
        QCOMPARE(data.getFrameArrays().frame(0).count, std::size_t(0));
        addAgent(frame, 0, QPointF(5, 6), {{"joy", 1}});
        data.refreshFrameArrays();
        QCOMPARE(data.getFrameArrays().frame(0).count, std::size_t(1));
        QCOMPARE(data.getFrameArrays().frame(0).y[0], 6.0f);
    }
};

QTEST_MAIN(TestFrameArrays)
#include "test_framearrays.moc"
