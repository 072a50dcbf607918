#include "legendfitter.h"

#include "elidedlegenditem.h"

#include <qcustomplot.h>

#include <algorithm>

namespace {

// The legend takes at most this share of the plot's width, and below the
// plot at most this share of its height.
constexpr int legendWidthShare = 3;
constexpr double legendHeightShare = 0.4;
// Legend names are elided to no less than this many pixels, and to make
// more columns below the plot, to no less than the second.
constexpr int narrowestLegendText = 20;
constexpr int narrowestColumnText = 60;

// How many characters two texts share at their start.
int sharedStart(const QString &a, const QString &b)
{
    const auto ends = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return int(ends.first - a.begin());
}

int sharedEnd(const QString &a, const QString &b)
{
    const auto ends = std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    return int(ends.first - a.rbegin());
}

} // namespace

LegendFitter::LegendFitter(QCustomPlot *plot) : plot(plot)
{
    plot->legend->setVisible(true);
    plot->legend->setBrush(QColor(255, 255, 255, 230));
    // Entries are added by hand, as entries that elide long names.
    plot->setAutoAddPlottableToLegend(false);
}

LegendFitter::~LegendFitter()
{
    // Taken out in order and deleted here: the plot would take its entries
    // out one by one, filling the grid anew for each.
    takeAll();
    for (const Entry &entry : entries)
        delete entry.item;
}

void LegendFitter::setPlace(Place place)
{
    placeNow = place;
    QCPLegend *legend = plot->legend;
    if (legend->layout())
        legend->layout()->take(legend);
    if (holder) {
        plot->plotLayout()->remove(holder);
        holder = nullptr;
    }
    plot->plotLayout()->simplify();
    legend->setVisible(place != Place::Hidden);
    if (place == Place::Inside || place == Place::Hidden) {
        plot->axisRect()->insetLayout()->addElement(legend, Qt::AlignTop | Qt::AlignRight);
        return;
    }
    // Outside the axis rectangle the legend takes the room its longest
    // name needs, so no name is ever cut; an empty element beside it takes
    // the rest of its row or column.
    holder = new QCPLayoutGrid;
    holder->setMargins(QMargins(4, 4, 8, 4));
    holder->addElement(0, 0, legend);
    const bool right = place == Place::Right;
    holder->addElement(right ? 1 : 0, right ? 0 : 1, new QCPLayoutElement(plot));
    if (right) {
        holder->setRowStretchFactor(0, 0.001);
        plot->plotLayout()->addElement(1, 1, holder);
        plot->plotLayout()->setColumnStretchFactor(1, 0.001);
    } else {
        holder->setColumnStretchFactor(0, 0.001);
        plot->plotLayout()->addElement(2, 0, holder);
        plot->plotLayout()->setRowStretchFactor(2, 0.001);
    }
}

void LegendFitter::add(QCPAbstractPlottable *plottable)
{
    QCPLegend *legend = plot->legend;
    auto *item = new ElidedLegendItem(legend, plottable);
    const int width = QFontMetrics(legend->font()).horizontalAdvance(plottable->name());
    widest = std::max(widest, width);
    int row = 0;
    int column = 0;
    cellOf(int(entries.size()), row, column);
    entries.push_back(Entry{item, width});
    legend->addElement(row, column, item);
    // The shared parts only shrink as names come.
    if (sharedKnown && entries.size() > 1) {
        const QString &first = entries.front().item->plottable()->name();
        const QString &name = plottable->name();
        sharedHead = std::min(sharedHead, sharedStart(first, name));
        sharedTail = std::min(sharedTail, sharedEnd(first, name));
    } else {
        sharedKnown = false;
    }
}

void LegendFitter::remove(QCPAbstractPlottable *plottable)
{
    const auto found =
        std::find_if(entries.begin(), entries.end(), [plottable](const Entry &entry) {
            return entry.item->plottable() == plottable;
        });
    if (found == entries.end())
        return;
    takeAll();
    ElidedLegendItem *item = found->item;
    entries.erase(found);
    delete item;
    widest = 0;
    for (const Entry &entry : entries)
        widest = std::max(widest, entry.width);
    sharedKnown = false;
    layAll();
}

void LegendFitter::fit()
{
    QCPLegend *legend = plot->legend;
    const bool below = placeNow == Place::Below;
    const QMargins around = holder ? holder->margins() : QMargins();
    const QMargins outer = legend->margins();
    const QMargins itemMargins = entries.empty() ? QMargins() : entries.front().item->margins();
    // Everything of an entry but its text, and of the legend but its entries.
    const int entryFrame = legend->iconSize().width() + legend->iconTextPadding() +
                           itemMargins.left() + itemMargins.right();
    const int legendFrame = outer.left() + outer.right() + around.left() + around.right();
    const int available = std::max(plot->width() - legendFrame, 1);
    // A legend beside or inside the plot takes at most a third of its width;
    // below it, each column does.
    int textWidth =
        std::max(plot->width() / legendWidthShare - legendFrame - entryFrame, narrowestLegendText);
    const QFontMetrics metrics(legend->font());
    rowHeight = std::max(metrics.height(), legend->iconSize().height()) + itemMargins.top() +
                itemMargins.bottom() + legend->rowSpacing();
    auto columnsAt = [&](int width) {
        return std::max(1, (available + legend->columnSpacing()) /
                               (std::min(widest, width) + entryFrame + legend->columnSpacing()));
    };
    const int maxRows = std::max(1, int((plot->height() * legendHeightShare - outer.top() -
                                         outer.bottom() - around.top() - around.bottom()) /
                                        rowHeight));
    int wrap = 0;
    if (below && !entries.empty()) {
        wrap = columnsAt(textWidth);
        // Too many rows for the share: narrower columns, more of them.
        const int wanted = int((qsizetype(entries.size()) + maxRows - 1) / maxRows);
        if (wrap < wanted) {
            textWidth = std::max(available / wanted - entryFrame - legend->columnSpacing(),
                                 std::min(narrowestColumnText, textWidth));
            wrap = columnsAt(textWidth);
        }
    }
    if (!sharedKnown)
        findSharedParts();
    for (const Entry &entry : entries) {
        entry.item->setMaximumTextWidth(textWidth);
        entry.item->setSharedParts(sharedHead, sharedTail);
    }
    if (wrap != columns) {
        takeAll();
        columns = wrap;
        layAll();
    }
}

int LegendFitter::heightBelow() const
{
    if (placeNow != Place::Below || !plot->legend->visible())
        return 0;
    const QMargins around = holder ? holder->margins() : QMargins();
    const QMargins outer = plot->legend->margins();
    const qsizetype perRow = std::max(columns, 1);
    const int rows = int((qsizetype(entries.size()) + perRow - 1) / perRow);
    return rows * rowHeight + outer.top() + outer.bottom() + around.top() + around.bottom();
}

QString LegendFitter::elidedNameAt(const QPoint &point) const
{
    if (!plot->legend->visible() || !plot->legend->outerRect().contains(point))
        return QString();
    for (const Entry &entry : entries) {
        if (entry.item->outerRect().contains(point))
            return entry.item->isElided() ? entry.item->plottable()->name() : QString();
    }
    return QString();
}

void LegendFitter::cellOf(int index, int &row, int &column) const
{
    row = columns > 0 ? index / columns : index;
    column = columns > 0 ? index % columns : 0;
}

void LegendFitter::takeAll()
{
    // The grid's own order is the entries' order; taking by place does not
    // search for them.
    QCPLegend *legend = plot->legend;
    for (int i = 0; i < int(entries.size()); ++i) {
        int row = 0;
        int column = 0;
        cellOf(i, row, column);
        if (legend->element(row, column))
            legend->takeAt(legend->rowColToIndex(row, column));
    }
    legend->simplify();
}

void LegendFitter::layAll()
{
    QCPLegend *legend = plot->legend;
    // Entries lie in rows of the columns below the plot, otherwise in one
    // column, as the grid reads them.
    legend->setWrap(columns);
    legend->setFillOrder(columns > 0 ? QCPLayoutGrid::foColumnsFirst : QCPLayoutGrid::foRowsFirst,
                         false);
    for (int i = 0; i < int(entries.size()); ++i) {
        int row = 0;
        int column = 0;
        cellOf(i, row, column);
        legend->addElement(row, column, entries[std::size_t(i)].item);
    }
}

void LegendFitter::findSharedParts()
{
    sharedHead = 0;
    sharedTail = 0;
    // A single name shares nothing: it is elided in its middle.
    if (entries.size() > 1) {
        const QString &first = entries.front().item->plottable()->name();
        sharedHead = int(first.size());
        sharedTail = int(first.size());
        for (const Entry &entry : entries) {
            const QString &name = entry.item->plottable()->name();
            sharedHead = std::min(sharedHead, sharedStart(first, name));
            sharedTail = std::min(sharedTail, sharedEnd(first, name));
        }
    }
    // A second name makes them known: from there on they only shrink.
    sharedKnown = entries.size() > 1;
}
