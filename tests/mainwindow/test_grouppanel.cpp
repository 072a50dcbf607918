/*
 * Drives a GroupPanel as a user would and checks what it reports back through its getters, its
 * list and its signals. Most tests build a small in-memory series, show it in a map widget, hand
 * both to the panel with setRuns, then type an expression or emit the map's agentsEnclosed signal.
 * The resulting groups, message text and "n of m agents" counts are then compared with values
 * worked out from that series. The _data slots feed rows to the slot of the same name, and no
 * panel, map or series is shared between tests.
 */
#include "agentgroups.h"
#include "groupexpression.h"
#include "grouppanel.h"
#include "mappingrawdata.h"
#include "spacialandtemporalmapwidget.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "seriesmodel.h"

// Qt Test finds the private slots through the meta-object and runs them in declaration order, so a
// new test has to be declared here as a private slot to run at all.
class TestGroupPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void field_data();
    void field();
    void sameExpressionPicksItsGroup();
    void shapeAddsAGroupById();
    void listRenamesHidesAndDeletes();
    void countFollowsTheLegendFilter();
    void plotButtonsAskForTheCurrentGroup();
    void severalRuns_data();
    void severalRuns();
};

namespace {

// Three agents at time 0; at time 1 only a, no longer afraid.
std::unique_ptr<MappingRawData> trio()
{
    // The expected counts in the tests depend on these numbers: fear > 0.5 matches only a (0.9),
    // since c has 0.2, and hope > 0.5 matches only b. Changing a value or a position means
    // recalculating the counts below.
    return seriesModel({QStringLiteral("0: a@1,1 fear=0.9 | b@5,5 hope=0.7 | c@9,9 fear=0.2"),
                        QStringLiteral("1: a@1,1 fear=0.1")});
}

void enter(GroupPanel &panel, const QString &text)
{
    // The field is looked up by object name, so renaming it in the panel breaks every test that
    // types an expression.
    auto *field = panel.findChild<QLineEdit *>(QStringLiteral("groupField"));
    field->setText(text);
    // Setting the text alone does not submit it; the Return key does, as it would for a user.
    // setText also replaces whatever an earlier call left in the field.
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

void TestGroupPanel::initTestCase()
{
    // Qt Test calls this once before the other tests. Test mode points the standard writable
    // locations at separate directories, so a run does not touch the user's real files.
    QStandardPaths::setTestModeEnabled(true);
}

void TestGroupPanel::field_data()
{
    QTest::addColumn<QString>("text");
    // The start of the message under the field; empty for none.
    QTest::addColumn<QString>("message");
    // Number of groups expected after Enter. A syntax error adds none, while a well-formed
    // expression adds one even if it matches nobody.
    QTest::addColumn<int>("groups");
    QTest::addColumn<QString>("count");
    QTest::newRow("valid") << "fear > 0.5"
                           << "" << 1 << "1 of 3 agents";
    // a matches through fear 0.9 and b through hope 0.7; c, with fear 0.2, matches neither side,
    // hence 2 of 3.
    QTest::newRow("or") << "fear > 0.5 or hope > 0.5"
                        << "" << 1 << "2 of 3 agents";
    // Positions count from 1 and may lie just past the end: the text has 6 characters, so the
    // missing value is reported at 7.
    QTest::newRow("ends too early") << "fear >"
                                    << "syntax error at character 7" << 0 << "";
    QTest::newRow("unclosed parenthesis") << "(fear > 0.5"
                                          << "syntax error at character 12" << 0 << "";
    // The valid part takes 10 characters and the space is the 11th, so the stray word starts at
    // 12.
    QTest::newRow("stray word") << "fear > 0.5 maybe"
                                << "syntax error at character 12" << 0 << "";
    QTest::newRow("empty") << ""
                           << "syntax error at character 1" << 0 << "";
    QTest::newRow("blank") << "   "
                           << "syntax error at character" << 0 << "";
    // The parentheses balance, yet the depth alone must be refused with an ordinary syntax error.
    // Only the start of the message is given, so the exact position stays open.
    QTest::newRow("nested too deep") << QString(1000, '(') + "fear > 0" + QString(1000, ')')
                                     << "syntax error at character" << 0 << "";
    // An unknown emotion is a warning, not an error: the group is still added, with a count of 0.
    QTest::newRow("unknown emotion") << "rage > 0.5"
                                     << "No agent has rage" << 1 << "0 of 3 agents";
    // The unknown name does not spoil the rest of the expression: a still matches through fear >
    // 0.5.
    QTest::newRow("unknown strongest") << "strongest = calm or fear > 0.5"
                                       << "No agent has calm" << 1 << "1 of 3 agents";
}

void TestGroupPanel::field()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, groups);
    QFETCH(QString, count);
    // Declared in the order series, map, panel, so that they are destroyed in reverse and the raw
    // pointers given to the map and the panel stay valid as long as either exists.
    const std::unique_ptr<MappingRawData> data = trio();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    GroupPanel panel;
    panel.setRuns({{QString(), &map, data.get()}});
    QSignalSpy current(&panel, &GroupPanel::currentGroupChanged);
    enter(panel, text);
    // Every string starts with the empty string, so a row expecting no message needs an exact
    // comparison; startsWith would accept any text.
    if (message.isEmpty())
        QCOMPARE(panel.getMessage(), QString());
    else
        QVERIFY2(panel.getMessage().startsWith(message), qPrintable(panel.getMessage()));
    QCOMPARE(panel.getGroups()->count(), groups);
    QCOMPARE(panel.getCount(), count);
    // The signal comes once for an added group and not at all for a refused expression, so the
    // group count serves for both.
    QCOMPARE(current.count(), groups);
    if (groups == 1) {
        QCOMPARE(current.at(0).at(0).toString(), text);
        QCOMPARE(current.at(0).at(1).toString(), text);
    }
}

void TestGroupPanel::sameExpressionPicksItsGroup()
{
    const std::unique_ptr<MappingRawData> data = trio();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    GroupPanel panel;
    panel.setRuns({{QString(), &map, data.get()}});
    auto *list = panel.findChild<QListWidget *>(QStringLiteral("groupList"));
    enter(panel, QStringLiteral("  fear >  0.5 "));
    enter(panel, QStringLiteral("hope > 0.5"));
    // Surplus spaces are dropped before the text becomes the group's name.
    QCOMPARE(panel.getGroups()->at(0).getName(), QStringLiteral("fear > 0.5"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("hope > 0.5"));

    // Written again, spaced otherwise: its group becomes current, no copy.
    enter(panel, QStringLiteral("fear > 0.5"));
    QCOMPARE(panel.getGroups()->count(), 2);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(panel.getCount(), QStringLiteral("1 of 3 agents"));
    // A group picked in the list puts its expression in the field: Enter
    // then adds nothing, also after the group was renamed.
    list->item(1)->setText(QStringLiteral("hopeful"));
    list->setCurrentRow(1);
    QCOMPARE(panel.findChild<QLineEdit *>(QStringLiteral("groupField"))->text(),
             QStringLiteral("hope > 0.5"));
    // The group is recognised by its expression, not its name: the field holds "hope > 0.5" while
    // the group is now called "hopeful".
    QTest::keyClick(panel.findChild<QLineEdit *>(QStringLiteral("groupField")), Qt::Key_Return);
    QCOMPARE(panel.getGroups()->count(), 2);
    QCOMPARE(panel.getGroups()->getCurrent(), 1);
}

void TestGroupPanel::shapeAddsAGroupById()
{
    const std::unique_ptr<MappingRawData> data = trio();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    GroupPanel panel;
    panel.setRuns({{QString(), &map, data.get()}});
    emit map.agentsEnclosed({"a", "c"});
    QCOMPARE(panel.getGroups()->count(), 1);
    QCOMPARE(panel.getGroups()->at(0).getIds(), (QStringList{"a", "c"}));
    QCOMPARE(panel.getCount(), QStringLiteral("2 of 3 agents"));
    // Kept by id: at time 1, a is still in it although it moved on.
    map.seekTime(1);
    // Only a exists at time 1, so the total shrinks too and the noun turns singular. Its fear is
    // 0.1 by then, which does not matter to a group kept by ids.
    QCOMPARE(panel.getCount(), QStringLiteral("1 of 1 agent"));
    // An empty shape adds no group and leaves the existing one alone; the user only gets a
    // message.
    emit map.agentsEnclosed({});
    QCOMPARE(panel.getGroups()->count(), 1);
    QCOMPARE(panel.getMessage(), QStringLiteral("No agent inside the shape."));
}

void TestGroupPanel::listRenamesHidesAndDeletes()
{
    const std::unique_ptr<MappingRawData> data = trio();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    GroupPanel panel;
    panel.setRuns({{QString(), &map, data.get()}});
    enter(panel, QStringLiteral("fear > 0.5"));
    enter(panel, QStringLiteral("hope > 0.5"));
    auto *list = panel.findChild<QListWidget *>(QStringLiteral("groupList"));
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentRow(), 1);

    // Created after both groups were entered, so it records only what the rename emits.
    QSignalSpy current(&panel, &GroupPanel::currentGroupChanged);
    list->item(1)->setText(QStringLiteral("hopeful"));
    QCOMPARE(panel.getGroups()->at(1).getName(), QStringLiteral("hopeful"));
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.at(0).at(0).toString(), QStringLiteral("hopeful"));
    // An empty name is refused and the list item gets its former text back.
    list->item(1)->setText(QString());
    QCOMPARE(list->item(1)->text(), QStringLiteral("hopeful"));

    list->item(0)->setCheckState(Qt::Unchecked);
    QVERIFY(!panel.getGroups()->at(0).isShown());
    // The delete button acts on the current group, so the first row is selected before the click;
    // the renamed group then moves up to index 0.
    list->setCurrentRow(0);
    QCOMPARE(panel.getGroups()->getCurrent(), 0);
    QTest::mouseClick(panel.findChild<QWidget *>(QStringLiteral("groupDeleteButton")),
                      Qt::LeftButton);
    QCOMPARE(list->count(), 1);
    QCOMPARE(panel.getGroups()->at(0).getName(), QStringLiteral("hopeful"));
}

void TestGroupPanel::countFollowsTheLegendFilter()
{
    const std::unique_ptr<MappingRawData> data = trio();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    GroupPanel panel;
    panel.setRuns({{QString(), &map, data.get()}});
    enter(panel, QStringLiteral("x < 6"));
    QCOMPARE(panel.getCount(), QStringLiteral("2 of 3 agents"));
    // Hiding hope takes b out of both numbers: a and c remain, and of these only a, at x = 1,
    // satisfies x < 6.
    map.toggleEmotion(QStringLiteral("hope"));
    QCOMPARE(panel.getCount(), QStringLiteral("1 of 2 agents"));
}

QTEST_MAIN(TestGroupPanel)
void TestGroupPanel::plotButtonsAskForTheCurrentGroup()
{
    const std::unique_ptr<MappingRawData> data = trio();
    SpacialAndTemporalMapWidget map(data.get(), 100, 100);
    GroupPanel panel;
    panel.setRuns({{QString(), &map, data.get()}});
    QSignalSpy asked(&panel, &GroupPanel::plotRequested);
    enter(panel, QStringLiteral("fear > 0.5"));
    // The second id belongs to no agent in the series and contains a quote; it must still reach
    // the plot request unchanged.
    emit map.agentsEnclosed({"a", "o'brien"});
    auto *list = panel.findChild<QListWidget *>(QStringLiteral("groupList"));
    auto *average = panel.findChild<QPushButton *>(QStringLiteral("groupAverageButton"));
    auto *shares = panel.findChild<QPushButton *>(QStringLiteral("groupSharesButton"));

    list->setCurrentRow(0);
    average->click();
    QCOMPARE(asked.size(), 1);
    // The first argument tells the buttons apart: false for the average, true for the shares. The
    // second carries the group itself.
    QCOMPARE(asked.last().at(0).toBool(), false);
    const auto byExpression = asked.last().at(1).value<AgentGroup>();
    QCOMPARE(byExpression.getName(), panel.getGroups()->at(0).getName());
    QVERIFY(byExpression.isExpression());
    QCOMPARE(byExpression.getExpression().getText(), QStringLiteral("fear > 0.5"));

    // A drawn group is asked for by its ids, whatever they hold.
    list->setCurrentRow(1);
    shares->click();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.last().at(0).toBool(), true);
    const auto byIds = asked.last().at(1).value<AgentGroup>();
    QVERIFY(!byIds.isExpression());
    QCOMPARE(byIds.getIds(), (QStringList{"a", "o'brien"}));
}

void TestGroupPanel::severalRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("count");
    QTest::newRow("in both") << "fear > 0.5"
                             << ""
                             << "A.xml: 1 of 3 agents\nB.xml: 1 of 2 agents";
    // The message names a run only when the emotion is missing there but present in another; B.xml
    // has a with anger 0.3, so it still counts one.
    QTest::newRow("only one run has the emotion") << "anger > 0.1"
                                                  << "No agent of A.xml has anger."
                                                  << "A.xml: 0 of 3 agents\nB.xml: 1 of 2 agents";
    // When no run knows the emotions, the message lists them in the order written and names no
    // run.
    QTest::newRow("no run has it") << "rage > 0.1 or calm > 0"
                                   << "No agent has rage, calm, so it matches nothing."
                                   << "A.xml: 0 of 3 agents\nB.xml: 0 of 2 agents";
}

void TestGroupPanel::severalRuns()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, count);
    const std::unique_ptr<MappingRawData> dataA = trio();
    const std::unique_ptr<MappingRawData> dataB =
        seriesModel({QStringLiteral("0: a@1,1 anger=0.3 | d@2,2 fear=0.7")});
    SpacialAndTemporalMapWidget mapA(dataA.get(), 100, 100);
    SpacialAndTemporalMapWidget mapB(dataB.get(), 100, 100);
    GroupPanel panel;
    // With several named runs, one expression is counted in each separately, giving one line per
    // run in the order passed here.
    panel.setRuns({{QStringLiteral("A.xml"), &mapA, dataA.get()},
                   {QStringLiteral("B.xml"), &mapB, dataB.get()}});
    enter(panel, text);
    QCOMPARE(panel.getMessage(), message);
    QCOMPARE(panel.getCount(), count);
}

#include "test_grouppanel.moc"
