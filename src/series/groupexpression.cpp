/*
 * Turns the text of a group test into a tree of nodes and evaluates that tree against one agent.
 * Parsing first cuts the whole text into tokens, then descends from or through and to not,
 * parentheses and single comparisons, appending nodes to one vector and linking them by index. The
 * methods for these rules return a node's index, or -1 once fail has recorded the error. A root
 * that stays at -1 marks the expression as invalid, and matches then answers false without
 * touching the nodes.
 */
#include "groupexpression.h"

#include "agent.h"
#include "emotion.h"

#include <cmath>
#include <optional>

namespace {

struct Token
{
    enum Type
    {
        // Also closes the token list, so the parser can look at the current token without a bounds
        // check.
        End,
        Word,
        Quoted,
        Number,
        Operator,
        Open,
        Close
    };
    Type type = End;
    // Where the token starts, counting from 0.
    qsizetype position = 0;
    // As written; for a quoted text the text without its quotes.
    QString text;
    // Set for Number tokens only.
    double number = 0;
};

bool startsWord(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Digits may continue a word but not start one: fear2 is one word, while 2fear is read as the
// number 2 and then the word fear.
bool continuesWord(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Takes ASCII digits only, where QChar::isDigit would also accept the decimal digits of other
// scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// A recursive-descent parser over a list of tokens made in one pass first.
// The first problem found stops it.
class GroupExpression::Parser
{
public:
    Parser(const QString &text, GroupExpression &result) : text(text), result(result) {}

    // Sets result.root only after the whole text has been used, so a valid start followed by a
    // stray token leaves the expression invalid.
    void run()
    {
        if (!tokenize())
            return;
        // A lone End token means the text was empty or all white space; the error then points at
        // character 1.
        if (tokens.size() == 1) {
            fail(0, QStringLiteral("the expression is empty"));
            return;
        }
        const int root = parseOr(0);
        if (root < 0)
            return;
        // parseOr stops at the first token it cannot use: in fear > 1 calm that is calm, reported
        // at character 10.
        if (current().type != Token::End) {
            fail(current().position,
                 QStringLiteral("expected 'and', 'or' or the end, found %1").arg(describe()));
            return;
        }
        result.root = root;
    }

private:
    // Runs over the whole text before any parsing, so an unexpected character near the end is
    // reported even when an earlier token is out of place.
    bool tokenize()
    {
        const qsizetype length = text.size();
        qsizetype at = 0;
        while (at < length) {
            const QChar c = text.at(at);
            if (c.isSpace()) {
                ++at;
                continue;
            }
            Token token;
            token.position = at;
            if (startsWord(c)) {
                qsizetype end = at + 1;
                while (end < length && continuesWord(text.at(end)))
                    ++end;
                token.type = Token::Word;
                token.text = text.mid(at, end - at);
                at = end;
            } else if (c == QLatin1Char('\'')) {
                // readQuoted and readNumber move at forward themselves, and have already recorded
                // the error when they return false.
                if (!readQuoted(at, token))
                    return false;
            } else if (isDigit(c) || c == QLatin1Char('.') || c == QLatin1Char('-') ||
                       c == QLatin1Char('+')) {
                // A sign is part of the number, as the language has no arithmetic: x > -0.5 gives
                // the tokens x, > and -0.5.
                if (!readNumber(at, token))
                    return false;
            } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
                token.type = c == QLatin1Char('(') ? Token::Open : Token::Close;
                token.text = c;
                ++at;
            } else if (QStringLiteral("<>=!~").contains(c)) {
                // Takes the longer operator where there is one. The text =< is none, so it becomes
                // = and then <, and the parser fails at the <, where it expects a value.
                const bool twoCharacters =
                    c != QLatin1Char('~') && at + 1 < length && text.at(at + 1) == QLatin1Char('=');
                token.type = Token::Operator;
                token.text = text.mid(at, twoCharacters ? 2 : 1);
                if (token.text == QLatin1String("!")) {
                    fail(at, QStringLiteral("'!' stands only in '!='"));
                    return false;
                }
                at += token.text.size();
            } else {
                fail(at, QStringLiteral("unexpected character '%1'").arg(c));
                return false;
            }
            tokens.push_back(token);
        }
        Token end;
        end.position = length;
        tokens.push_back(end);
        return true;
    }

    // Expects at on the opening quote and leaves it just behind the closing one. Two quotes in a
    // row inside the text become one and reading goes on, so 'a''b' yields a'b.
    bool readQuoted(qsizetype &at, Token &token)
    {
        const qsizetype start = at;
        QString content;
        ++at;
        while (at < text.size()) {
            const QChar c = text.at(at);
            if (c == QLatin1Char('\'')) {
                if (at + 1 < text.size() && text.at(at + 1) == QLatin1Char('\'')) {
                    content += c;
                    at += 2;
                    continue;
                }
                ++at;
                token.type = Token::Quoted;
                token.text = content;
                return true;
            }
            content += c;
            ++at;
        }
        // Points at the opening quote, since the end of the text would not show which quote is
        // open.
        fail(start, QStringLiteral("the quote opened here is never closed"));
        return false;
    }

    // Reads an optional sign, digits with at most one point and an optional exponent. Digits on
    // both sides of the point count together, so .5 passes the digit check while a lone sign or
    // point fails it.
    bool readNumber(qsizetype &at, Token &token)
    {
        const qsizetype start = at;
        const qsizetype length = text.size();
        qsizetype end = at;
        if (text.at(end) == QLatin1Char('-') || text.at(end) == QLatin1Char('+'))
            ++end;
        qsizetype digits = 0;
        while (end < length && isDigit(text.at(end))) {
            ++end;
            ++digits;
        }
        if (end < length && text.at(end) == QLatin1Char('.')) {
            ++end;
            while (end < length && isDigit(text.at(end))) {
                ++end;
                ++digits;
            }
        }
        if (digits == 0) {
            fail(start, QStringLiteral("a number needs a digit"));
            return false;
        }
        if (end < length &&
            (text.at(end) == QLatin1Char('e') || text.at(end) == QLatin1Char('E'))) {
            // An e belongs to the number only when a digit follows, after a sign if there is one.
            // In 2e-3 the end moves past the 3; in 2em the number stays 2 and em becomes a word.
            qsizetype exponent = end + 1;
            if (exponent < length &&
                (text.at(exponent) == QLatin1Char('-') || text.at(exponent) == QLatin1Char('+')))
                ++exponent;
            if (exponent < length && isDigit(text.at(exponent))) {
                end = exponent;
                while (end < length && isDigit(text.at(end)))
                    ++end;
            }
        }
        token.type = Token::Number;
        token.text = text.mid(start, end - start);
        bool ok = false;
        token.number = token.text.toDouble(&ok);
        // A value too large for a double, such as 1e999, is refused here, so no node compares
        // against an infinity.
        if (!ok || !std::isfinite(token.number)) {
            fail(start, QStringLiteral("the number %1 is out of range").arg(token.text));
            return false;
        }
        at = end;
        return true;
    }

    // Stays in range because next moves only past tokens that were recognised, and End is never
    // one of them. The reference stays good during parsing, when the token list no longer changes.
    const Token &current() const { return tokens.at(next); }

    // Checking the type keeps a quoted text from ever being a keyword, so 'not' > 0.2 compares an
    // emotion of that name.
    bool isKeyword(const Token &token, const char *keyword) const
    {
        return token.type == Token::Word &&
               token.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
    }

    // Describes the current token, so it has to be called before next moves on.
    QString describe() const
    {
        const Token &token = current();
        switch (token.type) {
        case Token::End:
            return QStringLiteral("the end");
        case Token::Quoted:
            return QStringLiteral("a quoted text");
        default:
            return QLatin1Char('\'') + token.text + QLatin1Char('\'');
        }
    }

    // Takes a position counted from 0 and stores it counted from 1. A second call would overwrite
    // the first error, so callers give up right after failing.
    void fail(qsizetype position, const QString &what)
    {
        result.errorPosition = int(position) + 1;
        result.error =
            QStringLiteral("syntax error at character %1: %2").arg(result.errorPosition).arg(what);
    }

    // Children are added before their parent, so a child's index is smaller than its parent's and
    // the root comes last. Indices, unlike pointers, stay good when the vector grows.
    int add(Node node)
    {
        result.nodes.push_back(std::move(node));
        return int(result.nodes.size()) - 1;
    }

    // A chain of one operator becomes one node with every operand as a
    // child, so a long chain costs no depth.
    int parseOr(int depth) { return parseChain(depth, "or", Kind::Or, &Parser::parseAnd); }

    // Serves as the operand of or, which makes and bind tighter: x > 1 or x < 0 and y > 2 becomes
    // an Or of x > 1 and an And of the other two.
    int parseAnd(int depth) { return parseChain(depth, "and", Kind::And, &Parser::parseUnary); }

    // Returns a lone operand as it is, without a node around it. Three plain comparisons joined by
    // or become nodes 0, 1 and 2, and node 3 lists them as its children.
    int parseChain(int depth, const char *keyword, Kind kind, int (Parser::*operand)(int))
    {
        const int first = (this->*operand)(depth);
        if (first < 0 || !isKeyword(current(), keyword))
            return first;
        Node chain;
        chain.kind = kind;
        chain.children.push_back(first);
        while (isKeyword(current(), keyword)) {
            ++next;
            const int another = (this->*operand)(depth);
            // Operands added so far stay in the result until parse clears them.
            if (another < 0)
                return -1;
            chain.children.push_back(another);
        }
        return add(std::move(chain));
    }

    // depth counts the nots and parentheses around the current token. With MaximumDepth at 200 the
    // 201st is refused before the recursion goes further, while a plain comparison is still
    // accepted at depth 200.
    int parseUnary(int depth)
    {
        const Token &token = current();
        const bool opens = isKeyword(token, "not") || token.type == Token::Open;
        if (opens && depth >= MaximumDepth) {
            fail(token.position, QStringLiteral("nested more than %1 deep").arg(MaximumDepth));
            return -1;
        }
        if (isKeyword(token, "not")) {
            ++next;
            // Calling parseUnary instead of parseOr keeps the operand short: in not x > 1 and y >
            // 2 the not covers only x > 1.
            const int operand = parseUnary(depth + 1);
            if (operand < 0)
                return -1;
            Node negation;
            negation.kind = Kind::Not;
            negation.children.push_back(operand);
            return add(std::move(negation));
        }
        if (token.type == Token::Open) {
            // Kept so that a missing ) can be reported together with the place of its (.
            const qsizetype opened = token.position;
            ++next;
            const int inside = parseOr(depth + 1);
            if (inside < 0)
                return -1;
            if (current().type != Token::Close) {
                fail(current().position,
                     QStringLiteral("expected ')' to close the '(' at character %1, found %2")
                         .arg(opened + 1)
                         .arg(describe()));
                return -1;
            }
            // Parentheses leave no node of their own; the shape of the tree already holds the
            // grouping.
            ++next;
            return inside;
        }
        return parseComparison();
    }

    // The first token decides the form. A word that is not one of the keywords, or a quoted text,
    // is taken as an emotion name, so a misspelt keyword is noticed only later: gaol ~ 'exit'
    // fails at the ~, where a number comparison is expected.
    int parseComparison()
    {
        const Token subject = current();
        // not needs no test here, because parseUnary has already taken it.
        const bool keyword = isKeyword(subject, "and") || isKeyword(subject, "or");
        if ((subject.type != Token::Word && subject.type != Token::Quoted) || keyword) {
            fail(subject.position,
                 QStringLiteral("expected a comparison, found %1").arg(describe()));
            return -1;
        }
        ++next;
        Node node;
        if (isKeyword(subject, "x") || isKeyword(subject, "y")) {
            node.kind = isKeyword(subject, "x") ? Kind::X : Kind::Y;
            return parseNumberComparison(subject, node);
        }
        if (isKeyword(subject, "strongest")) {
            node.kind = Kind::Strongest;
            if (!parseEquality(subject, node, QStringLiteral("= == or !=")))
                return -1;
            const Token &name = current();
            if (name.type != Token::Quoted && name.type != Token::Word) {
                fail(name.position,
                     QStringLiteral("expected an emotion name, found %1").arg(describe()));
                return -1;
            }
            ++next;
            node.text = name.text;
            useEmotion(name.text);
            return add(std::move(node));
        }
        if (isKeyword(subject, "goal") || isKeyword(subject, "belief") ||
            isKeyword(subject, "id")) {
            const bool id = isKeyword(subject, "id");
            const Token &operation = current();
            // With ~ the node keeps its default comparison, which evaluate does not read for the
            // kinds that test for contained text.
            if (operation.type == Token::Operator && operation.text == QLatin1String("~")) {
                ++next;
                node.kind =
                    id ? Kind::IdContains
                       : (isKeyword(subject, "goal") ? Kind::GoalContains : Kind::BeliefContains);
            } else if (id) {
                node.kind = Kind::IdEquals;
                if (!parseEquality(subject, node, QStringLiteral("~ = == or !=")))
                    return -1;
            } else {
                fail(operation.position, QStringLiteral("expected ~ after '%1', found %2")
                                             .arg(subject.text, describe()));
                return -1;
            }
            // Unlike after strongest, a bare word is refused: goal ~ exit fails at exit.
            if (current().type != Token::Quoted) {
                fail(current().position,
                     QStringLiteral("expected a quoted text, found %1").arg(describe()));
                return -1;
            }
            node.text = current().text;
            ++next;
            return add(std::move(node));
        }
        node.kind = Kind::Emotion;
        node.text = subject.text;
        useEmotion(subject.text);
        return parseNumberComparison(subject, node);
    }

    // The operator, for =, == and != only.
    bool parseEquality(const Token &subject, Node &node, const QString &allowed)
    {
        const std::optional<Comparison> comparison = comparisonOf(current());
        // An empty optional differs from both values, so a token that is no comparison fails here
        // too and the dereference below has a value.
        if (comparison != Comparison::Equal && comparison != Comparison::NotEqual) {
            fail(current().position, QStringLiteral("expected %1 after '%2', found %3")
                                         .arg(allowed, subject.text, describe()));
            return false;
        }
        node.comparison = *comparison;
        ++next;
        return true;
    }

    // Completes a node whose kind, and for an emotion its text, the caller has set. The node is
    // moved into the result, so the caller must not use it afterwards.
    int parseNumberComparison(const Token &subject, Node &node)
    {
        const std::optional<Comparison> comparison = comparisonOf(current());
        if (!comparison) {
            fail(current().position,
                 QStringLiteral("expected one of < <= > >= = == != after '%1', found %2")
                     .arg(subject.text, describe()));
            return -1;
        }
        node.comparison = *comparison;
        // Copied so that the message below can still name the operator after next has moved past
        // it.
        const QString operation = current().text;
        ++next;
        if (current().type != Token::Number) {
            fail(current().position, QStringLiteral("expected a number after '%1', found %2")
                                         .arg(operation, describe()));
            return -1;
        }
        node.number = current().number;
        ++next;
        return add(std::move(node));
    }

    // Gives nothing for ~ as well as for tokens that are no operator, which is how callers reject
    // it where a comparison is needed.
    static std::optional<Comparison> comparisonOf(const Token &token)
    {
        if (token.type != Token::Operator)
            return std::nullopt;
        if (token.text == QLatin1String("<"))
            return Comparison::Less;
        if (token.text == QLatin1String("<="))
            return Comparison::LessOrEqual;
        if (token.text == QLatin1String(">"))
            return Comparison::Greater;
        if (token.text == QLatin1String(">="))
            return Comparison::GreaterOrEqual;
        if (token.text == QLatin1String("=") || token.text == QLatin1String("=="))
            return Comparison::Equal;
        if (token.text == QLatin1String("!="))
            return Comparison::NotEqual;
        return std::nullopt;
    }

    // The test respects case, as evaluate does when it compares names, so Fear and fear are listed
    // as two emotions.
    void useEmotion(const QString &name)
    {
        if (!result.emotionNames.contains(name))
            result.emotionNames.append(name);
    }

    // Refer to the argument and the result of parse; the parser lives only within that call.
    const QString &text;
    GroupExpression &result;
    std::vector<Token> tokens;
    std::size_t next = 0;
};

GroupExpression GroupExpression::parse(const QString &text)
{
    GroupExpression expression;
    expression.text = text;
    Parser(text, expression).run();
    // Drops what a failed parse left behind, so an invalid expression lists no emotion names. Its
    // text, error and position stay for the caller.
    if (expression.root < 0) {
        expression.nodes.clear();
        expression.emotionNames.clear();
    }
    return expression;
}

bool GroupExpression::matches(const Agent &agent) const
{
    return root >= 0 && evaluate(root, agent);
}

// Or and And stop at the first child that settles the answer. The recursion goes only as deep as
// the nesting that parse accepted, since a long chain widens a node instead.
bool GroupExpression::evaluate(int index, const Agent &agent) const
{
    const Node &node = nodes[std::size_t(index)];
    switch (node.kind) {
    case Kind::Or:
        for (int child : node.children) {
            if (evaluate(child, agent))
                return true;
        }
        return false;
    case Kind::And:
        for (int child : node.children) {
            if (!evaluate(child, agent))
                return false;
        }
        return true;
    case Kind::Not:
        // Turns the plain answer round, so missing data can match: an agent without fear fails
        // both fear > 0.5 and fear <= 0.5, but passes not fear > 0.5.
        return !evaluate(node.children.front(), agent);
    case Kind::Emotion:
        for (const Emotion *emotion : agent.getEmotions()) {
            if (emotion->getName() == node.text)
                return compare(emotion->getIntensity(), node.comparison, node.number);
        }
        return false;
    case Kind::X:
        return compare(agent.getPosition().x(), node.comparison, node.number);
    case Kind::Y:
        return compare(agent.getPosition().y(), node.comparison, node.number);
    case Kind::Strongest: {
        const Emotion *strongest = agent.getDominantEmotion();
        // Compares two truth values, which covers = and != at once. If calm is strongest,
        // strongest != calm gives true == false and fails, while strongest != fear gives false ==
        // false and matches.
        return strongest &&
               (strongest->getName() == node.text) == (node.comparison == Comparison::Equal);
    }
    case Kind::GoalContains:
        for (const QString &goal : agent.getGoals()) {
            if (goal.contains(node.text, Qt::CaseInsensitive))
                return true;
        }
        return false;
    case Kind::BeliefContains:
        for (const QString &belief : agent.getBeliefs()) {
            if (belief.contains(node.text, Qt::CaseInsensitive))
                return true;
        }
        return false;
    case Kind::IdContains:
        return agent.getId().contains(node.text, Qt::CaseInsensitive);
    case Kind::IdEquals:
        return (agent.getId() == node.text) == (node.comparison == Comparison::Equal);
    }
    // Reached only by a value outside Kind, as each case above returns.
    return false;
}

bool GroupExpression::compare(double value, Comparison comparison, double number)
{
    // A value that is not a number matches no comparison, != included.
    if (std::isnan(value))
        return false;
    switch (comparison) {
    case Comparison::Less:
        return value < number;
    case Comparison::LessOrEqual:
        return value <= number;
    case Comparison::Greater:
        return value > number;
    case Comparison::GreaterOrEqual:
        return value >= number;
    case Comparison::Equal:
        // Exact, without a tolerance: an intensity computed as 0.1 + 0.2 does not equal 0.3.
        return value == number;
    case Comparison::NotEqual:
        return value != number;
    }
    return false;
}
