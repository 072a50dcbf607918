#ifndef ELIDEDLEGENDITEM_H
#define ELIDEDLEGENDITEM_H

#include <qcustomplot.h>

#include <QString>

// A legend entry whose name is elided to a width, so that a long name
// cannot widen the legend past its share of the plot. The plottable keeps
// the full name.
class ElidedLegendItem : public QCPPlottableLegendItem
{
    Q_OBJECT

public:
    ElidedLegendItem(QCPLegend *legend, QCPAbstractPlottable *plottable);

    // Room for the name, in pixels.
    void setMaximumTextWidth(int width) { maximumTextWidth = width; }
    // The name as the entry shows it.
    QString shownText() const;
    bool isElided() const { return shownText() != mPlottable->name(); }

protected:
    void draw(QCPPainter *painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    int maximumTextWidth = QWIDGETSIZE_MAX;
};

#endif
