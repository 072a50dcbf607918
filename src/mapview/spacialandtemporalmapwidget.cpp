#include "spacialandtemporalmapwidget.h"

// Placeholder until the map view lands.
SpacialAndTemporalMapWidget::SpacialAndTemporalMapWidget(MappingRawData *data, int, int)
    : rawData(data), timer(nullptr), scene(nullptr), view(nullptr), agentSize(10)
{
}
int SpacialAndTemporalMapWidget::getSelectedAgent() const { return selectedAgent; }
QColor SpacialAndTemporalMapWidget::getEmotionColor(const QString &) const { return Qt::black; }
qreal SpacialAndTemporalMapWidget::getFrameRate() const { return 1000.0 / interval; }
bool SpacialAndTemporalMapWidget::isPlaying() const { return false; }
void SpacialAndTemporalMapWidget::tooglePlay() {}
void SpacialAndTemporalMapWidget::stop() {}
void SpacialAndTemporalMapWidget::seek(qreal) {}
void SpacialAndTemporalMapWidget::setFrameRate(int) {}
void SpacialAndTemporalMapWidget::setZoom(int) {}
void SpacialAndTemporalMapWidget::exportToImage() {}
void SpacialAndTemporalMapWidget::viewSizeChanged() {}
void SpacialAndTemporalMapWidget::update() {}
void SpacialAndTemporalMapWidget::objectClickedInScene(QGraphicsItem *) {}
void SpacialAndTemporalMapWidget::drawAgent(Agent *) {}
QPointF SpacialAndTemporalMapWidget::scenePosition(const Agent *) const { return {}; }
QColor SpacialAndTemporalMapWidget::agentColor(const Agent *) const { return {}; }
QGraphicsEllipseItem *SpacialAndTemporalMapWidget::itemFor(int) { return nullptr; }
