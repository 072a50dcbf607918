#ifndef REVEALFRONT_H
#define REVEALFRONT_H

#include <qcustomplot.h>

class RevealGraph;

// Draws, for every RevealGraph of its plot, the points revealed after the
// graph's settled ones, joined to the last settled point, in the graph's own
// pen and markers. It lives on a buffered layer of its own, so that showing
// a few more points repaints this layer only.
class RevealFront : public QCPLayerable
{
    Q_OBJECT

public:
    RevealFront(QCustomPlot *plot, const QString &layer);

protected:
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override;
    void draw(QCPPainter *painter) override;
    QRect clipRect() const override;

private:
    void drawFront(QCPPainter *painter, const RevealGraph *graph) const;
};

#endif
