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
    connect(list, &QListWidget::currentRowChanged, groups, &AgentGroups::setCurrent);
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
        deleteButton->setEnabled(row >= 0);
        averageButton->setEnabled(row >= 0);
        sharesButton->setEnabled(row >= 0);
    });
    connect(groups, &AgentGroups::currentChanged, this,
            [this](const QString &, const QString &expression) {
                if (!expression.isEmpty())
                    field->setText(expression);
            });
    connect(groups, &AgentGroups::changed, this, &GroupPanel::fillList);
    connect(groups, &AgentGroups::changed, this, &GroupPanel::refreshMap);
    connect(groups, &AgentGroups::currentChanged, this, &GroupPanel::currentGroupChanged);
    connect(groups, &AgentGroups::currentChanged, this, &GroupPanel::updateCount);
}

void GroupPanel::setMap(SpacialAndTemporalMapWidget *newMap, MappingRawData *newData)
{
    map = newMap;
    data = newData;
    if (map) {
        connect(map, &SpacialAndTemporalMapWidget::frameShown, this, &GroupPanel::updateCount);
        connect(map, &SpacialAndTemporalMapWidget::emotionFilterChanged, this,
                &GroupPanel::updateCount);
        connect(map, &SpacialAndTemporalMapWidget::agentsEnclosed, this, &GroupPanel::addIds);
    }
    refreshMap();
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
    const GroupExpression expression = GroupExpression::parse(field->text());
    if (!expression.isValid()) {
        message->setText(expression.getError());
        return;
    }
    QString notice;
    if (data) {
        const QStringList missing = GroupMembers::missingEmotionNames(expression, *data);
        if (!missing.isEmpty())
            notice = tr("No agent has %1, so it matches nothing.")
                         .arg(missing.join(QStringLiteral(", ")));
    }
    message->setText(notice);
    groups->add(AgentGroup::fromExpression(groups->nextName(), expression));
}

void GroupPanel::addIds(const QStringList &ids)
{
    if (ids.isEmpty()) {
        message->setText(tr("No agent inside the shape."));
        return;
    }
    message->clear();
    groups->add(AgentGroup::fromIds(groups->nextName(), ids));
}

void GroupPanel::removeCurrent()
{
    groups->remove(groups->getCurrent());
}

void GroupPanel::updateCount()
{
    const int current = groups->getCurrent();
    const Frame *frame = map && data ? data->getFrames().value(map->getShownFrameIndex()) : nullptr;
    if (current < 0 || !frame) {
        count->clear();
        return;
    }
    // Agents the legend hides are neither members nor counted.
    const auto counted = [this](const Agent &agent) {
        const Emotion *strongest = agent.getDominantEmotion();
        return !map->isEmotionHidden(strongest ? strongest->getName() : QString());
    };
    int all = 0;
    for (const Agent *agent : frame->getAgents())
        all += counted(*agent) ? 1 : 0;
    const int members = groups->countInFrame(current, *frame, counted);
    count->setText(all == 1 ? tr("%1 of 1 agent").arg(members)
                            : tr("%1 of %2 agents").arg(members).arg(all));
}

void GroupPanel::fillList()
{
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
    const bool shown = item->checkState() == Qt::Checked;
    const QString name = item->text();
    groups->setShown(index, shown);
    groups->rename(index, name);
    // An empty name is refused: the list shows the name kept.
    if (index >= 0 && index < groups->count() && name != groups->at(index).getName())
        fillList();
}

void GroupPanel::refreshMap()
{
    if (!map)
        return;
    AgentGroups *model = groups;
    map->setDimmedQuery([model](const Agent &agent) { return model->dims(agent); });
    updateCount();
}

void GroupPanel::requestPlot(bool shares)
{
    const int index = groups->getCurrent();
    if (index < 0 || index >= groups->count())
        return;
    const AgentGroup &group = groups->at(index);
    if (group.isExpression()) {
        emit plotRequested(shares, group.getName(), group.getExpression().getText());
        return;
    }
    // A drawn group keeps its agents by id: an expression naming each one.
    QStringList terms;
    for (QString id : group.getIds())
        terms << QStringLiteral("id = '") + id.replace(QLatin1Char('\''), QStringLiteral("''")) +
                     QLatin1Char('\'');
    emit plotRequested(shares, group.getName(), terms.join(QStringLiteral(" or ")));
}
