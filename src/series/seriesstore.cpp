/*
 * Keeps a plot's series as entries addressed by index, with tables derived from them: indexes by
 * name, uses by colour, level texts and counts by kind. A new entry goes through insert, which
 * updates the tables. A removal counts the entry out before erasing it and then calls reindex,
 * because the entries behind it move down and their indexes change. reveal, timeSpan and
 * liesWithin rely on the points being in time order, so sortPoints has to run wherever times may
 * have come out of order.
 */
#include "seriesstore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Colours for series that are no emotion: dark or muted tones that stay
// apart from the bright emotion colours of the map.
const QList<QColor> &otherColors()
{
    static const QList<QColor> colors{
        QColor(0, 0, 0),     QColor(140, 86, 75),   QColor(31, 119, 180),  QColor(128, 128, 0),
        QColor(0, 128, 128), QColor(128, 0, 0),     QColor(247, 129, 191), QColor(0, 90, 0),
        QColor(0, 0, 128),   QColor(127, 127, 127), QColor(188, 143, 143), QColor(85, 60, 150)};
    return colors;
}

// Straight-line distance in RGB, from 0 to about 441 (black to white); alpha does not count.
double colorDistance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b);
    const int g = qGreen(a) - qGreen(b);
    const int bl = qBlue(a) - qBlue(b);
    return std::sqrt(double(r * r + g * g + bl * bl));
}

} // namespace

SeriesStore::SeriesStore() = default;

SeriesStore::~SeriesStore() = default;

QList<PlotSeries> SeriesStore::allSeries() const
{
    QList<PlotSeries> result;
    result.reserve(qsizetype(entries.size()));
    for (const auto &entry : entries)
        result.append(entry->series);
    return result;
}

int SeriesStore::add(const PlotSeries &series, Kind kind, const PlotLevel &level)
{
    auto entry = std::make_unique<Entry>();
    entry->series = series;
    // Chosen before insert, so the new entry's own colour is not yet among those to keep apart
    // from.
    entry->series.color = chooseColor(series.color);
    entry->kind = kind;
    entry->level = level;
    // Where times and values differ in length, the surplus stays in the series but gives no point.
    const qsizetype n = std::min(series.times.size(), series.values.size());
    entry->sorted.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        // A time that is not a finite number has no place on the axis.
        if (std::isfinite(series.times.at(i)))
            entry->sorted.append(Point{series.times.at(i), series.values.at(i)});
    }
    // Times not in order are points at their own times all the same.
    sortPoints(*entry);
    // Only clear takes this back. Removing a level line leaves it, so a level number handed out
    // from it is not used twice.
    if (kind == Kind::Level)
        ++levelCount;
    insert(std::move(entry));
    return size() - 1;
}

// Sums by position, not by time, so the series must list the same frames. Values 0.2 and 0.3 at
// one position give tops 0.2 and 0.5. A value that is not a number stays in the sum and breaks the
// areas above it at that position too.
QList<int> SeriesStore::addStacked(const QList<PlotSeries> &series)
{
    QList<int> added;
    QVector<double> stack;
    for (const PlotSeries &one : series) {
        const qsizetype n = std::min(one.times.size(), one.values.size());
        // Grows only: a series shorter than those before it must not cut off their sums.
        stack.resize(std::max(stack.size(), n), 0.0);
        QVector<double> drawn(n);
        for (qsizetype i = 0; i < n; ++i) {
            stack[i] += one.values.at(i);
            drawn[i] = stack.at(i);
        }
        added.append(addArea(one, drawn));
    }
    return added;
}

// The series takes own at the times as given, finite or not, while sorted takes drawn at finite
// times only. For a stacked area ownValues grows in step with sorted, so one position serves both.
bool SeriesStore::append(int index, const QVector<double> &times, const QVector<double> &drawn,
                         const QVector<double> &own)
{
    Entry &entry = *entries[std::size_t(index)];
    const qsizetype n = std::min({times.size(), drawn.size(), own.size()});
    bool inOrder = true;
    for (qsizetype i = 0; i < n; ++i) {
        entry.series.times.append(times.at(i));
        entry.series.values.append(own.at(i));
        if (!std::isfinite(times.at(i)))
            continue;
        // Equal times count as in order. With 5 held last, the times 6, 4, 7 fail at 4, and the
        // flag stays false for the rest.
        inOrder = inOrder && (entry.sorted.isEmpty() || entry.sorted.last().time <= times.at(i));
        entry.sorted.append(Point{times.at(i), drawn.at(i)});
        if (entry.kind == Kind::Stacked)
            entry.ownValues.append(own.at(i));
    }
    if (inOrder)
        return false;
    // A point before those shown: the series is revealed again from its
    // start, its own values sorted along with the points.
    sortPoints(entry);
    // revealed counts points from the front of sorted; after points have moved in among them, the
    // old count would cover different ones.
    entry.revealed = 0;
    return true;
}

// Walks the held areas from the bottom up with one running sum per frame, then puts the new names
// on top, so the order of the entries is the order of the stack.
SeriesStore::StackGrowth SeriesStore::appendStacked(const QList<PlotSeries> &points)
{
    StackGrowth growth;
    if (points.isEmpty())
        return growth;
    // The frames' times, as every series of points has them.
    const QVector<double> times = points.first().times;
    QHash<QString, qsizetype> pointsOf;
    // Runs backwards so that the first series of a repeated name is the one left in the table. For
    // a, b, a the name a leads to 0, and the check in the last loop skips the series at 2.
    for (qsizetype i = points.size(); i-- > 0;)
        pointsOf.insert(points.at(i).name, i);
    QVector<double> stack(times.size(), 0.0);
    QList<bool> used(points.size(), false);
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (entries[e]->kind != Kind::Stacked)
            continue;
        // Zeros for an area without points here: its top then lies on the area below. Own values
        // 0.6, none and 0.4 give tops 0.6, 0.6 and 1.0.
        QVector<double> own(times.size(), 0.0);
        const auto found = pointsOf.constFind(entries[e]->series.name);
        if (found != pointsOf.constEnd()) {
            own = points.at(*found).values;
            // Cuts surplus values or fills up with 0, so that the loop below can read a value for
            // each time.
            own.resize(times.size());
            used[*found] = true;
        }
        QVector<double> drawn(times.size());
        for (qsizetype f = 0; f < times.size(); ++f) {
            stack[f] += own.at(f);
            drawn[f] = stack.at(f);
        }
        append(int(e), times, drawn, own);
        growth.grown.append(int(e));
    }
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (used.at(i) || pointsOf.value(points.at(i).name) != i)
            continue;
        // A new area on top of the others, filled down to them.
        PlotSeries one = points.at(i);
        one.times = times;
        one.values.resize(times.size());
        QVector<double> drawn(times.size());
        for (qsizetype f = 0; f < times.size(); ++f) {
            stack[f] += one.values.at(f);
            drawn[f] = stack.at(f);
        }
        growth.added.append(addArea(one, drawn));
    }
    return growth;
}

// The indexes of a name are kept rising, by insert and by reindex, so the first match is the one
// added earliest.
int SeriesStore::find(const QString &name, bool levels) const
{
    for (const int index : byName.value(name)) {
        const Kind kind = entries[std::size_t(index)]->kind;
        if (kind == Kind::Points || (levels && kind == Kind::Level))
            return index;
    }
    return -1;
}

// The index must be valid, and indexes above it drop by one. The name stays remembered until
// clear, even if a series of that name is added again.
void SeriesStore::remove(int index)
{
    removedNames.insert(entries[std::size_t(index)]->series.name);
    count(*entries[std::size_t(index)], -1);
    entries.erase(entries.begin() + index);
    reindex();
}

void SeriesStore::removeStacked()
{
    // From the back, so that erasing does not shift the entries still to be visited.
    for (std::size_t index = entries.size(); index-- > 0;) {
        if (entries[index]->kind != Kind::Stacked)
            continue;
        count(*entries[index], -1);
        entries.erase(entries.begin() + std::ptrdiff_t(index));
    }
    reindex();
}

// Unlike remove, this also forgets the removed names and starts the level count again at 0.
void SeriesStore::clear()
{
    entries.clear();
    byName.clear();
    colorUses.clear();
    pointColorUses.clear();
    removedNames.clear();
    texts.clear();
    levelLabels.clear();
    pointCount = 0;
    stackedCount = 0;
    levelCount = 0;
}

SeriesStore::Revealed SeriesStore::reveal(int index, double time)
{
    Entry &entry = *entries[std::size_t(index)];
    // Finds the first point later than time, so points at exactly that time are included: for
    // times 0, 1, 1, 2 and time 1 the count is 3. If time went back, now is smaller than before.
    const auto end = std::upper_bound(entry.sorted.constBegin(), entry.sorted.constEnd(), time,
                                      [](double t, const Point &point) { return t < point.time; });
    const Revealed result{entry.revealed, end - entry.sorted.constBegin()};
    entry.revealed = result.now;
    return result;
}

// When nothing is found, first and last are left as they were.
bool SeriesStore::timeSpan(double &first, double &last) const
{
    bool found = false;
    for (const auto &entry : entries) {
        if (entry->sorted.isEmpty())
            continue;
        const double from = entry->sorted.first().time;
        const double to = entry->sorted.last().time;
        first = found ? std::min(first, from) : from;
        last = found ? std::max(last, to) : to;
        found = true;
    }
    return found;
}

bool SeriesStore::liesWithin(double lower, double upper) const
{
    // Entries without points do not stand in the way, so an empty store lies within whatever
    // bounds are given.
    return std::all_of(entries.begin(), entries.end(), [&](const auto &entry) {
        return entry->sorted.isEmpty() ||
               (lower <= entry->sorted.first().time && upper >= entry->sorted.last().time);
    });
}

int SeriesStore::sharingColor(const QColor &color) const
{
    return pointColorUses.value(color.rgba());
}

QColor SeriesStore::chooseColor(const QColor &preferred) const
{
    // An emotion keeps the map's colour, even when another agent's series of
    // the same emotion has it already (their markers then differ).
    if (preferred.isValid())
        return preferred;
    const QList<QColor> &palette = otherColors();
    // First choice: the earliest colour at least 60 from those in use, emotion colours and level
    // lines included. A held (20, 20, 20) is about 35 from black and rules it out.
    for (const QColor &candidate : palette) {
        bool apart = true;
        for (auto it = colorUses.constBegin(); apart && it != colorUses.constEnd(); ++it)
            apart = colorDistance(it.key(), candidate.rgba()) >= 60;
        if (apart)
            return candidate;
    }
    // Second choice: a colour not used exactly, though it may resemble one that is.
    for (const QColor &candidate : palette) {
        if (!colorUses.contains(candidate.rgba()))
            return candidate;
    }
    // More series than colours: turn round the hue circle.
    return QColor::fromHsv(int(entries.size() * 47) % 360, 200, 160);
}

// own must have at least as many values as drawn, since its values are read by the same positions;
// both callers see to that.
int SeriesStore::addArea(const PlotSeries &own, const QVector<double> &drawn)
{
    auto entry = std::make_unique<Entry>();
    entry->series = own;
    entry->series.color = chooseColor(own.color);
    // Set before sortPoints, which moves ownValues along only for a stacked entry.
    entry->kind = Kind::Stacked;
    const qsizetype n = std::min(own.times.size(), drawn.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (std::isfinite(own.times.at(i))) {
            entry->sorted.append(Point{own.times.at(i), drawn.at(i)});
            entry->ownValues.append(own.values.at(i));
        }
    }
    sortPoints(*entry);
    insert(std::move(entry));
    return size() - 1;
}

void SeriesStore::insert(std::unique_ptr<Entry> entry)
{
    count(*entry, 1);
    addLevelText(*entry);
    // size() is the new entry's index only while the entry is not yet in the list, so this comes
    // before push_back.
    byName[entry->series.name].append(size());
    entries.push_back(std::move(entry));
}

void SeriesStore::count(const Entry &entry, int step)
{
    const QRgb color = entry.series.color.rgba();
    // A colour whose count falls to 0 is taken out, because chooseColor treats each key as a
    // colour in use.
    if ((colorUses[color] += step) == 0)
        colorUses.remove(color);
    // The kind is tested first, so a level line leaves this table untouched.
    if (entry.kind != Kind::Level && (pointColorUses[color] += step) == 0)
        pointColorUses.remove(color);
    pointCount += entry.kind == Kind::Points ? step : 0;
    stackedCount += entry.kind == Kind::Stacked ? step : 0;
}

void SeriesStore::addLevelText(const Entry &entry)
{
    if (entry.kind != Kind::Level)
        return;
    // Levels past the last one share the top; their texts are joined.
    QSet<QString> &labels = levelLabels[entry.level.value];
    if (labels.contains(entry.level.label))
        return;
    labels.insert(entry.level.label);
    QString &text = texts[entry.level.value];
    // Two labels A and B on one level read "A / B"; a label already there is not repeated.
    text = text.isEmpty() ? entry.level.label : text + QStringLiteral(" / ") + entry.level.label;
}

// Rebuilds only names and level texts from the entries left. Colours and kinds are not recounted
// here, hence the count with -1 before an erase.
void SeriesStore::reindex()
{
    byName.clear();
    texts.clear();
    levelLabels.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        byName[entries[i]->series.name].append(int(i));
        addLevelText(*entries[i]);
    }
}

void SeriesStore::sortPoints(Entry &entry) const
{
    const bool stacked = entry.kind == Kind::Stacked;
    const bool sorted =
        std::is_sorted(entry.sorted.constBegin(), entry.sorted.constEnd(),
                       [](const Point &a, const Point &b) { return a.time < b.time; });
    if (sorted)
        return;
    // Sorts positions instead of points, so that ownValues can follow the same order: times 3, 1,
    // 2 give 1, 2, 0. The stable sort keeps points at equal times in the order given.
    QVector<qsizetype> order(entry.sorted.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&entry](qsizetype a, qsizetype b) {
        return entry.sorted.at(a).time < entry.sorted.at(b).time;
    });
    QVector<Point> points;
    QVector<double> ownValues;
    points.reserve(order.size());
    for (const qsizetype i : std::as_const(order)) {
        points.append(entry.sorted.at(i));
        if (stacked && i < entry.ownValues.size())
            ownValues.append(entry.ownValues.at(i));
    }
    entry.sorted = points;
    if (stacked)
        entry.ownValues = ownValues;
}
