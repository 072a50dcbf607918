/*
 * Turns typed expressions and shapes drawn on a map into groups, and shows the outcome in the
 * list, the counts and the dimming of the maps. User input goes to the AgentGroups model first;
 * its changed signal then refills the list and renews maps and counts, while currentChanged renews
 * the field and the counts. The panel keeps a count text per run, so that a new frame on one map
 * leaves the other runs uncounted. Maps and data are held by QPointer and may vanish between two
 * calls of setRuns.
 */
#include "grouppanel.h"

#include "agent.h"
#include "agentgroups.h"
#include "emotion.h"
#include "frame.h"
#include "groupexpression.h"
#include "groupmembers.h"
#include "mappingrawdata.h"
#include "spacialandtemporalmapwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

GroupPanel::GroupPanel(QWidget *parent) : QWidget(parent), groups(new AgentGroups(this))
{
    setObjectName(QStringLiteral("groupPanel"));
    setWindowTitle(tr("Groups"));
    field = new QLineEdit;
    field->setObjectName(QStringLiteral("groupField"));
    field->setPlaceholderText(tr("e.g. fear > 0.5 and goal ~ 'exit'"));
    field->setClearButtonEnabled(true);
    message = new QLabel;
    message->setObjectName(QStringLiteral("groupMessage"));
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color: #a00"));
    count = new QLabel;
    count->setObjectName(QStringLiteral("groupCount"));
    list = new QListWidget;
    list->setObjectName(QStringLiteral("groupList"));
    // A finished edit arrives as itemChanged, the same signal a click on the check box gives.
    list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    deleteButton = new QPushButton(tr("Delete"));
    deleteButton->setObjectName(QStringLiteral("groupDeleteButton"));
    averageButton = new QPushButton(tr("Group average"));
    averageButton->setObjectName(QStringLiteral("groupAverageButton"));
    sharesButton = new QPushButton(tr("Group shares"));
    sharesButton->setObjectName(QStringLiteral("groupSharesButton"));

    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(new QLabel(tr("Group")));
    fieldRow->addWidget(field, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fieldRow);
    layout->addWidget(message);
    layout->addWidget(count);
    layout->addWidget(list, 1);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(averageButton);
    buttonRow->addWidget(sharesButton);
    buttonRow->addStretch(1);
    buttonRow->addWidget(deleteButton);
    layout->addLayout(buttonRow);
    fillList();

    connect(field, &QLineEdit::returnPressed, this, &GroupPanel::addExpression);
    connect(deleteButton, &QPushButton::clicked, this, &GroupPanel::removeCurrent);
    connect(averageButton, &QPushButton::clicked, this, [this] { requestPlot(false); });
    connect(sharesButton, &QPushButton::clicked, this, [this] { requestPlot(true); });
    connect(list, &QListWidget::itemChanged, this, &GroupPanel::itemChanged);
    // Picking a row only tells the model; the field and the counts follow from the model's
    // currentChanged.
    connect(list, &QListWidget::currentRowChanged, groups, &AgentGroups::setCurrent);
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
        deleteButton->setEnabled(row >= 0);
        averageButton->setEnabled(row >= 0);
        sharesButton->setEnabled(row >= 0);
    });
    connect(groups, &AgentGroups::currentChanged, this,
            [this](const QString &, const QString &expression) {
                // A group of ids has no expression, and picking one leaves the field's text alone.
                if (!expression.isEmpty())
                    field->setText(expression);
            });
    connect(groups, &AgentGroups::changed, this, &GroupPanel::fillList);
    connect(groups, &AgentGroups::changed, this, &GroupPanel::refreshMaps);
    connect(groups, &AgentGroups::currentChanged, this, &GroupPanel::currentGroupChanged);
    connect(groups, &AgentGroups::currentChanged, this, &GroupPanel::updateCount);
}

// Replaces the runs: cuts the old maps off, connects the new ones, then gives them the present
// dimming and counts.
void GroupPanel::setRuns(const QList<Run> &newRuns)
{
    for (const Shown &run : std::as_const(runs)) {
        // A map that stays open comes in again with the new runs. Without this it would be
        // connected twice, and one drawn shape would add two groups. The pointer is null when the
        // map is already gone.
        if (run.map)
            disconnect(run.map, nullptr, this, nullptr);
    }
    runs.clear();
    for (const Run &run : newRuns) {
        if (!run.map || !run.data)
            continue;
        // The count starts empty; refreshMaps at the end fills it.
        runs.append({run.caption, run.map, run.data, QString()});
        SpacialAndTemporalMapWidget *map = run.map;
        connect(map, &SpacialAndTemporalMapWidget::frameShown, this,
                [this, map] { updateCountOf(map); });
        // The filter signal recounts every run, unlike frameShown above, which recounts just the
        // map it came from.
        connect(run.map, &SpacialAndTemporalMapWidget::emotionFilterChanged, this,
                &GroupPanel::updateCount);
        connect(run.map, &SpacialAndTemporalMapWidget::agentsEnclosed, this, &GroupPanel::addIds);
    }
    refreshMaps();
}

QString GroupPanel::getMessage() const
{
    return message->text();
}

QString GroupPanel::getCount() const
{
    return count->text();
}

void GroupPanel::addExpression()
{
    // The field is parsed before the model is touched, so a faulty expression changes the message
    // and no group.
    const GroupExpression expression = GroupExpression::parse(field->text());
    if (!expression.isValid()) {
        message->setText(expression.getError());
        // Emptied so that emotionsChanged does not write a notice over the error.
        noticed.clear();
        return;
    }
    // Remembered even when the group exists already, since the message is about this expression
    // either way.
    noticed = field->text();
    message->setText(missingNotice(expression));
    // The same expression again picks its group instead of adding a copy.
    if (const int existing = groups->indexOfExpression(field->text()); existing >= 0) {
        // The list's row signal makes the group current in the model.
        list->setCurrentRow(existing);
        return;
    }
    groups->add(AgentGroup::fromExpression(field->text().simplified(), expression));
}

void GroupPanel::addIds(const QStringList &ids)
{
    // A shape around nobody adds no group; the message says so instead.
    if (ids.isEmpty()) {
        message->setText(tr("No agent inside the shape."));
        noticed.clear();
        return;
    }
    message->clear();
    // The notice of an earlier expression must not come back with the next emotionsChanged.
    noticed.clear();
    groups->add(AgentGroup::fromIds(groups->nextName(), ids));
}

void GroupPanel::emotionsChanged()
{
    // Parsed anew from the remembered text, not from the field, which the user may have edited
    // since.
    if (!noticed.isEmpty())
        message->setText(missingNotice(GroupExpression::parse(noticed)));
}

void GroupPanel::removeCurrent()
{
    groups->remove(groups->getCurrent());
}

void GroupPanel::updateCount()
{
    // A negative index means no current group: the counts become empty and showCount leaves their
    // lines out.
    const int current = groups->getCurrent();
    for (Shown &run : runs)
        run.count = current < 0 ? QString() : countIn(run, current);
    showCount();
}

void GroupPanel::updateCountOf(const SpacialAndTemporalMapWidget *map)
{
    // Works like updateCount for a single run; the others keep their stored text, which showCount
    // joins again.
    const int current = groups->getCurrent();
    for (Shown &run : runs) {
        if (run.map == map)
            run.count = current < 0 ? QString() : countIn(run, current);
    }
    showCount();
}

void GroupPanel::showCount()
{
    QStringList lines;
    for (const Shown &run : std::as_const(runs)) {
        // The caption depends on how many runs are open, not on how many have a count: with two
        // open and one without a frame, the line still reads like "A: 3 of 10 agents".
        if (!run.count.isEmpty())
            lines << (runs.size() > 1 ? run.caption + QStringLiteral(": ") + run.count : run.count);
    }
    count->setText(lines.join(QLatin1Char('\n')));
}

QString GroupPanel::countIn(const Shown &run, int current) const
{
    // value() gives null for an index that has no frame, where at() would fail. The run then has
    // an empty count.
    const Frame *frame =
        run.map && run.data ? run.data->getFrames().value(run.map->getShownFrameIndex()) : nullptr;
    if (!frame)
        return QString();
    // Agents the legend hides are neither members nor counted.
    const SpacialAndTemporalMapWidget *map = run.map;
    // An agent without a dominant emotion is looked up under the empty name. The same test serves
    // the total and the group's count, so that both leave out the same agents.
    const auto counted = [map](const Agent &agent) {
        const Emotion *strongest = agent.getDominantEmotion();
        return !map->isEmotionHidden(strongest ? strongest->getName() : QString());
    };
    int all = 0;
    for (const Agent *agent : frame->getAgents())
        all += counted(*agent) ? 1 : 0;
    const int members = groups->countInFrame(current, *frame, counted);
    // The total picks the wording, not the members: "0 of 1 agent", but "1 of 2 agents".
    return all == 1 ? tr("%1 of 1 agent").arg(members)
                    : tr("%1 of %2 agents").arg(members).arg(all);
}

// Say the expression names fear and joy, run A lacks both and run B lacks joy. The lists are
// [fear, joy] and [joy], so joy is missing everywhere and fear only in A: "No agent has joy, so it
// matches nothing. No agent of A has fear."
QString GroupPanel::missingNotice(const GroupExpression &expression) const
{
    // One list per run, in the order of runs, because the loop below uses one index for both. A
    // run whose data is gone gets an empty list to keep the places aligned.
    QList<QStringList> missing;
    for (const Shown &run : std::as_const(runs))
        missing.append(run.data ? GroupMembers::missingEmotionNames(expression, *run.data)
                                : QStringList());
    // Names no run has match nothing at all; the others only in some runs.
    QStringList nowhere;
    for (const QString &name : expression.getEmotionNames()) {
        // all_of is true for an empty range, so without the isEmpty test every name would be
        // called missing when no run is open.
        const bool inNone = !missing.isEmpty() && std::all_of(missing.cbegin(), missing.cend(),
                                                              [&name](const QStringList &names) {
                                                                  return names.contains(name);
                                                              });
        if (inNone && !nowhere.contains(name))
            nowhere << name;
    }
    QStringList notices;
    if (!nowhere.isEmpty())
        notices << tr("No agent has %1, so it matches nothing.")
                       .arg(nowhere.join(QStringLiteral(", ")));
    for (qsizetype i = 0; i < runs.size(); ++i) {
        QStringList own;
        for (const QString &name : missing.at(i)) {
            // Names already told as missing everywhere are not repeated for the single run, and a
            // name used twice is told once.
            if (!nowhere.contains(name) && !own.contains(name))
                own << name;
        }
        if (!own.isEmpty())
            notices << tr("No agent of %1 has %2.")
                           .arg(runs.at(i).caption, own.join(QStringLiteral(", ")));
    }
    return notices.join(QLatin1Char(' '));
}

void GroupPanel::fillList()
{
    // Clearing and refilling would otherwise emit currentRowChanged and itemChanged, which write
    // back into the model while the list is being built from it.
    const QSignalBlocker blocker(list);
    list->clear();
    for (int i = 0; i < groups->count(); ++i) {
        const AgentGroup &group = groups->at(i);
        auto *item = new QListWidgetItem(group.getName(), list);
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
        item->setCheckState(group.isShown() ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(group.describe());
    }
    list->setCurrentRow(groups->getCurrent());
    deleteButton->setEnabled(groups->getCurrent() >= 0);
}

void GroupPanel::itemChanged(QListWidgetItem *item)
{
    // Read first: a change to the list fills it anew and deletes the item.
    const int index = list->row(item);
    // The signal does not tell whether the box or the name changed, so both are read and both are
    // passed on.
    const bool shown = item->checkState() == Qt::Checked;
    const QString name = item->text();
    groups->setShown(index, shown);
    groups->rename(index, name);
    // An empty name is refused: the list shows the name kept.
    if (index >= 0 && index < groups->count() && name != groups->at(index).getName())
        fillList();
}

void GroupPanel::refreshMaps()
{
    const AgentGroups *model = groups;
    for (const Shown &run : std::as_const(runs)) {
        // The query asks the model each time it is called, instead of holding a copy of the
        // groups.
        if (run.map)
            run.map->setDimmedQuery([model](const Agent &agent) { return model->dims(agent); });
    }
    // Needed by both callers: a changed group may hold other agents, and setRuns has just emptied
    // the counts.
    updateCount();
}

void GroupPanel::requestPlot(bool shares)
{
    const int index = groups->getCurrent();
    // Without a current group nothing is emitted.
    if (index >= 0 && index < groups->count())
        emit plotRequested(shares, groups->at(index));
}
