#ifndef MAPEXPORT_H
#define MAPEXPORT_H

#include <QList>
#include <QObject>
#include <QSize>

class QWidget;
class SpacialAndTemporalMapWidget;

// The window's Export Map: one run's map as the map exports itself; several
// runs as the screen shows them, side by side under their captions, in the
// picture orvelle-render makes of several files.
class MapExport : public QObject
{
    Q_OBJECT

public:
    explicit MapExport(QWidget *window);

    // The size each map takes in a picture or movie of several: the largest
    // on screen, its sides even, as most movie players want them.
    static QSize cellSize(const QList<SpacialAndTemporalMapWidget *> &maps);
    // The maps of the runs on screen, in the grid's order, each at the time
    // it shows.
    void exportMaps(const QList<SpacialAndTemporalMapWidget *> &maps);

private:
    QWidget *window;
};

#endif
