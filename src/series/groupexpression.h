#ifndef GROUPEXPRESSION_H
#define GROUPEXPRESSION_H

#include <QString>
#include <QStringList>

#include <vector>

class Agent;

// A test that picks a group of agents, parsed once from text such as
//   fear > 0.5 and (goal ~ 'exit' or not strongest = calm)
// and then evaluated against one agent at one frame. The language:
//   EMOTION op NUMBER  op is one of < <= > >= = == !=; an agent without the
//                      emotion, or whose intensity is not a number, never
//                      matches; of two emotions with one name the first counts
//   x op NUMBER, y op NUMBER       the position in area coordinates
//   strongest = NAME   (or == and !=) the emotion the map colours the agent
//                      by; an agent without emotions never matches
//   goal ~ 'text', belief ~ 'text', id ~ 'text'   contains, ignoring case
//   id = 'text'        (or == and !=) the whole id, case included
//   not, and, or, parentheses: not binds tightest, then and, then or.
// Keywords ignore case, emotion names do not. A name that is not one word of
// letters, digits and underscores starting with a letter or an underscore, or
// that is a keyword, is quoted: 'x' > 0.2. In quotes a quote is written twice:
// goal ~ 'don''t panic'. Numbers are written with a point: -0.5, 1e-3.
class GroupExpression
{
public:
    // Deeper nesting of parentheses and nots is refused, so that neither
    // parsing nor evaluating can run out of stack.
    static constexpr int MaximumDepth = 200;

    // An invalid expression without an error message.
    GroupExpression() = default;
    static GroupExpression parse(const QString &text);

    bool isValid() const { return root >= 0; }
    QString getText() const { return text; }
    // "syntax error at character N: what went wrong", N counting from 1 (one
    // past the last character when the text ends too early); empty when valid.
    QString getError() const { return error; }
    // The N of the error message; 0 when valid.
    int getErrorPosition() const { return errorPosition; }

    // False for every agent when the expression is invalid.
    bool matches(const Agent &agent) const;

    // The emotion names compared or asked for as strongest, each once, in the
    // order of first use: one that the recording never holds matches nothing.
    QStringList getEmotionNames() const { return emotionNames; }

private:
    class Parser;

    enum class Kind
    {
        Or,
        And,
        Not,
        Emotion,
        X,
        Y,
        Strongest,
        GoalContains,
        BeliefContains,
        IdContains,
        IdEquals
    };
    enum class Comparison
    {
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Equal,
        NotEqual
    };

    struct Node
    {
        Kind kind = Kind::Or;
        Comparison comparison = Comparison::Equal;
        double number = 0;
        QString text;
        std::vector<int> children;
    };

    bool evaluate(int index, const Agent &agent) const;
    static bool compare(double value, Comparison comparison, double number);

    QString text;
    std::vector<Node> nodes;
    int root = -1;
    QString error;
    int errorPosition = 0;
    QStringList emotionNames;
};

#endif
