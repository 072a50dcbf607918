#include "dataplot.h"

// Placeholder until the plot window lands.
DataPlot::DataPlot(const QString &, qreal yMax, qreal xMax, const QString &, QWidget *parent)
    : QWidget(parent), scene(nullptr), view(nullptr), plotWidth(0), bottomY(0), titleItem(nullptr),
      initialWidth(0), initialHeight(0), xMax(xMax), yMax(yMax), xLabel(nullptr), yLabel(nullptr)
{
}
DataPlot::~DataPlot() {}
void DataPlot::setTitle(const QString &) {}
void DataPlot::addIntensityLabel() {}
void DataPlot::addPointSeries(QList<QPointF *> *, const QString &, const QColor &, bool) {}
void DataPlot::addLineSeries(QList<QPointF *> *, const QString &, const QColor &, bool) {}
qreal DataPlot::takeLevel() { return 1.0; }
void DataPlot::showInd(int) {}
void DataPlot::exportToImage() {}
void DataPlot::showAllInds() {}
void DataPlot::zoomIn() {}
void DataPlot::zoomOut() {}
void DataPlot::mouseMovedInScene(QPointF) {}
void DataPlot::closeEvent(QCloseEvent *) {}
void DataPlot::addSeries(QList<QPointF *> *, const QString &, const QColor &, bool, bool) {}
void DataPlot::drawPoint(int, const QColor &, const QList<QPointF *> *) {}
void DataPlot::drawSegment(int, const QColor &, const QList<QPointF *> *) {}
QPointF DataPlot::scenePosition(const QPointF &, const QList<QPointF *> *) const { return {}; }
