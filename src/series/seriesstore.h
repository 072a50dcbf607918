#ifndef SERIESSTORE_H
#define SERIESSTORE_H

#include "plotseries.h"
#include "seriesoperations.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

// The series of one plot window without the widgets that draw them: each
// series as given, its points in time order, how many of them are revealed
// at a time, and for areas stacked from 0 both the top drawn and the
// series' own values. Colours are chosen here so that series keep apart.
// Looking a series up by name, adding one and growing one cost the same
// however many series the window holds.
class SeriesStore
{
public:
    enum class Kind
    {
        // Emotions and averages: a value per frame.
        Points,
        // Goals and beliefs: a step line on a level.
        Level,
        // Shares: an area stacked on those before it.
        Stacked
    };

    struct Point
    {
        double time;
        // What is drawn: a stacked area's top, otherwise the value.
        double value;
    };

    struct Entry
    {
        // As given, in the colour it is drawn in; a stacked area's own values.
        PlotSeries series;
        Kind kind = Kind::Points;
        PlotLevel level{0, QString()};
        // The points whose time is a finite number, in time order (in the
        // order given among equal times).
        QVector<Point> sorted;
        // A stacked area's own values, in the order of sorted.
        QVector<double> ownValues;
        // How many of sorted are revealed.
        qsizetype revealed = 0;
    };

    // A reveal's result: the count of revealed points before and now.
    struct Revealed
    {
        qsizetype before;
        qsizetype now;
    };

    // Areas grown by appendStacked, and those it stacked on top.
    struct StackGrowth
    {
        QList<int> grown;
        QList<int> added;
    };

    SeriesStore();
    ~SeriesStore();
    SeriesStore(const SeriesStore &) = delete;
    SeriesStore &operator=(const SeriesStore &) = delete;

    int size() const { return int(entries.size()); }
    const Entry &at(int index) const { return *entries[std::size_t(index)]; }
    // Every series held, in the order added, with its colour.
    QList<PlotSeries> allSeries() const;

    // A series of points or a level line; a series without a colour takes
    // one apart from those held. Its index.
    int add(const PlotSeries &series, Kind kind, const PlotLevel &level = {0, QString()});
    // Areas stacked from 0 in the order given, on top of those held. Their
    // indexes.
    QList<int> addStacked(const QList<PlotSeries> &series);
    // New points of the series at index, in the order given: drawn at
    // drawn, reading own. True when a point came before those held, so that
    // the series is revealed again from its start.
    bool append(int index, const QVector<double> &times, const QVector<double> &drawn,
                const QVector<double> &own);
    // New points of the stacked areas, the same frames in each: an area the
    // points do not name takes 0 in them, and a new name is stacked on top.
    StackGrowth appendStacked(const QList<PlotSeries> &points);
    // The first series of that name that is not stacked (nor a level, unless
    // levels may match); -1 when there is none.
    int find(const QString &name, bool levels) const;
    // Removes the series and remembers its name as taken away by the user.
    void remove(int index);
    bool wasRemoved(const QString &name) const { return removedNames.contains(name); }
    // Takes every stacked area out, to be made anew; nothing counts as
    // taken away by the user.
    void removeStacked();
    // Takes every series out, to be filled anew as a store made now would be.
    void clear();

    // Reveals the points at or before time; the counts before and after.
    Revealed reveal(int index, double time);
    // The first and last time of every point held, revealed or not; false
    // when there are none.
    bool timeSpan(double &first, double &last) const;
    // Whether every point held lies from lower to upper.
    bool liesWithin(double lower, double upper) const;

    // Level lines added so far, so that goals added later take new ones.
    int levelsInUse() const { return levelCount; }
    // The levels' texts by value; levels sharing a value join their texts.
    const QMap<double, QString> &levelTexts() const { return texts; }
    bool hasPoints() const { return pointCount > 0; }
    bool hasStacked() const { return stackedCount > 0; }
    // How many series that are no level line are drawn in this colour.
    int sharingColor(const QColor &color) const;

private:
    QColor chooseColor(const QColor &preferred) const;
    // A stacked area reading own and drawn at drawn; its index.
    int addArea(const PlotSeries &own, const QVector<double> &drawn);
    void insert(std::unique_ptr<Entry> entry);
    // Counts the entry in (step 1) or out (step -1) of the colours and kinds.
    void count(const Entry &entry, int step);
    void addLevelText(const Entry &entry);
    // Names and level texts worked out again after a removal.
    void reindex();
    void sortPoints(Entry &entry) const;

    std::vector<std::unique_ptr<Entry>> entries;
    // Indexes of the entries of each name, in order.
    QHash<QString, QList<int>> byName;
    // Entries per colour: all of them, and those that are no level line.
    QHash<QRgb, int> colorUses;
    QHash<QRgb, int> pointColorUses;
    QSet<QString> removedNames;
    QMap<double, QString> texts;
    QHash<double, QSet<QString>> levelLabels;
    int pointCount = 0;
    int stackedCount = 0;
    int levelCount = 0;
};

#endif
