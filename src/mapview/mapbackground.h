#ifndef MAPBACKGROUND_H
#define MAPBACKGROUND_H

#include <QString>

class QGraphicsScene;
class QGraphicsView;

// What lies under a map's agents: the recording's background picture,
// scaled by one factor for both axes and centred on the area, or, without a
// picture that can be read, a white ground framed by a thin grey border so
// that the user sees where the area ends.
class MapBackground
{
public:
    // Puts it into the scene at depth z, under everything above z.
    static void place(QGraphicsScene *scene, QGraphicsView *view, const QString &picturePath,
                      qreal z);
};

#endif
