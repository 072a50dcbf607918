#ifndef LEGENDFITTER_H
#define LEGENDFITTER_H

#include <QPoint>
#include <QSize>
#include <QString>

#include <vector>

class ElidedLegendItem;
class QCPAbstractPlottable;
class QCPLayoutGrid;
class QCustomPlot;

// The legend of a plot: where it lies (beside, below or inside the axis
// rectangle, or hidden), an entry per series, and how the entries fit their
// share of the plot: names elided to a width, in columns below the plot.
// Entries are laid into the legend's grid at their place directly, and
// the grid is filled anew only when its columns change, so that adding,
// removing and fitting cost the same per name however many there are.
class LegendFitter
{
public:
    enum class Place
    {
        Right,
        Below,
        Inside,
        Hidden
    };

    explicit LegendFitter(QCustomPlot *plot);
    ~LegendFitter();
    LegendFitter(const LegendFitter &) = delete;
    LegendFitter &operator=(const LegendFitter &) = delete;

    void setPlace(Place place);
    Place place() const { return placeNow; }
    // An entry for the plottable after the others.
    void add(QCPAbstractPlottable *plottable);
    // Takes the plottable's entry away, if it has one.
    void remove(QCPAbstractPlottable *plottable);
    // Fits the entries to the plot's size: their names' width, the columns
    // below the plot, the names' shared parts.
    void fit();
    // The height a legend below the plot takes once fitted; 0 elsewhere.
    int heightBelow() const;
    // The full name of an elided entry under a point of the plot; empty
    // when there is none.
    QString elidedNameAt(const QPoint &point) const;

private:
    struct Entry
    {
        ElidedLegendItem *item;
        // The name's width unelided, measured once.
        int width;
    };

    // Takes every entry out of the grid, and lays them all in again, in
    // order, for the columns.
    void takeAll();
    void layAll();
    // Where the entry at index lies in the grid as it is filled.
    void cellOf(int index, int &row, int &column) const;
    void findSharedParts();

    QCustomPlot *plot;
    // The grid that holds the legend outside the axis rectangle, if it is.
    QCPLayoutGrid *holder = nullptr;
    Place placeNow = Place::Right;
    std::vector<Entry> entries;
    // The widest name, measured unelided.
    int widest = 0;
    // Columns below the plot; 0 for one column of entries.
    int columns = 0;
    // The characters every name shares at its start and its end.
    int sharedHead = 0;
    int sharedTail = 0;
    bool sharedKnown = false;
    int rowHeight = 0;
};

#endif
