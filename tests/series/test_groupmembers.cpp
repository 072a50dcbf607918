/*
 * Checks which agents an expression picks out in each frame of a small recording, and which
 * emotion names it uses that the recording lacks. Both tests build the same recording with
 * threeFrames() and parse the text of their row. Members are compared as lists of agent numbers,
 * so their order counts as well as their presence.
 */
#include "test_groupmembers.h"

#include "frame.h"
#include "groupexpression.h"
#include "groupmembers.h"
#include "mappingrawdata.h"
#include "seriesmodel.h"
#include "testclasses.h"

#include <QTest>

namespace {

// Agent numbers follow first appearance: a 0, b 1, c 2. The third frame is
// empty and in the second nobody is afraid.
std::unique_ptr<MappingRawData> threeFrames()
{
    return seriesModel({QStringLiteral("0: a@1,1 fear=0.9 | b@2,2 hope=0.5 | c@3,3 fear=0.7"),
                        QStringLiteral("1: c@3,3 fear=0.1 | a@1,1 hope=0.2 | b@2,2 hope=0.9"),
                        QStringLiteral("2:"), QStringLiteral("3: b@2,2 fear=0.6")});
}

} // namespace

void TestGroupMembers::membersPerFrame_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QList<int>>>("members");
    // a (0.9) and c (0.7) pass in frame 0, c's 0.1 fails in frame 1, and b's 0.6 passes in the
    // last frame.
    QTest::newRow("empty in some frames") << "fear > 0.5" << QList<QList<int>>{{0, 2}, {}, {}, {1}};
    // Members follow the order in which the frame lists its agents, not their numbers: the second
    // frame lists c, a, b, hence 2, 0, 1.
    QTest::newRow("in the frame's agent order")
        << "x > 0" << QList<QList<int>>{{0, 1, 2}, {2, 0, 1}, {}, {1}};
    QTest::newRow("invalid matches nobody") << "fear >" << QList<QList<int>>{{}, {}, {}, {}};
}

void TestGroupMembers::membersPerFrame()
{
    QFETCH(QString, text);
    QFETCH(QList<QList<int>>, members);
    const std::unique_ptr<MappingRawData> model = threeFrames();
    const GroupExpression expression = GroupExpression::parse(text);
    // The whole recording at once must agree with each frame taken alone, and the count with the
    // length of the list.
    QCOMPARE(GroupMembers::ofRecording(expression, *model), members);
    for (qsizetype f = 0; f < members.size(); ++f) {
        const Frame &frame = *model->getFrames().at(f);
        QCOMPARE(GroupMembers::ofFrame(expression, frame), members.at(f));
        QCOMPARE(GroupMembers::countInFrame(expression, frame), members.at(f).size());
    }
}

void TestGroupMembers::missingEmotionNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("all known") << "fear > 0 or strongest = hope" << QStringList();
    QTest::newRow("unknown in comparison and strongest")
        << "anger > 0 or fear > 0 or strongest = joy" << QStringList({"anger", "joy"});
    QTest::newRow("names are case sensitive") << "Fear > 0" << QStringList({"Fear"});
    // 'anger' is a text the goal is matched against here, not an emotion, so it is not reported.
    QTest::newRow("no emotion used") << "x > 0 and goal ~ 'anger'" << QStringList();
}

void TestGroupMembers::missingEmotionNames()
{
    QFETCH(QString, text);
    QFETCH(QStringList, missing);
    const std::unique_ptr<MappingRawData> model = threeFrames();
    const GroupExpression expression = GroupExpression::parse(text);
    QVERIFY2(expression.isValid(), qPrintable(expression.getError()));
    QCOMPARE(GroupMembers::missingEmotionNames(expression, *model), missing);
}

ORVELLE_TEST_CLASS(TestGroupMembers)
