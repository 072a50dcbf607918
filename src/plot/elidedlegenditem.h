#ifndef ELIDEDLEGENDITEM_H
#define ELIDEDLEGENDITEM_H

#include <qcustomplot.h>

#include <QFont>
#include <QFontMetrics>
#include <QString>

// A legend entry whose name is elided to a width, so that a long name
// cannot widen the legend past its share of the plot. The plottable keeps
// the full name. What the names of a legend share at their start and end is
// shortened first and the rest in its middle, so that the part that tells
// the series apart ("A" and "B" of "run_A.xml: fear" and "run_B.xml: fear")
// stays.
class ElidedLegendItem : public QCPPlottableLegendItem
{
    Q_OBJECT

public:
    ElidedLegendItem(QCPLegend *legend, QCPAbstractPlottable *plottable);

    // Room for the name, in pixels.
    void setMaximumTextWidth(int width);
    // How many characters at the start and at the end of its name every
    // name of the legend shares.
    void setSharedParts(int head, int tail);
    // The name as the entry shows it.
    QString shownText() const;
    bool isElided() const { return shownText() != mPlottable->name(); }

    // The name in at most width pixels, when it can be: the shared head and
    // tail lose their inner ends (the start of the head and the end of the
    // tail stay, a few letters each), and the rest between them stays
    // whole. A name that shares nothing loses its middle.
    static QString elide(const QString &name, int head, int tail, const QFontMetrics &metrics,
                         int width);

protected:
    void draw(QCPPainter *painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    int maximumTextWidth = QWIDGETSIZE_MAX;
    int sharedHead = 0;
    int sharedTail = 0;
    // The text shown, worked out once for the name, width, shared parts and
    // font it was worked out for: a legend of thousands asks often.
    mutable QString shown;
    mutable QString shownName;
    mutable QFont shownFont;
    mutable bool shownKnown = false;
};

#endif
