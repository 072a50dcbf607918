/*
 * Condenses a recording's frames into per-emotion totals, so that later questions about a frame
 * need no walk over its agents. One pass numbers the emotion names in order of first appearance
 * and writes, per frame, one cell for each emotion that occurs in it. All cells lie in one array,
 * with cellStart marking where each frame's run begins, and each run is sorted by emotion index.
 * The lookups rely on that order, because find searches a run by halving. The totals can also be
 * taken out as Parts and put back, which checks the same layout before accepting it.
 */
#include "frameaggregates.h"

#include "agent.h"
#include "emotion.h"
#include "frame.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

FrameAggregates::FrameAggregates(const QList<Frame *> &frames)
{
    // The loader shares each name's text between entries, so a name is
    // found by the address of its text first; a hash of the text itself is
    // the fallback for texts not shared.
    QHash<const QChar *, int> byAddress;
    QHash<QString, int> byName;
    const QChar *lastAddress = nullptr;
    int lastIndex = -1;
    const auto emotionIndex = [&](const QString &name) {
        const QChar *address = name.constData();
        // Repeats of the previous name skip both hashes; lastIndex stays -1 until a first name has
        // been numbered.
        if (lastIndex >= 0 && address == lastAddress)
            return lastIndex;
        auto found = byAddress.constFind(address);
        int index;
        if (found != byAddress.constEnd()) {
            index = *found;
        } else {
            auto named = byName.constFind(name);
            if (named == byName.constEnd()) {
                // The next free index is the current length of names, so the index always points
                // at the name appended right after.
                named = byName.insert(name, int(names.size()));
                names.append(name);
            }
            index = *named;
            byAddress.insert(address, index);
        }
        lastAddress = address;
        lastIndex = index;
        return index;
    };

    // Sums of the frame at hand per emotion index, and the indices it
    // touched, so that a frame costs its entries and not every name.
    std::vector<Cell> scratch;
    std::vector<int> touched;
    agentCounts.reserve(std::size_t(frames.size()));
    noneCounts.reserve(std::size_t(frames.size()));
    cellStart.reserve(std::size_t(frames.size()) + 1);
    for (const Frame *frame : frames) {
        int none = 0;
        const QList<Agent *> &agents = frame->getAgents();
        for (const Agent *agent : agents) {
            // The strongest as the map takes it: the highest intensity, the
            // earliest on a tie.
            const Emotion *strongest = nullptr;
            int strongestIndex = -1;
            for (const Emotion *emotion : agent->getEmotions()) {
                const int index = emotionIndex(emotion->getName());
                if (std::size_t(index) >= scratch.size())
                    scratch.resize(std::size_t(index) + 1);
                // Taken only after the resize, which may move the cells.
                Cell &cell = scratch[std::size_t(index)];
                // No holders yet means the frame meets this emotion for the first time, so its
                // index enters touched just once.
                if (cell.holders == 0) {
                    cell.emotion = index;
                    touched.push_back(index);
                }
                ++cell.holders;
                const double intensity = emotion->getIntensity();
                // A NaN intensity still counts as a holder but stays out of sum and count, since
                // it would turn the whole sum into NaN.
                if (!std::isnan(intensity)) {
                    cell.sum += intensity;
                    ++cell.count;
                }
                if (!strongest || intensity > strongest->getIntensity()) {
                    strongest = emotion;
                    strongestIndex = index;
                }
            }
            if (strongest)
                ++scratch[std::size_t(strongestIndex)].strongest;
            else
                ++none;
        }
        agentCounts.push_back(int(agents.size()));
        noneCounts.push_back(none);
        // Noted before the frame's cells are appended. If the first frame has two emotions and the
        // second one, cellStart becomes 0, 2, 3 once the closing entry is added.
        cellStart.push_back(cells.size());
        std::sort(touched.begin(), touched.end());
        for (int index : touched) {
            cells.push_back(scratch[std::size_t(index)]);
            // Back to zero holders, or the next frame would add to these sums and not list the
            // emotion as touched.
            scratch[std::size_t(index)] = Cell();
        }
        touched.clear();
    }
    // The closing entry gives the last frame an end like the others.
    cellStart.push_back(cells.size());
}

// Takes over totals only if they are consistent; otherwise no member is assigned.
FrameAggregates::FrameAggregates(Parts parts)
{
    const std::size_t frames = parts.agentCounts.size();
    // The sizes are compared first: front and back need a cellStart that is not empty.
    bool fits = parts.noneCounts.size() == frames && parts.cellStart.size() == frames + 1 &&
                parts.cellStart.front() == 0 && parts.cellStart.back() == parts.cells.size();
    for (std::size_t frame = 0; fits && frame < frames; ++frame) {
        const std::size_t begin = parts.cellStart[frame];
        const std::size_t end = parts.cellStart[frame + 1];
        fits = begin <= end && end <= parts.cells.size();
        // Emotion indices must name an existing emotion and rise strictly within a frame, which
        // also rules out duplicates.
        for (std::size_t i = begin; fits && i < end; ++i)
            fits = parts.cells[i].emotion >= 0 && parts.cells[i].emotion < parts.names.size() &&
                   (i == begin || parts.cells[i - 1].emotion < parts.cells[i].emotion);
    }
    if (!fits)
        return;
    names = std::move(parts.names);
    agentCounts = std::move(parts.agentCounts);
    noneCounts = std::move(parts.noneCounts);
    cellStart = std::move(parts.cellStart);
    cells = std::move(parts.cells);
}

FrameAggregates::Parts FrameAggregates::parts() const
{
    Parts whole;
    whole.names = names;
    whole.agentCounts = agentCounts;
    whole.noneCounts = noneCounts;
    // With no frames stored, a single 0 stands in, so that the result passes the size check of the
    // constructor taking Parts.
    whole.cellStart = cellStart.empty() ? std::vector<std::size_t>{0} : cellStart;
    whole.cells = cells;
    return whole;
}

int FrameAggregates::strongest(qsizetype frame, qsizetype emotion) const
{
    return field(frame, emotion, &Cell::strongest);
}

int FrameAggregates::holders(qsizetype frame, qsizetype emotion) const
{
    return field(frame, emotion, &Cell::holders);
}

int FrameAggregates::count(qsizetype frame, qsizetype emotion) const
{
    return field(frame, emotion, &Cell::count);
}

double FrameAggregates::sum(qsizetype frame, qsizetype emotion) const
{
    return field(frame, emotion, &Cell::sum);
}

double FrameAggregates::mean(qsizetype frame, qsizetype emotion) const
{
    // NaN when the frame lacks the emotion or holds it only with NaN intensities, which keeps "no
    // value" apart from a mean of 0.
    const Cell *cell = find(frame, emotion);
    return cell && cell->count > 0 ? cell->sum / cell->count
                                   : std::numeric_limits<double>::quiet_NaN();
}

// Null when no agent of the frame has the emotion. The frame must be one of those stored, as its
// index is used unchecked.
const FrameAggregates::Cell *FrameAggregates::find(qsizetype frame, qsizetype emotion) const
{
    const auto begin = cells.begin() + std::ptrdiff_t(cellStart[std::size_t(frame)]);
    const auto end = cells.begin() + std::ptrdiff_t(cellStart[std::size_t(frame) + 1]);
    const auto found =
        std::lower_bound(begin, end, emotion,
                         [](const Cell &cell, qsizetype wanted) { return cell.emotion < wanted; });
    return found != end && found->emotion == emotion ? &*found : nullptr;
}
