/*
 * Chooses the cheapest way to get a recording that still serves all the steps of a command. load()
 * tries the cached index first, then a read that stops at the latest time needed, then a full read
 * that may write the index. answerable() and readsUntil() decide from the options alone whether
 * the first two ways are open.
 */
#include "cachedload.h"

#include "checkedload.h"
#include "fileidentity.h"
#include "heatgrid.h"
#include "indexedmodel.h"
#include "mappingrawdata.h"
#include "readuntil.h"
#include "recordingindex.h"
#include "rendercommand.h"
#include "tablewriter.h"

#include <algorithm>
#include <optional>

bool CachedLoad::answerable(const RenderOptions::Step &step)
{
    switch (step.task) {
    case RenderOptions::Task::Picture:
    case RenderOptions::Task::Video:
        // An agent picked by id, its ring and trail, need the agents.
        return step.select.isEmpty();
    case RenderOptions::Task::Plot:
        return step.group.isEmpty() && (step.plot == RenderOptions::PlotKind::Average ||
                                        step.plot == RenderOptions::PlotKind::Shares);
    case RenderOptions::Task::HeatMap: {
        // A mean intensity needs every emotion of each agent, not only its
        // strongest.
        HeatGrid::Measure measure;
        // The order matters: measure has no value until parseMeasure() succeeds, and the && keeps
        // its kind from being read before that.
        return step.group.isEmpty() && HeatGrid::parseMeasure(step.heatMap, &measure) &&
               measure.kind != HeatGrid::Kind::Emotion;
    }
    case RenderOptions::Task::Table:
        // A database holds every table.
        return step.table == TableWriter::Kind::Frames &&
               TableWriter::formatFor(step.output) != TableWriter::Format::Sqlite;
    default:
        return false;
    }
}

// A single step that needs more than the index rules it out for the whole command, since the steps
// share one model.
bool CachedLoad::answerable(const RenderOptions &options)
{
    if (options.task == RenderOptions::Task::Check || options.steps.isEmpty())
        return false;
    for (const RenderOptions::Step &step : options.steps) {
        if (!answerable(step))
            return false;
    }
    return true;
}

std::optional<double> CachedLoad::readsUntil(const RenderOptions &options)
{
    if (options.task != RenderOptions::Task::Picture || options.steps.isEmpty())
        return std::nullopt;
    std::optional<double> until;
    for (const RenderOptions::Step &step : options.steps) {
        if (step.task != RenderOptions::Task::Picture || step.legend || !step.select.isEmpty())
            return std::nullopt;
        // Picture times 4, 10 and 7 give 10: one read must reach the latest of them.
        until = std::max(until.value_or(step.time), double(step.time));
    }
    return until;
}

// The file's identity is taken before any reading. Taken afterwards, it could describe a file
// changed in the meantime and be stored with an index of the older content.
std::unique_ptr<MappingRawData> CachedLoad::load(const QString &input, const RenderOptions &options)
{
    // A pipe or a missing file has no index; the read says what is wrong.
    const std::optional<FileIdentity> before =
        options.useCache ? FileIdentity::of(input) : std::nullopt;
    if (before && answerable(options)) {
        RecordingIndex index(options.cacheFolder);
        // An index that keeps content problems is of a recording the tasks
        // refuse; the read says which.
        if (std::optional<IndexContent> content = index.read(input);
            content && content->problems.isEmpty())
            return IndexedModel::model(std::move(*content));
    }
    // This start of a recording returns before the cache is written, so an index is not made from
    // part of a file. A null result falls through to the full read.
    if (const std::optional<double> until = readsUntil(options)) {
        if (std::unique_ptr<MappingRawData> start = ReadUntil::time(input, *until))
            return start;
    }
    CheckedLoad checked =
        CheckedLoad::of(input, options.partial ? CheckedLoad::Unclosed::CompleteFrames
                                               : CheckedLoad::Unclosed::Refuse);
    for (const QString &line : std::as_const(checked.problems))
        RenderCommand::say(line);
    // Writes from the result before the model is moved out of it below.
    if (before && checked.result.isClean() && !checked.partial)
        RecordingIndex(options.cacheFolder).write(input, *before, checked.result);
    return std::move(checked.result.model);
}
