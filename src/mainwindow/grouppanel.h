#ifndef GROUPPANEL_H
#define GROUPPANEL_H

#include "agentgroup.h"

#include <QList>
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

// Groups of agents on the maps of the open runs, in a small window: a
// "Group" field takes an expression (Enter adds it as a group named by its
// text; the same expression again picks its group), a shape
// drawn on any run's map adds the agents inside it, kept by id.
// A group applies to every run: an expression is evaluated in each, a group
// of ids holds the agents of those ids in each.
// Under the field: where an expression is wrong, which emotion names no
// agent has, and how many of each run's agents on screen the current group
// holds. The list names the groups: a double click renames, the box shows or
// hides, Delete removes. Shown groups stand out on every map, the rest fades.
class GroupPanel : public QWidget
{
    Q_OBJECT

public:
    // One open run: its caption names it among several.
    struct Run
    {
        QString caption;
        SpacialAndTemporalMapWidget *map = nullptr;
        MappingRawData *data = nullptr;
    };

    explicit GroupPanel(QWidget *parent = nullptr);

    // The runs whose agents are grouped, in the order the counts list them.
    void setRuns(const QList<Run> &runs);
    AgentGroups *getGroups() const { return groups; }
    QString getMessage() const;
    // One line per run, led by its caption when there are several.
    QString getCount() const;

signals:
    // The current group: its name and its expression's text or its ids.
    void currentGroupChanged(const QString &name, const QString &expression,
                             const QStringList &ids);
    // "Group average" or "Group shares" of the current group.
    void plotRequested(bool shares, const AgentGroup &group);

public slots:
    // Parses the field's text and, when it reads, adds it as a group.
    void addExpression();
    void addIds(const QStringList &ids);
    void removeCurrent();
    // The count under the field for each map's frame on screen.
    void updateCount();
    // Frames that joined a run brought emotions: a name the message said no
    // agent has may be there now.
    void emotionsChanged();

private:
    struct Shown
    {
        QString caption;
        QPointer<SpacialAndTemporalMapWidget> map;
        QPointer<MappingRawData> data;
        // The run's count for its frame on screen; empty for none.
        QString count;
    };

    // A map that moved on counts its run again, and only its run.
    void updateCountOf(const SpacialAndTemporalMapWidget *map);
    void showCount();
    QString countIn(const Shown &run, int current) const;
    // The emotion names of the expression that no agent has, said per run
    // where only some runs lack them.
    QString missingNotice(const GroupExpression &expression) const;
    void fillList();
    void requestPlot(bool shares);
    void itemChanged(QListWidgetItem *item);
    void refreshMaps();

    QList<Shown> runs;
    // The expression whose missing names the message tells; empty while it
    // tells something else.
    QString noticed;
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
