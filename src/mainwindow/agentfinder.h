#ifndef AGENTFINDER_H
#define AGENTFINDER_H

#include <QLineEdit>
#include <QStringList>

class QCompleter;
class QStringListModel;

// A search field of fixed width over every agent id of the recording, with
// completion; choosing an id asks for that agent.
class AgentFinder : public QLineEdit
{
    Q_OBJECT

public:
    explicit AgentFinder(QWidget *parent = nullptr);

    void setIds(const QStringList &ids);

signals:
    void agentChosen(const QString &id);

private:
    void choose(const QString &id);

    QCompleter *completer;
    QStringListModel *model;
};

#endif
