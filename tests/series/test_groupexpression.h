/*
 * Declares Qt Test slots for group expressions; Qt Test runs a slot whose name ends in _data
 * first, then its namesake once per row added there.
 */
#ifndef TEST_GROUPEXPRESSION_H
#define TEST_GROUPEXPRESSION_H

#include <QObject>

// Parsing group expressions and evaluating them against single agents.
class TestGroupExpression : public QObject
{
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
    void syntaxErrors_data();
    void syntaxErrors();
    void nestingUpToTheLimitParses();
    void longExpressionParsesAndEvaluates();
    void emotionNamesInOrderOfFirstUse();
    void invalidExpressionMatchesNothing();
    void anyTextParsesOrPointsIntoIt();
};

#endif
