/*
 * Swaps the plottable's name for its elided form while the base class draws or measures the entry,
 * then puts the full name back, so both work with the same text.
 */
#include "elidedlegenditem.h"

#include <algorithm>

ElidedLegendItem::ElidedLegendItem(QCPLegend *legend, QCPAbstractPlottable *plottable)
    : QCPPlottableLegendItem(legend, plottable)
{
}

QString ElidedLegendItem::shownText() const
{
    // Room of zero or less is raised to 1, so the metrics are asked for a positive width.
    return QFontMetrics(getFont()).elidedText(mPlottable->name(), Qt::ElideRight,
                                              std::max(maximumTextWidth, 1));
}

void ElidedLegendItem::draw(QCPPainter *painter)
{
    // The entry draws and measures its plottable's name; for that moment
    // the name is the elided one.
    const QString name = mPlottable->name();
    mPlottable->setName(shownText());
    QCPPlottableLegendItem::draw(painter);
    mPlottable->setName(name);
}

QSize ElidedLegendItem::minimumOuterSizeHint() const
{
    const QString name = mPlottable->name();
    mPlottable->setName(shownText());
    const QSize size = QCPPlottableLegendItem::minimumOuterSizeHint();
    mPlottable->setName(name);
    return size;
}
