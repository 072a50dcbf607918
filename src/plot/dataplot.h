#ifndef DATAPLOT_H
#define DATAPLOT_H

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

class ClickableQGraphicsScene;
class PlotSeriesItem;
class QGraphicsTextItem;
class QGraphicsView;
class QLabel;

// A window that plots series of values over time, revealed point by point in
// step with the map's playback. The window owns the series it is given.
class DataPlot : public QWidget
{
    Q_OBJECT

public:
    DataPlot(const QString &title, qreal yMax, qreal xMax, const QString &yAxisLabel,
             QWidget *parent);
    ~DataPlot() override;

    void setTitle(const QString &title);
    void addIntensityLabel();
    // Each takes ownership of the list and its points.
    void addPointSeries(QList<QPointF *> *points, const QString &name, const QColor &color,
                        bool animated);
    void addLineSeries(QList<QPointF *> *points, const QString &name, const QColor &color,
                       bool animated);
    qreal takeLevel();

public slots:
    void showInd(int ind);
    void exportToImage();
    void showAllInds();
    void zoomIn();
    void zoomOut();
    void mouseMovedInScene(QPointF point);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void addSeries(QList<QPointF *> *points, const QString &name, const QColor &color,
                   bool animated, bool isPoints);
    // Points in the longest animated series; 0 when there is none.
    int longestSeries() const;
    void draw(int index, const QColor &color, const QList<QPointF *> *points, bool isPoints);
    void drawPoint(int index, const QColor &color, const QList<QPointF *> *points);
    void drawSegment(int index, const QColor &color, const QList<QPointF *> *points);
    QPointF scenePosition(const QPointF &point, const QList<QPointF *> *points) const;
    PlotSeriesItem *longSeriesItem(const QList<QPointF *> *points, const QColor &color, bool dots);

    ClickableQGraphicsScene *scene;
    QGraphicsView *view;
    QList<QColor> freePointColors;
    QList<QColor> freeLineColors;
    qreal leftMargin = 20;
    qreal topMargin = 20;
    qreal plotWidth;
    qreal bottomY;
    qreal legendOffset = 0;
    QList<QList<QPointF *> *> series;
    QList<QColor> seriesColors;
    QList<bool> seriesIsPoints;
    int shownIndex = -1;
    QGraphicsTextItem *titleItem;
    int initialWidth;
    int initialHeight;
    qreal xMax;
    qreal yMax;
    QLabel *xLabel;
    QLabel *yLabel;
    QList<qreal> levels;
    QString yAxisLabel;
    QList<QList<QPointF *> *> ownedSeries;
    // Series longer than this many points are drawn by one item each.
    static constexpr int longSeriesPoints = 1000;
    QHash<const QList<QPointF *> *, PlotSeriesItem *> longSeriesItems;
};

#endif
