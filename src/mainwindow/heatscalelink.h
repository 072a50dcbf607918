#ifndef HEATSCALELINK_H
#define HEATSCALELINK_H

#include <QList>
#include <QObject>
#include <QPointer>

class SpacialAndTemporalMapWidget;

// Heat maps of runs side by side on one colour scale, so that one colour
// stands for one value in every map: the scale spans what each map's own
// values span, and follows them as the maps move on. Each map may keep its
// own scale instead.
class HeatScaleLink : public QObject
{
    Q_OBJECT

public:
    explicit HeatScaleLink(QObject *parent = nullptr);

    void setMaps(const QList<SpacialAndTemporalMapWidget *> &maps);
    bool isShared() const { return shared; }

public slots:
    void setShared(bool shared);
    // Works the common scale out again and gives it to every map.
    void relink();

private:
    QList<QPointer<SpacialAndTemporalMapWidget>> maps;
    bool shared = true;
};

#endif
