#include "orvellemainwindow.h"

// Placeholder until the plot operations land.
QList<QPointF *> *OrvelleMainWindow::fillSeries(const QList<QPointF *> &, int)
{
    return new QList<QPointF *>;
}
void OrvelleMainWindow::plotEmotions() {}
void OrvelleMainWindow::plotGoals() {}
void OrvelleMainWindow::plotBeliefs() {}
void OrvelleMainWindow::plotAllEmotions() {}
void OrvelleMainWindow::plotAgent(AgentPlotKind) {}
