#ifndef MAPNAVIGATIONBAR_H
#define MAPNAVIGATIONBAR_H

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class AgentFinder;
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
// are given. The steps and loop act on the clock; the trail and legend on
// every map; Fit on the focused map, or on all while the views are linked.
class MapNavigationBar : public QWidget
{
    Q_OBJECT

public:
    explicit MapNavigationBar(Playback *clock, QWidget *parent = nullptr);

    // The open runs' maps, the focused one first; none disables the row.
    void setMaps(const QList<SpacialAndTemporalMapWidget *> &maps);
    // Fit acts on every map while this is checked.
    void setLinkViewsAction(QAction *linkViews);

    QAction *firstFrameAction() const { return firstFrame; }
    QAction *stepBackAction() const { return stepBack; }
    QAction *stepForwardAction() const { return stepForward; }
    QAction *lastFrameAction() const { return lastFrame; }
    QAction *loopAction() const { return loop; }
    QAction *fitAction() const { return fit; }

signals:
    // The finder chose an agent: it is selected in every run that has it.
    void agentChosen(const QString &id);

private:
    QToolButton *buttonFor(QAction *action, const char *objectName);
    void showPosition();
    void fitMaps();

    QAction *firstFrame;
    QAction *stepBack;
    QAction *stepForward;
    QAction *lastFrame;
    QAction *loop;
    QAction *fit;
    QLabel *frameInfo;
    QSpinBox *trailSeconds;
    QCheckBox *legendSwitch;
    AgentFinder *finder;
    QPointer<QAction> linkViews;
    Playback *clock;
    QList<QPointer<SpacialAndTemporalMapWidget>> maps;
    QList<QMetaObject::Connection> mapConnections;
    // The counter's form whose room the label keeps.
    QString measured;
};

#endif
