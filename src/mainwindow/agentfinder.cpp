#include "agentfinder.h"

#include <QCompleter>
#include <QStringListModel>

AgentFinder::AgentFinder(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("agentFinder"));
    setPlaceholderText(tr("Find agent"));
    setClearButtonEnabled(true);
    // Fixed, with room for the clear button, which appears with the first
    // letter typed and would otherwise widen the field and push its
    // neighbours aside.
    setFixedWidth(sizeHint().width() * 3 / 4 + sizeHint().height());
    model = new QStringListModel(this);
    completer = new QCompleter(model, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    setCompleter(completer);
    connect(completer, qOverload<const QString &>(&QCompleter::activated), this,
            &AgentFinder::choose);
    connect(this, &QLineEdit::returnPressed, this, [this] { choose(text()); });
}

void AgentFinder::setIds(const QStringList &ids)
{
    QStringList choices;
    choices.reserve(ids.size());
    // Agents without an id cannot be asked for by name.
    for (const QString &id : ids) {
        if (!id.isEmpty())
            choices << id;
    }
    choices.removeDuplicates();
    model->setStringList(choices);
}

void AgentFinder::choose(const QString &id)
{
    if (!id.isEmpty())
        emit agentChosen(id);
}
