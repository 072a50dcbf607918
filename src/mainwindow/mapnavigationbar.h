#ifndef MAPNAVIGATIONBAR_H
#define MAPNAVIGATIONBAR_H

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class AgentFinder;
class MapViewSettings;
class OrvelleActions;
class QAction;
class QCheckBox;
class QLabel;
class QSpinBox;
class QToolButton;
class Playback;
class SpacialAndTemporalMapWidget;

// The row under the playback buttons: single steps back and forward, first
// and last step, loop, where the clock stands, the trail's length, the
// legend switch, fitting the area and finding an agent. Disabled until maps
// are given. The steps and Fit are the window's own actions, as in its menu;
// the steps and loop act on the clock; the trail and legend are settings of
// every map; Fit acts on the focused map, or on all while the views are linked.
class MapNavigationBar : public QWidget
{
    Q_OBJECT

public:
    MapNavigationBar(Playback *clock, MapViewSettings *settings, OrvelleActions *actions,
                     QWidget *parent = nullptr);

    // The open runs' maps, the focused one first; none disables the row.
    void setMaps(const QList<SpacialAndTemporalMapWidget *> &maps);

    QAction *loopAction() const { return loop; }

signals:
    // The finder chose an agent: it is selected in every run that has it.
    void agentChosen(const QString &id);

private:
    QToolButton *buttonFor(QAction *action, const char *objectName);
    void showPosition();
    void fitMaps();

    QAction *loop;
    QLabel *frameInfo;
    QSpinBox *trailSeconds;
    QCheckBox *legendSwitch;
    AgentFinder *finder;
    Playback *clock;
    MapViewSettings *settings;
    QList<QPointer<SpacialAndTemporalMapWidget>> maps;
    QList<QMetaObject::Connection> mapConnections;
    // The counter's form whose room the label keeps.
    QString measured;
};

#endif
