/*
 * Opens a recording from its index or, failing that, by a full load, and then answers questions
 * about it. Either way keep() stores the times, area, agent ids and aggregates, which are enough
 * for the frames table. Other tables and the positions need the whole model: model() hands out the
 * one held or reads the file again, and release() must follow its use, since it drops a model that
 * is over the memory budget. The held model is shared between threads under modelMutex.
 */
#include "recordingcore.h"

#include "agent.h"
#include "checkedload.h"
#include "frame.h"
#include "indexcontent.h"
#include "loadfailure.h"
#include "mappingrawdata.h"
#include "recordingindex.h"

#include <QCoreApplication>

#include <limits>

namespace {

// Stands in for a member tr(), with the class name as the translation context; without a
// translation the text comes back unchanged.
QString tr(const char *text)
{
    return QCoreApplication::translate("RecordingCore", text);
}

// What a loaded model takes in memory, near enough to hold it to a budget.
qint64 modelBytes(const MappingRawData &model)
{
    return qint64(model.getArena().bytesUsed() + model.getFrameArrays().bytes()) +
           qint64(model.getFrames().size()) * qint64(sizeof(Frame) + sizeof(Frame *));
}

} // namespace

RecordingCore::RecordingCore(const QString &path, const Options &options)
    : file(path), options(options)
{
    // The file as it was before the read: an index is kept only when it is
    // still the same once read, and a later read must find it so.
    identity = FileIdentity::of(path);
    // Made whether or not the index is used; both reading and writing it need useCache and an
    // identity for the file.
    RecordingIndex index(options.cacheFolder);
    if (options.useCache && identity) {
        if (std::optional<IndexContent> content = index.read(path)) {
            // A recording with content problems keeps them in its index.
            QStringList problems;
            for (const ContentProblem &problem : std::as_const(content->problems))
                problems << path + QLatin1String(": ") + problem.text;
            if (!problems.isEmpty())
                throw LoadFailure(problems.join(QLatin1Char('\n')));
            keep(*content);
            // The constructor ends here without a model; the first call that needs one reads the
            // file through model().
            indexed = true;
            return;
        }
    }

    CheckedLoad load = CheckedLoad::of(path, options.partial ? CheckedLoad::Unclosed::CompleteFrames
                                                             : CheckedLoad::Unclosed::Refuse);
    if (!load.problems.isEmpty())
        throw LoadFailure(load.problems.join(QLatin1Char('\n')));
    partial = load.partial;
    // The order matters from here on: keep() and the index both read the load result, so the model
    // is moved out of it only afterwards. A partial recording gets no index, as its file may still
    // grow.
    keep(*load.result.model);
    // Without the index the recording is only slower to open again.
    if (options.useCache && identity && !partial)
        index.write(path, *identity, load.result);
    std::shared_ptr<const MappingRawData> loaded = std::move(load.result.model);
    held = loaded;
    // Applies the budget at once: with a budget of 100 MB, a model of 150 MB is dropped here and
    // read again by the next call that needs it.
    release(loaded);
}

RecordingCore::~RecordingCore() = default;

bool RecordingCore::holdsModel() const
{
    return held != nullptr;
}

TableColumns RecordingCore::table(TableColumns::Kind kind)
{
    if (kind == TableColumns::Kind::Frames)
        return TableColumns::ofFrames(frameTimes, sums);
    std::shared_ptr<const MappingRawData> data = model();
    // The last two arguments are a range of frames, its end excluded; the largest number stands
    // for all of them.
    TableColumns made =
        TableColumns::ofModel(kind, *data, ids, 0, std::numeric_limits<qsizetype>::max());
    release(data);
    return made;
}

TableColumns RecordingCore::frameAgents(qsizetype frame)
{
    std::shared_ptr<const MappingRawData> data = model();
    // A range of one frame: frame 7 gives 7 up to, but not including, 8.
    TableColumns made =
        TableColumns::ofModel(TableColumns::Kind::Agents, *data, ids, frame, frame + 1);
    release(data);
    return made;
}

void RecordingCore::positions(std::vector<double> &x, std::vector<double> &y)
{
    std::shared_ptr<const MappingRawData> data = model();
    const QList<Frame *> &frames = data->getFrames();
    const std::size_t agents = std::size_t(ids.size());
    // Cells start as NaN, so an agent missing from a frame stays NaN rather than appearing at the
    // origin.
    x.assign(std::size_t(frames.size()) * agents, std::numeric_limits<double>::quiet_NaN());
    y.assign(x.size(), std::numeric_limits<double>::quiet_NaN());
    for (qsizetype index = 0; index < frames.size(); ++index) {
        const std::size_t row = std::size_t(index) * agents;
        for (const Agent *agent : frames.at(index)->getAgents()) {
            // With 3 agents, number 1 in frame 2 goes to cell 2 * 3 + 1 = 7. Numbers must be below
            // ids.size(), which keep() ensures by growing ids to the highest number it meets.
            const std::size_t cell = row + std::size_t(agent->getNumber());
            x[cell] = agent->getPosition().x();
            y[cell] = agent->getPosition().y();
        }
    }
    release(data);
}

std::shared_ptr<const MappingRawData> RecordingCore::model()
{
    // Held during the whole read, so a second thread waits and gets the same model instead of
    // loading it twice. The returned pointer shares ownership, so a release() elsewhere cannot
    // free a model in use.
    const std::lock_guard<std::mutex> lock(modelMutex);
    if (held)
        return held;
    // Read again: it must be the file that was opened.
    if (FileIdentity::of(file) != identity)
        throw LoadFailure(tr("%1: the file changed since it was opened; open it again").arg(file));
    // Not reached for a partial recording, whose model stays held from the constructor on.
    CheckedLoad load = CheckedLoad::of(file);
    if (!load.problems.isEmpty())
        throw LoadFailure(load.problems.join(QLatin1Char('\n')));
    held = std::move(load.result.model);
    return held;
}

// Gives up the caller's share as well, so the pointer is null afterwards. The memory goes only
// when no other thread still uses the model.
void RecordingCore::release(std::shared_ptr<const MappingRawData> &used)
{
    const std::lock_guard<std::mutex> lock(modelMutex);
    // A file still being written cannot be read again to the same frames.
    if (!partial && options.memoryBudget && used && modelBytes(*used) > *options.memoryBudget)
        held.reset();
    used.reset();
}

void RecordingCore::keep(const MappingRawData &loaded)
{
    const QList<Frame *> &frames = loaded.getFrames();
    frameTimes.reserve(std::size_t(frames.size()));
    for (const Frame *frame : frames) {
        frameTimes.push_back(frame->getTime());
        for (const Agent *agent : frame->getAgents()) {
            const int number = agent->getNumber();
            // Numbers may come in any order and with gaps: 0 and then 3 make four entries, with 1
            // and 2 null until their agents appear. The first id found for a number stays.
            if (number >= ids.size())
                ids.resize(number + 1);
            if (ids.at(number).isNull())
                ids[number] = agent->getId();
        }
    }
    areaLowerLeft = loaded.getLowerLeft();
    areaUpperRight = loaded.getUpperRight();
    sums = loaded.getAggregates();
}

// Fills the same fields as the version for a model; a field added to one must be added to the
// other, or it depends on how the recording was opened.
void RecordingCore::keep(const IndexContent &index)
{
    frameTimes = index.times;
    areaLowerLeft = index.lowerLeft;
    areaUpperRight = index.upperRight;
    ids = index.ids;
    sums = index.aggregates;
}
