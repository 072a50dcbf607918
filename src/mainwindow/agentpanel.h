#ifndef AGENTPANEL_H
#define AGENTPANEL_H

#include <QObject>
#include <QString>

class Agent;
class QGroupBox;
class QLabel;
class QListWidget;
class QTextBrowser;

// The window's box of the focused run's selected agent: its id, position,
// goals, emotions with their intensities, and beliefs.
class AgentPanel : public QObject
{
    Q_OBJECT

public:
    // The box of the window's form, with its widgets inside.
    explicit AgentPanel(QGroupBox *box);

    void show(const Agent *agent);
    // The agent is selected but not in the frame on screen.
    void showAbsent(const QString &id);
    void clear();

private:
    QLabel *idLabel;
    QTextBrowser *position;
    QListWidget *goals;
    QListWidget *emotions;
    QListWidget *beliefs;
};

#endif
