/*
 * Stores texts and list pairs in deques, whose appends leave earlier elements' addresses valid.
 */
#include "sharedtexts.h"

const QString *SharedTexts::keep(const QString &text)
{
    return &texts.emplace_back(text);
}

const Agent::Lists *SharedTexts::keep(const QStringList &goals, const QStringList &beliefs)
{
    return &lists.emplace_back(Agent::Lists{goals, beliefs});
}
