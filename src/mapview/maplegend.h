#ifndef MAPLEGEND_H
#define MAPLEGEND_H

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

class QFont;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPainter;

// The key to the map's colours: one entry per emotion of the recording with
// its colour, and a note that lighter means weaker. Clicking an entry asks
// for that emotion's agents to be hidden or shown; hidden entries look off.
class MapLegend : public QWidget
{
    Q_OBJECT

public:
    explicit MapLegend(QWidget *parent = nullptr);

    void setEmotions(const QStringList &names, const QList<QColor> &colors);
    void setEmotionHidden(const QString &name, bool hidden);
    // Draws the legend into target on any paint device: as many entries as
    // fit, then how many are left out.
    void paint(QPainter *painter, const QRectF &target) const;
    // Width the painted legend needs in the given font.
    qreal paintedWidth(const QFont &font) const;

signals:
    void emotionClicked(const QString &name);

private:
    void itemClicked(QListWidgetItem *item);

    QListWidget *list;
    QLabel *note;
    QStringList names;
    QList<QColor> colors;
    QList<bool> hidden;
};

#endif
