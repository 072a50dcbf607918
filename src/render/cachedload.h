#ifndef CACHEDLOAD_H
#define CACHEDLOAD_H

#include "renderoptions.h"

#include <QString>

#include <memory>
#include <optional>

class MappingRawData;

// The recording a command's tasks work on. When every task can be answered
// from the recording's index (the map's pictures and movies, the average
// and shares plots, heat maps of density or the strongest emotion, the
// frames table) and the index in the cache is of the
// file as it is now, the recording is opened from the index without reading
// its XML. Otherwise it is read whole as the window reads it, and a whole,
// clean read leaves its index in the cache for the next time; a cache that
// cannot be written only costs that. Pictures at a time, without an index,
// read the recording only up to the first frame after that time.
class CachedLoad
{
public:
    // Whether that task needs nothing the index leaves out.
    static bool answerable(const RenderOptions::Step &step);
    // Whether the command's tasks on a recording all are.
    static bool answerable(const RenderOptions &options);
    // The latest time the tasks need frames up to, when all they need is the
    // frames up to a time: pictures without a legend (which lists every
    // emotion of the recording) or an agent picked. None otherwise.
    static std::optional<double> readsUntil(const RenderOptions &options);

    // The recording for the options' tasks; null, after saying why on
    // standard error, when it cannot be opened.
    static std::unique_ptr<MappingRawData> load(const QString &input, const RenderOptions &options);
};

#endif
