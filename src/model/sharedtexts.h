#ifndef SHAREDTEXTS_H
#define SHAREDTEXTS_H

#include "agent.h"

#include <QString>
#include <QStringList>

#include <deque>

// The texts and the goal and belief lists that the agents of one model point
// at, each kept once for as long as the model lives. Keeping more never
// moves what is kept, so a thread that shows the model may read through its
// pointers while the thread that reads the recording keeps more. Finding a
// text kept before is the keeper's business: only it looks things up.
class SharedTexts
{
public:
    const QString *keep(const QString &text);
    const Agent::Lists *keep(const QStringList &goals, const QStringList &beliefs);

    qsizetype textCount() const { return qsizetype(texts.size()); }
    qsizetype listCount() const { return qsizetype(lists.size()); }

private:
    std::deque<QString> texts;
    std::deque<Agent::Lists> lists;
};

#endif
