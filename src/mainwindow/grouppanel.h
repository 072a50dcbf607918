#ifndef GROUPPANEL_H
#define GROUPPANEL_H

#include <QPointer>
#include <QStringList>
#include <QWidget>

class AgentGroups;
class MappingRawData;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class SpacialAndTemporalMapWidget;

// Groups of agents on the map, in a small window: a "Group" field takes an expression (Enter
// adds it as a group), a shape drawn on the map adds the agents inside it.
// Under the field: where an expression is wrong, which emotion names no
// agent has, and how many of the frame's agents the current group holds.
// The list names the groups: a double click renames, the box shows or
// hides, Delete removes. Shown groups stand out on the map, the rest fades.
class GroupPanel : public QWidget
{
    Q_OBJECT

public:
    explicit GroupPanel(QWidget *parent = nullptr);

    // The map whose agents are grouped, with its recording; null for none.
    void setMap(SpacialAndTemporalMapWidget *map, MappingRawData *data);
    AgentGroups *getGroups() const { return groups; }
    QString getMessage() const;
    QString getCount() const;

signals:
    // The current group: its name and its expression's text or its ids.
    void currentGroupChanged(const QString &name, const QString &expression,
                             const QStringList &ids);
    // "Group average" or "Group shares" of the current group: its name and an
    // expression that picks its agents (a drawn group's ids by id).
    void plotRequested(bool shares, const QString &name, const QString &expression);

public slots:
    // Parses the field's text and, when it reads, adds it as a group.
    void addExpression();
    void addIds(const QStringList &ids);
    void removeCurrent();
    // The count under the field for the map's frame on screen.
    void updateCount();

private:
    void fillList();
    void requestPlot(bool shares);
    void itemChanged(QListWidgetItem *item);
    void refreshMap();

    QPointer<SpacialAndTemporalMapWidget> map;
    QPointer<MappingRawData> data;
    AgentGroups *groups;
    QLineEdit *field;
    QLabel *message;
    QLabel *count;
    QListWidget *list;
    QPushButton *deleteButton;
    QPushButton *averageButton;
    QPushButton *sharesButton;
};

#endif
