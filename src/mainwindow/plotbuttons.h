#ifndef PLOTBUTTONS_H
#define PLOTBUTTONS_H

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractButton;
class SpacialAndTemporalMapWidget;

// The agent panel's plot buttons and the agent they plot. That agent is the
// one last chosen (a click on any map, the finder) while some run has it
// selected, even a run other than the focused one; else the agent selected
// in the focused run, else in any run. The agent's buttons are off while
// there is none, the buttons for every agent while no run is open.
class PlotButtons : public QObject
{
    Q_OBJECT

public:
    PlotButtons(const QList<QAbstractButton *> &agentButtons,
                const QList<QAbstractButton *> &runButtons, QObject *parent = nullptr);

    // The open runs' maps, the focused one first.
    void setMaps(const QList<SpacialAndTemporalMapWidget *> &maps);
    // The agent was chosen, and selected in every run that has it.
    void choose(const QString &id);
    // The agent to plot; empty for none.
    QString agentId() const;

private:
    void update();

    QList<QPointer<QAbstractButton>> agentButtons;
    QList<QPointer<QAbstractButton>> runButtons;
    QList<QPointer<SpacialAndTemporalMapWidget>> maps;
    QList<QMetaObject::Connection> mapConnections;
    QString chosen;
};

#endif
