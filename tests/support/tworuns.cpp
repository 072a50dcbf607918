/*
 * Holds two fixed runs whose frame times never coincide and that share one agent, a1.
 */
#include "tworuns.h"

QStringList TwoRuns::framesA()
{
    return {QStringLiteral("0: a1 happy=0.5 +eat | a2 fear=1"),
            QStringLiteral("1: a1 happy=0.7 +eat | a2 fear=0.5"),
            QStringLiteral("2: a1 happy=0.9 +rest | a2 fear=0.2")};
}

QStringList TwoRuns::framesB()
{
    return {QStringLiteral("0.5: a3 anger=0.4 | a1 happy=0.1"),
            QStringLiteral("1.5: a3 anger=0.8 | a1 fear=0.6")};
}
