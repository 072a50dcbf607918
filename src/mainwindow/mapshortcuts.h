#ifndef MAPSHORTCUTS_H
#define MAPSHORTCUTS_H

#include <QObject>
#include <QPointer>

class MapNavigationBar;
class QAbstractButton;
class QAction;
class QWidget;
class SpacialAndTemporalMapWidget;

// The keyboard of the map: Space plays and pauses through the play/pause
// button, Left / Right step, Home / End go to the first / last frame,
// Ctrl++ / Ctrl+- zoom around the centre and Ctrl+0 fits the area. Before a
// map is given the keys do nothing.
class MapShortcuts : public QObject
{
    Q_OBJECT

public:
    MapShortcuts(QWidget *window, MapNavigationBar *bar, QAbstractButton *playPause);

    void setMap(SpacialAndTemporalMapWidget *map);

private:
    QAction *add(QWidget *window, const QList<QKeySequence> &keys, const QString &text);

    QPointer<SpacialAndTemporalMapWidget> map;
};

#endif
