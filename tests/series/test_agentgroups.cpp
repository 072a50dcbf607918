/*
 * Checks how a list of agent groups decides which agents fade, counts members in a frame and keeps
 * its current group, names and signals consistent. Each test fills its own AgentGroups list; those
 * that need agents take them from the single frame made by trio(). The rows for fading describe
 * groups in a short text notation, which dims() turns into groups of ids or of an expression. The
 * model has to stay alive while its frame and agents are in use, so the tests hold it in a local
 * pointer.
 */
#include "test_agentgroups.h"
#include "testclasses.h"

#include "agent.h"
#include "agentgroups.h"
#include "emotion.h"
#include "frame.h"
#include "groupexpression.h"
#include "seriesmodel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// a is afraid, b hopeful, c without emotions.
std::unique_ptr<MappingRawData> trio()
{
    return seriesModel({QStringLiteral("0: a@1,1 fear=0.9 | b@5,5 hope=0.7 | c@9,9")});
}

// An expression that does not parse stops the whole program, because a group made from it would
// match nobody and could pass for a correct result.
AgentGroup byExpression(const QString &name, const QString &text)
{
    const GroupExpression expression = GroupExpression::parse(text);
    if (!expression.isValid())
        qFatal("bad expression %s", qPrintable(text));
    return AgentGroup::fromExpression(name, expression);
}

// Keeps the order of the frame, so the expected lists must name a, b and c in that order.
QStringList dimmedIds(const AgentGroups &groups, const Frame &frame)
{
    QStringList ids;
    for (const Agent *agent : frame.getAgents()) {
        if (groups.dims(*agent))
            ids << agent->getId();
    }
    return ids;
}

} // namespace

void TestAgentGroups::dims_data()
{
    // Each group: ids separated by commas, or "=" and an expression; a
    // leading "-" adds it hidden.
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("dimmed");
    QTest::newRow("no group fades nobody") << QStringList() << QStringList();
    QTest::newRow("ids") << QStringList{"a,c"} << QStringList{"b"};
    // A shown group fades the others even when none of its own members is in the frame.
    QTest::newRow("ids the frame lacks fade all")
        << QStringList{"zed"} << QStringList{"a", "b", "c"};
    QTest::newRow("expression") << QStringList{"=fear > 0.5"} << QStringList{"b", "c"};
    // An agent stays clear if at least one shown group has it: a by its fear of 0.9, b by its id,
    // which leaves c.
    QTest::newRow("shown groups add up") << QStringList{"=fear > 0.5", "b"} << QStringList{"c"};
    QTest::newRow("a hidden group neither shows nor fades") << QStringList{"-a"} << QStringList();
    // The hidden group does not save a from fading; only b, in the shown group, stays clear.
    QTest::newRow("hidden beside shown") << QStringList{"-a", "b"} << QStringList{"a", "c"};
}

void TestAgentGroups::dims()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, dimmed);
    const std::unique_ptr<MappingRawData> model = trio();
    AgentGroups list;
    // A copy, because the minus sign is cut off below before the rest is read as ids or an
    // expression.
    for (QString written : groups) {
        const bool hidden = written.startsWith('-');
        if (hidden)
            written.remove(0, 1);
        const int index =
            list.add(written.startsWith('=') ? byExpression("g", written.mid(1))
                                             : AgentGroup::fromIds("g", written.split(',')));
        list.setShown(index, !hidden);
    }
    QCOMPARE(dimmedIds(list, *model->getFrames().first()), dimmed);
}

void TestAgentGroups::countsTheFrameThroughTheFilter()
{
    const std::unique_ptr<MappingRawData> model = trio();
    const Frame &frame = *model->getFrames().first();
    AgentGroups list;
    // Three ids but a count of 2, since "gone" is not in the frame. The filter then takes b away
    // and leaves 1. An index past the end or below zero counts as 0.
    list.add(AgentGroup::fromIds("by id", {"a", "b", "gone"}));
    QCOMPARE(list.countInFrame(0, frame), 2);
    const auto notB = [](const Agent &agent) { return agent.getId() != QLatin1String("b"); };
    QCOMPARE(list.countInFrame(0, frame, notB), 1);
    QCOMPARE(list.countInFrame(1, frame), 0);
    QCOMPARE(list.countInFrame(-1, frame), 0);
}

// Both numbers are indexes before the removal. Removing g0 while g2 is current moves g2 to index
// 1, and the current index has to follow. When the current group itself goes, the next one takes
// over, or the previous one if it was last.
void TestAgentGroups::removeKeepsTheRightGroupCurrent_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("currentAfter");
    QTest::newRow("before the current") << 2 << 0 << "g2";
    QTest::newRow("after the current") << 0 << 2 << "g0";
    QTest::newRow("the current, not last") << 1 << 1 << "g2";
    QTest::newRow("the current and last") << 2 << 2 << "g1";
    QTest::newRow("out of range") << 1 << 3 << "g1";
}

void TestAgentGroups::removeKeepsTheRightGroupCurrent()
{
    QFETCH(int, current);
    QFETCH(int, removed);
    QFETCH(QString, currentAfter);
    AgentGroups list;
    for (const char *name : {"g0", "g1", "g2"})
        list.add(AgentGroup::fromIds(name, {"a"}));
    // Needed because adding a group makes it current, which would leave g2 current in each row.
    list.setCurrent(current);
    list.remove(removed);
    QCOMPARE(list.at(list.getCurrent()).getName(), currentAfter);
}

void TestAgentGroups::renameRefusesEmptyNames()
{
    AgentGroups list;
    list.add(AgentGroup::fromIds("first", {"a"}));
    // Created after the add, so that only signals from renaming are counted. A name of blanks is
    // refused without a signal; an accepted one is trimmed first.
    QSignalSpy changed(&list, &AgentGroups::changed);
    list.rename(0, QStringLiteral("   "));
    QCOMPARE(list.at(0).getName(), QStringLiteral("first"));
    QCOMPARE(changed.count(), 0);
    list.rename(0, QStringLiteral(" exit seekers "));
    QCOMPARE(list.at(0).getName(), QStringLiteral("exit seekers"));
    QCOMPARE(changed.count(), 1);
}

void TestAgentGroups::currentGroupIsAnnounced()
{
    AgentGroups list;
    QSignalSpy current(&list, &AgentGroups::currentChanged);
    list.add(AgentGroup::fromIds("ids", {"b", "a"}));
    list.add(byExpression("afraid", "fear > 0.5"));
    list.setCurrent(0);
    list.remove(0);
    // The two adds, setCurrent and the removal announce one change each. The arguments are the
    // name, the expression text and the sorted ids; a group has either a text or ids, and the
    // other stays empty.
    QCOMPARE(current.count(), 4);
    QCOMPARE(current.at(0).at(0).toString(), QStringLiteral("ids"));
    QCOMPARE(current.at(0).at(1).toString(), QString());
    QCOMPARE(current.at(0).at(2).toStringList(), (QStringList{"a", "b"}));
    QCOMPARE(current.at(1).at(0).toString(), QStringLiteral("afraid"));
    QCOMPARE(current.at(1).at(1).toString(), QStringLiteral("fear > 0.5"));
    QCOMPARE(current.at(1).at(2).toStringList(), QStringList());
    QCOMPARE(current.at(3).at(0).toString(), QStringLiteral("afraid"));
}

// The highest number in use counts, not the number of groups: two groups exist, yet the next is 5.
// "Group x" has no number and is passed over.
void TestAgentGroups::nextNameFollowsTheHighest()
{
    AgentGroups list;
    QCOMPARE(list.nextName(), QStringLiteral("Group 1"));
    list.add(AgentGroup::fromIds("Group 4", {"a"}));
    list.add(AgentGroup::fromIds("Group x", {"a"}));
    QCOMPARE(list.nextName(), QStringLiteral("Group 5"));
}

ORVELLE_TEST_CLASS(TestAgentGroups)
