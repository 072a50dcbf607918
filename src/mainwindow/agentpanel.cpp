/*
 * Fills the widgets of a ready-made form box with one agent's state, or empties them. The
 * constructor looks the widgets up by object name and makes the box its parent; a later show
 * replaces what the one before it wrote.
 */
#include "agentpanel.h"

#include "agent.h"
#include "emotion.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTextBrowser>

namespace {

QString number(qreal value)
{
    // Six significant digits: 0.12345678 reads 0.123457, and 1234567 turns into 1.23457e+06.
    return QString::number(value, 'g', 6);
}

} // namespace

AgentPanel::AgentPanel(QGroupBox *box)
    : QObject(box), idLabel(box->findChild<QLabel *>(QStringLiteral("nAgentLabel"))),
      position(box->findChild<QTextBrowser *>(QStringLiteral("coordsTextBrowser"))),
      goals(box->findChild<QListWidget *>(QStringLiteral("goalListWidget"))),
      emotions(box->findChild<QListWidget *>(QStringLiteral("emotionListWidget"))),
      beliefs(box->findChild<QListWidget *>(QStringLiteral("beliefsListWidget")))
{
}

void AgentPanel::show(const Agent *agent)
{
    // A null agent leaves the box as it was, rather than emptying it.
    if (!agent)
        return;
    idLabel->setText(agent->getId());
    position->setText(number(agent->getPosition().x()) + ' ' + number(agent->getPosition().y()));
    goals->clear();
    goals->addItems(agent->getGoals());
    emotions->clear();
    for (const Emotion *emotion : agent->getEmotions())
        emotions->addItem(emotion->getName() + ' ' + number(emotion->getIntensity()));
    beliefs->clear();
    beliefs->addItems(agent->getBeliefs());
}

void AgentPanel::showAbsent(const QString &id)
{
    // Comes first, since it empties the id label too, which gets its text next.
    clear();
    idLabel->setText(tr("%1 (absent now)").arg(id));
}

void AgentPanel::clear()
{
    idLabel->clear();
    position->clear();
    goals->clear();
    emotions->clear();
    beliefs->clear();
}
