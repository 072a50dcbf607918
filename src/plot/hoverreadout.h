#ifndef HOVERREADOUT_H
#define HOVERREADOUT_H

#include <QPointF>
#include <QString>

#include <vector>

class QCPGraph;
class QCPItemTracer;
class QCustomPlot;
class QLabel;
class SeriesStore;

// Reads a plot off under the pointer: the revealed point nearest to it
// within a few pixels is marked on the plot's overlay, and its series, time
// and value are written out (a stacked area's own share, a level's text).
class HoverReadout
{
public:
    HoverReadout(QCustomPlot *plot, QLabel *text);

    // Reads off the nearest point; graphs[i] draws store's series i.
    void hover(const QPointF &pointer, const SeriesStore &store,
               const std::vector<QCPGraph *> &graphs);
    // No point read off: no mark, no text.
    void clear();
    // The mark is left out of pictures of the plot.
    bool isMarkVisible() const;
    void setMarkVisible(bool visible);

private:
    QCustomPlot *plot;
    QLabel *text;
    QCPItemTracer *mark;
};

#endif
