#ifndef MAPNAVIGATIONBAR_H
#define MAPNAVIGATIONBAR_H

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class AgentFinder;
class QAbstractButton;
class QAction;
class QCheckBox;
class QLabel;
class QSpinBox;
class QToolButton;
class SpacialAndTemporalMapWidget;

// The row under the playback buttons: single frames back and forward, first
// and last frame, loop, where playback stands, the trail's length, the
// legend switch, fitting the area and finding an agent. Disabled until a map
// is given; follows whichever map view it was given last.
class MapNavigationBar : public QWidget
{
    Q_OBJECT

public:
    explicit MapNavigationBar(QWidget *parent = nullptr);

    // playPause is the window's play/pause button: pausing goes through it so
    // that its symbol follows.
    void setMap(SpacialAndTemporalMapWidget *map, QAbstractButton *playPause);

    QAction *firstFrameAction() const { return firstFrame; }
    QAction *stepBackAction() const { return stepBack; }
    QAction *stepForwardAction() const { return stepForward; }
    QAction *lastFrameAction() const { return lastFrame; }
    QAction *loopAction() const { return loop; }
    QAction *fitAction() const { return fit; }

private:
    QToolButton *buttonFor(QAction *action, const char *objectName);
    // Pauses through the play/pause button, then runs the step.
    void stepWith(void (SpacialAndTemporalMapWidget::*step)());
    void showPosition(int index);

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
    QPointer<SpacialAndTemporalMapWidget> map;
    QPointer<QAbstractButton> playPause;
    QList<QMetaObject::Connection> mapConnections;
};

#endif
