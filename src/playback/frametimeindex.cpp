/*
 * Sorts a run's finite times once, keeping each one's place in the file, then finds the frame
 * shown at a time by binary search.
 */
#include "frametimeindex.h"

#include <algorithm>
#include <cmath>

FrameTimeIndex::FrameTimeIndex(const QVector<double> &frameTimes) : frames(int(frameTimes.size()))
{
    sorted.reserve(std::size_t(frameTimes.size()));
    for (int i = 0; i < frames; ++i) {
        if (std::isfinite(frameTimes.at(i)))
            sorted.push_back({frameTimes.at(i), i});
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry &a, const Entry &b) { return a.time < b.time; });
}

int FrameTimeIndex::frameAt(double time) const
{
    if (sorted.empty())
        return frames > 0 ? 0 : -1;
    const auto byTime = [](double t, const Entry &entry) { return t < entry.time; };
    // Not a number is before every time.
    auto after = std::isnan(time) ? sorted.cbegin()
                                  : std::upper_bound(sorted.cbegin(), sorted.cend(), time, byTime);
    // Searching again for the first time lands past its last duplicate: times 5, 5, 9 asked at 2
    // give frame 1.
    if (after == sorted.cbegin())
        after = std::upper_bound(sorted.cbegin(), sorted.cend(), sorted.front().time, byTime);
    return std::prev(after)->frame;
}
