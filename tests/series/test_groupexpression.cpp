/*
 * Checks the small language that picks agents by emotion, position, goal, belief or id: what an
 * expression matches, which error bad text gives and how deep or long it may be.
 * GroupExpression::parse returns an object that is either valid or carries a message and a
 * position counted from 1, and matches() then decides for one agent at a time. The tests that
 * evaluate expressions do so on the five agents of people() and compare the ids that matchingIds()
 * joins into one string.
 */
#include "test_groupexpression.h"

#include "agent.h"
#include "frame.h"
#include "groupexpression.h"
#include "mappingrawdata.h"
#include "seriesmodel.h"
#include "testclasses.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// One frame; fear is the first emotion of Bob, whose hope is not a number.
std::unique_ptr<MappingRawData> people()
{
    // The values sit around the limits used below: fear is above, below and exactly 0.5. The agent
    // calm has no emotions, and q has one named x, the same word as the position. The larger area
    // replaces the default of 10 by 10, as positions go up to 90.
    return seriesModel(
        {QStringLiteral("0: agent07@10,20 fear=0.8 hope=0.3 +Find_the_EXIT ~door_is_open"
                        " | agent12@50,50 fear=0.2 happy=0.9 +find_food ~lake_is_near"
                        " | Bob@90,80 fear=0.5 hope=nan +don't_panic"
                        " | calm@0,0"
                        " | q@5,5 x=0.4")},
        QPointF(100, 100));
}

// Ids come in the order of the frame with a space between them; an empty string means that nobody
// matched.
QString matchingIds(const GroupExpression &expression, const MappingRawData &model)
{
    QStringList ids;
    for (const Agent *agent : model.getFrames().first()->getAgents()) {
        if (expression.matches(*agent))
            ids << agent->getId();
    }
    return ids.join(QLatin1Char(' '));
}

} // namespace

void TestGroupExpression::matches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ids");
    QTest::newRow("greater") << "fear > 0.5"
                             << "agent07";
    QTest::newRow("greater or equal") << "fear >= 0.5"
                                      << "agent07 Bob";
    QTest::newRow("less") << "fear < 0.5"
                          << "agent12";
    QTest::newRow("less or equal") << "fear <= 0.2"
                                   << "agent12";
    QTest::newRow("equal") << "fear = 0.5"
                           << "Bob";
    QTest::newRow("double equal") << "fear == 0.5"
                                  << "Bob";
    // Calm and q have no fear at all, and a missing emotion fails this comparison too instead of
    // counting as unequal.
    QTest::newRow("not equal skips agents without it") << "fear != 0.5"
                                                       << "agent07 agent12";
    QTest::newRow("not a number never matches") << "hope >= 0"
                                                << "agent07";
    // In C++ a nan is unequal to any number, so a plain != would let Bob in. The hope of agent07
    // is exactly 0.3, which leaves nobody.
    QTest::newRow("not a number is not unequal either") << "hope != 0.3"
                                                        << "";
    // A missing emotion is not taken as 0, or all five would match.
    QTest::newRow("emotion nobody has") << "anger > -1"
                                        << "";
    QTest::newRow("no spaces, point first") << "fear>.5"
                                            << "agent07";
    QTest::newRow("exponent") << "fear > 5e-1"
                              << "agent07";
    // Without quotes x is the position, so all five match. Taken as the emotion, only q would have
    // it.
    QTest::newRow("negative number") << "x > -1"
                                     << "agent07 agent12 Bob calm q";
    QTest::newRow("x") << "x < 20"
                       << "agent07 calm q";
    QTest::newRow("y") << "y >= 50"
                       << "agent12 Bob";
    // Bob's hope is not a number and is passed over, so his fear of 0.5 counts as the strongest.
    QTest::newRow("strongest") << "strongest = fear"
                               << "agent07 Bob";
    QTest::newRow("strongest double equal") << "strongest == happy"
                                            << "agent12";
    QTest::newRow("strongest unequal skips agents without emotions") << "strongest != fear"
                                                                     << "agent12 q";
    QTest::newRow("strongest quoted") << "strongest = 'x'"
                                      << "q";
    QTest::newRow("goal ignores case") << "goal ~ 'exit'"
                                       << "agent07";
    QTest::newRow("belief ignores case") << "belief ~ 'LAKE'"
                                         << "agent12";
    // Two quotes inside a text stand for one, so this looks for don't and finds it in Bob's goal.
    QTest::newRow("quote written twice") << "goal ~ 'don''t'"
                                         << "Bob";
    // Calm and q have no goals, so there is nothing that could contain even the empty text.
    QTest::newRow("empty text is in every goal") << "goal ~ ''"
                                                 << "agent07 agent12 Bob";
    QTest::newRow("id contains") << "id ~ 'AGENT'"
                                 << "agent07 agent12";
    QTest::newRow("id equals") << "id = 'agent07'"
                               << "agent07";
    // The equals sign compares ids exactly, unlike ~, which ignores case.
    QTest::newRow("id equals keeps case") << "id = 'Agent07'"
                                          << "";
    QTest::newRow("id unequal") << "id != 'agent07'"
                                << "agent12 Bob calm q";
    // The quotes turn x into the emotion, 0.4 for q. The position would also have let in agent07,
    // agent12 and Bob.
    QTest::newRow("quoted emotion named like a keyword") << "'x' > 0.3"
                                                         << "q";
    // Read as happy > 0.5 or (fear > 0.5 and hope > 0.5), this takes agent12 for its happy of 0.9.
    // If "or" went first, agent12 would also need hope, which it lacks, and nobody would match.
    QTest::newRow("and binds tighter than or") << "happy > 0.5 or fear > 0.5 and hope > 0.5"
                                               << "agent12";
    QTest::newRow("parentheses first") << "(happy > 0.5 or fear > 0.5) and hope > 0.2"
                                       << "agent07";
    // The "not" covers only the fear comparison. Calm and q have no fear, so that comparison fails
    // and its negation holds. If "not" covered the whole text, agent12 and Bob would match as
    // well.
    QTest::newRow("not binds tighter than and") << "not fear > 0.5 and y < 30"
                                                << "calm q";
    QTest::newRow("not of a group") << "not (fear > 0.5 or y > 10)"
                                    << "calm q";
    QTest::newRow("not not") << "not not fear > 0.5"
                             << "agent07";
    // Calm and q pass the first part, x being 0 and 5 and so not above 5; Bob comes in through his
    // id.
    QTest::newRow("keywords ignore case") << "NOT (X > 5) AND Y < 30 Or ID = 'Bob'"
                                          << "Bob calm q";
}

void TestGroupExpression::matches()
{
    QFETCH(QString, text);
    QFETCH(QString, ids);
    const std::unique_ptr<MappingRawData> model = people();
    const GroupExpression expression = GroupExpression::parse(text);
    QVERIFY2(expression.isValid(), qPrintable(expression.getError()));
    // A valid expression has no error, position 0 and its text exactly as written.
    QCOMPARE(expression.getError(), QString());
    QCOMPARE(expression.getErrorPosition(), 0);
    QCOMPARE(expression.getText(), text);
    QCOMPARE(matchingIds(expression, *model), ids);
}

// Positions count from 1. Where something is missing at the end, the position is one past the last
// character: "fear >" has six characters and fails at 7. Empty and blank texts are both reported
// at 1.
void TestGroupExpression::syntaxErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << ""
                           << "syntax error at character 1: the expression is empty";
    QTest::newRow("blank") << "   "
                           << "syntax error at character 1: the expression is empty";
    QTest::newRow("no number") << "fear >"
                               << "syntax error at character 7: expected a number after '>', "
                                  "found the end";
    QTest::newRow("no operator") << "fear 0.5"
                                 << "syntax error at character 6: expected one of < <= > >= = == "
                                    "!= after 'fear', found '0.5'";
    QTest::newRow("unclosed parenthesis")
        << "(fear > 0.5"
        << "syntax error at character 12: expected ')' to close the '(' at character 1, found "
           "the end";
    QTest::newRow("extra parenthesis")
        << "fear > 0.5)"
        << "syntax error at character 11: expected 'and', 'or' or the end, found ')'";
    QTest::newRow("two comparisons side by side")
        << "x > 1 y > 2"
        << "syntax error at character 7: expected 'and', 'or' or the end, found 'y'";
    QTest::newRow("and at the end")
        << "fear > 0.5 and"
        << "syntax error at character 15: expected a comparison, found the end";
    QTest::newRow("and first") << "and fear > 1"
                               << "syntax error at character 1: expected a comparison, found 'and'";
    QTest::newRow("empty parentheses") << "()"
                                       << "syntax error at character 2: expected a comparison, "
                                          "found ')'";
    QTest::newRow("goal with =") << "goal = 'x'"
                                 << "syntax error at character 6: expected ~ after 'goal', found "
                                    "'='";
    QTest::newRow("goal without quotes")
        << "goal ~ exit"
        << "syntax error at character 8: expected a quoted text, found 'exit'";
    QTest::newRow("id with <") << "id < 'a'"
                               << "syntax error at character 4: expected ~ = == or != after 'id', "
                                  "found '<'";
    QTest::newRow("strongest with >")
        << "strongest > fear"
        << "syntax error at character 11: expected = == or != after 'strongest', found '>'";
    QTest::newRow("strongest without name")
        << "strongest ="
        << "syntax error at character 12: expected an emotion name, found the end";
    QTest::newRow("emotion compared with a text")
        << "fear > 'a'"
        << "syntax error at character 8: expected a number after '>', found a "
           "quoted text";
    // The last two quotes are read as one quote inside the text, so the text never ends. The error
    // points at the opening quote, not at the end.
    QTest::newRow("unclosed quote")
        << "goal ~ 'a''"
        << "syntax error at character 8: the quote opened here is never closed";
    QTest::newRow("unknown character") << "fear # 1"
                                       << "syntax error at character 6: unexpected character '#'";
    QTest::newRow("lone !") << "fear ! 1"
                            << "syntax error at character 6: '!' stands only in '!='";
    // The largest double is about 1.8e308. A larger number is an error and does not turn into
    // infinity.
    QTest::newRow("number too large")
        << "fear > 1e999"
        << "syntax error at character 8: the number 1e999 is out of range";
    QTest::newRow("sign without digits") << "fear > -"
                                         << "syntax error at character 8: a number needs a digit";
    // The first 200 parentheses are accepted and the next is refused, at character 201.
    QTest::newRow("1000 parentheses deep")
        << QString(1000, QLatin1Char('(')) + "fear > 1" + QString(1000, QLatin1Char(')'))
        << "syntax error at character 201: nested more than 200 deep";
    // Each "not " takes four characters, so number 201 starts at 200 * 4 + 1 = 801.
    QTest::newRow("1000 nots deep") << QString("not ").repeated(1000) + "fear > 1"
                                    << "syntax error at character 801: nested more than 200 deep";
}

void TestGroupExpression::syntaxErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    const GroupExpression expression = GroupExpression::parse(text);
    QVERIFY(!expression.isValid());
    QCOMPARE(expression.getError(), error);
    // Split at spaces, the fifth word of the message is the position with a colon, such as "7:".
    // Dropping the colon leaves the number, so message and getErrorPosition() are held to the same
    // value.
    const QString position = error.section(QLatin1Char(' '), 4, 4).chopped(1);
    QCOMPARE(expression.getErrorPosition(), position.toInt());
}

void TestGroupExpression::nestingUpToTheLimitParses()
{
    const std::unique_ptr<MappingRawData> model = people();
    // Exactly the limit must still parse, while the rows above go beyond it. Those rows spell out
    // 200 in their messages, so a new limit means changing them too.
    const int limit = GroupExpression::MaximumDepth;
    const GroupExpression parentheses = GroupExpression::parse(
        QString(limit, QLatin1Char('(')) + "fear > 0.5" + QString(limit, QLatin1Char(')')));
    QVERIFY2(parentheses.isValid(), qPrintable(parentheses.getError()));
    QCOMPARE(matchingIds(parentheses, *model), QStringLiteral("agent07"));
    // An even number of nots cancels out.
    const GroupExpression nots =
        GroupExpression::parse(QString("not ").repeated(limit) + "fear > 0.5");
    QVERIFY2(nots.isValid(), qPrintable(nots.getError()));
    // This relies on an even limit. An odd one would leave a single "not" and match agent12, Bob,
    // calm and q.
    QCOMPARE(matchingIds(nots, *model), QStringLiteral("agent07"));
}

void TestGroupExpression::longExpressionParsesAndEvaluates()
{
    // Long chains are no deeper than short ones; only the last term matches.
    const std::unique_ptr<MappingRawData> model = people();
    // The 1001 terms are far more than the depth limit, so a chain must not count as one level for
    // each "or".
    QString text = QStringLiteral("fear > 5 or ").repeated(1000) + "id = 'q'";
    QVERIFY(text.size() > 10000);
    const GroupExpression either = GroupExpression::parse(text);
    QVERIFY2(either.isValid(), qPrintable(either.getError()));
    QCOMPARE(matchingIds(either, *model), QStringLiteral("q"));
    // The same for "and", where each term must hold: Bob fails y < 60 with his 80, and calm and q
    // have no fear.
    text = QStringLiteral("y < 60 and ").repeated(1000) + "fear > 0.1";
    const GroupExpression all = GroupExpression::parse(text);
    QVERIFY2(all.isValid(), qPrintable(all.getError()));
    QCOMPARE(matchingIds(all, *model), QStringLiteral("agent07 agent12"));
}

void TestGroupExpression::emotionNamesInOrderOfFirstUse()
{
    // The second fear is not repeated, and hope counts although it is only a name after strongest.
    // The unquoted x is the position, while 'anger' and 'joy' are texts to compare with goals and
    // ids, so none of these three adds a name.
    const GroupExpression expression = GroupExpression::parse(
        "fear > 1 and strongest = hope or 'x' < 2 and fear < 3 and x > 1 and goal ~ 'anger' "
        "and id = 'joy'");
    QVERIFY2(expression.isValid(), qPrintable(expression.getError()));
    QCOMPARE(expression.getEmotionNames(), QStringList({"fear", "hope", "x"}));
}

void TestGroupExpression::invalidExpressionMatchesNothing()
{
    const std::unique_ptr<MappingRawData> model = people();
    // Valid up to the error, and that part would match everyone.
    const GroupExpression broken = GroupExpression::parse("x > -1 and fear >");
    QVERIFY(!broken.isValid());
    QCOMPARE(matchingIds(broken, *model), QString());
    // The word fear was read before the error, but an invalid expression must not give out names
    // from its readable part.
    QVERIFY(broken.getEmotionNames().isEmpty());
    // An expression that was never parsed is invalid as well, yet has no error text, so an empty
    // error does not prove that an expression is valid.
    const GroupExpression none;
    QVERIFY(!none.isValid());
    QCOMPARE(none.getError(), QString());
    QCOMPARE(matchingIds(none, *model), QString());
}

void TestGroupExpression::anyTextParsesOrPointsIntoIt()
{
    // Random sequences of the language's pieces and some strays, from a
    // fixed seed: each parses, or fails at a character of the text or just
    // past its end.
    const QStringList pieces = {"(",    ")",         "not", "and", "or",  "fear", "x",  "y", "id",
                                "goal", "strongest", "'a'", "'",   "0.5", "-",    "1e", "<", "<=",
                                "=",    "==",        "!=",  "!",   "~",   ">",    "#",  " ", "é"};
    const std::unique_ptr<MappingRawData> model = people();
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    QRandomGenerator random(21);
    int valid = 0;
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // The upper bound is exclusive: a text has 1 to 11 pieces.
        const int count = random.bounded(1, 12);
        // A space follows a piece about half the time. Without one, neighbours can merge into
        // another word, such as "notx" from "not" and "x".
        for (int p = 0; p < count; ++p)
            text += pieces.at(random.bounded(int(pieces.size()))) +
                    QStringLiteral(" ").left(random.bounded(2));
        const GroupExpression expression = GroupExpression::parse(text);
        if (expression.isValid()) {
            ++valid;
            QVERIFY(expression.getError().isEmpty());
            // The result is not compared; the call only has to get through the evaluation of
            // whatever parsed.
            matchingIds(expression, *model);
            continue;
        }
        const int position = expression.getErrorPosition();
        // The position one past the text is allowed because errors about a missing end are
        // reported there. The text itself is printed on failure, as the random pieces cannot be
        // seen otherwise.
        QVERIFY2(position >= 1 && position <= text.size() + 1, qPrintable(text));
        QVERIFY2(expression.getError().startsWith(
                     QStringLiteral("syntax error at character %1: ").arg(position)),
                 qPrintable(text));
    }
    // The pieces do make valid expressions now and then.
    QVERIFY(valid > 0);
}

ORVELLE_TEST_CLASS(TestGroupExpression)
