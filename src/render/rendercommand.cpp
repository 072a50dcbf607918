/*
 * Carries out the tasks of one command on its recordings, one recording after another. For each
 * file runFile() loads the model into a member, and runStep() sends each asked step to the method
 * for its kind; these methods all read that model and the input's name from the members. Pictures,
 * videos and heat maps are painted by the map widget and plots by the plot window, so no drawing
 * is done here. Failures are said on standard error and come back as a status, of which the
 * highest is kept.
 */
#include "rendercommand.h"

#include "agent.h"
#include "agentgroup.h"
#include "cachedload.h"
#include "checkedload.h"
#include "dataplot.h"
#include "frame.h"
#include "frameaggregates.h"
#include "groupexpression.h"
#include "heatgridcsv.h"
#include "heatmaplayer.h"
#include "indextask.h"
#include "interruptcleanup.h"
#include "mapmovie.h"
#include "mappingrawdata.h"
#include "partfile.h"
#include "picturewriter.h"
#include "plotwindows.h"
#include "populationseries.h"
#include "seriescsv.h"
#include "seriesoperations.h"
#include "spacialandtemporalmapwidget.h"
#include "tablewriter.h"
#include "terminalprogress.h"
#include "videoencoder.h"
#include "xmlhandler.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("RenderCommand", text);
}

QString seconds(qreal time)
{
    return QString::number(time, 'g', 6);
}

// The map as the window lays it out at start-up.
const QSize defaultMapSize(500, 281);
const QSize defaultPlotSize(800, 500);

// The window's plot of each kind that the command line names.
PlotWindows::Kind plotKind(RenderOptions::PlotKind kind)
{
    switch (kind) {
    case RenderOptions::PlotKind::Goals:
        return PlotWindows::Kind::Goals;
    case RenderOptions::PlotKind::Beliefs:
        return PlotWindows::Kind::Beliefs;
    case RenderOptions::PlotKind::Average:
        return PlotWindows::Kind::Average;
    case RenderOptions::PlotKind::Shares:
        return PlotWindows::Kind::Shares;
    // Leaves the switch for the return below, which also gives the function a value on every path.
    case RenderOptions::PlotKind::Emotions:
        break;
    }
    return PlotWindows::Kind::Emotions;
}

} // namespace

RenderCommand::RenderCommand(const RenderOptions &options) : options(options) {}

RenderCommand::~RenderCommand() = default;

int RenderCommand::run()
{
    switch (options.task) {
    case RenderOptions::Task::Help:
        std::fputs(qPrintable(RenderOptions::usage()), stdout);
        return RenderOptions::Ok;
    case RenderOptions::Task::Version:
        std::printf("orvelle-render %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return RenderOptions::Ok;
    default:
        break;
    }
    // A single file under Runs::Each also goes this way, so its messages carry the file's label.
    // The other way needs at least one input.
    if (options.inputs.size() > 1 || options.runs == RenderOptions::Runs::Each)
        return runEach();
    return runFile(options.inputs.first(), QString());
}

// Gives null when the load yields no model. With partial set, a recording that was never closed is
// accepted as far as its complete frames go.
std::unique_ptr<MappingRawData> RenderCommand::load(const QString &input, bool partial)
{
    // The window's own load, on this thread: the same checks, the same
    // messages, the same background lookup; one line per problem.
    CheckedLoad checked = CheckedLoad::of(input, partial ? CheckedLoad::Unclosed::CompleteFrames
                                                         : CheckedLoad::Unclosed::Refuse);
    for (const QString &line : std::as_const(checked.problems))
        say(line);
    return std::move(checked.result.model);
}

void RenderCommand::say(const QString &message)
{
    std::fprintf(stderr, "orvelle-render: %s\n", qPrintable(message));
}

// Stops at the first name the recording lacks and says which one. The comparison is exact,
// including upper and lower case.
bool RenderCommand::holdsEmotions(const MappingRawData &data, const QStringList &names,
                                  const QString &input)
{
    const QStringList &own = data.getAggregates().emotions();
    for (const QString &name : names) {
        if (own.contains(name))
            continue;
        // A recording may hold thousands of names: the message stays a line.
        constexpr qsizetype listed = 20;
        // With 25 emotions the message lists 20 and adds "and 5 more".
        QString list = own.mid(0, listed).join(QLatin1String(", "));
        if (own.size() > listed)
            list += tr(" and %1 more").arg(own.size() - listed);
        say(own.isEmpty()
                ? tr("%1 has no emotion '%2'; it holds no emotion at all").arg(input, name)
                : tr("%1 has no emotion '%2'; its emotions: %3").arg(input, name, list));
        return false;
    }
    return true;
}

int RenderCommand::runFile(const QString &file, const QString &label)
{
    // Comes before the load because IndexTask reads the recording itself; loading it here would
    // read the file twice.
    if (options.task == RenderOptions::Task::Index)
        return IndexTask(options.cacheFolder).run(file);
    // The steps take their input and model from these members, so both must be set before the
    // first runStep().
    input = file;
    model = CachedLoad::load(file, options);
    if (!model)
        return RenderOptions::FileProblem;
    // Every task is tried; the status is the worst of theirs.
    int status = RenderOptions::Ok;
    for (const RenderOptions::Step &step : std::as_const(options.steps))
        status = std::max(status, runStep(step, label));
    // One recording in memory at a time.
    model.reset();
    return status;
}

int RenderCommand::runEach()
{
    int status = RenderOptions::Ok;
    const qsizetype count = options.inputs.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString &file = options.inputs.at(i);
        // The second of five files is labelled "[2/5] name: ". The file name is filled in last, as
        // a %1 inside it would otherwise be replaced by a later arg().
        const int fileStatus =
            runFile(file, QStringLiteral("[%1/%2] %3: ").arg(i + 1).arg(count).arg(file));
        if (fileStatus != RenderOptions::Ok && options.task != RenderOptions::Task::Check)
            say(tr("%1 failed; going on with the others").arg(file));
        status = std::max(status, fileStatus);
    }
    return status;
}

int RenderCommand::runStep(const RenderOptions::Step &step, const QString &label)
{
    const QString output = RenderOptions::outputFor(step.output, input);
    // A video shows its progress frame by frame, so it leaves before the simple one below is set
    // up. The other tasks go from 0 to 1 in a single step, and stay at 0 when they fail.
    if (step.task == RenderOptions::Task::Video)
        return video(step, output, label);
    TerminalProgress progress(label + output, !options.quiet && !output.isEmpty());
    progress.show(0, 1);
    int status = RenderOptions::Ok;
    switch (step.task) {
    case RenderOptions::Task::Picture:
        status = picture(step, output);
        break;
    case RenderOptions::Task::Plot:
        status = plot(step, output);
        break;
    case RenderOptions::Task::Table:
        status = table(step, output);
        break;
    case RenderOptions::Task::HeatMap:
        status = heatMap(step, output);
        break;
    default:
        break;
    }
    if (status == RenderOptions::Ok)
        progress.show(1, 1);
    return status;
}

int RenderCommand::picture(const RenderOptions::Step &step, const QString &output)
{
    const QSize size = step.size.isEmpty() ? defaultMapSize : step.size;
    SpacialAndTemporalMapWidget map(model.get(), size.width(), size.height());
    // A time outside the recording is moved to its nearest end with a message; it is not an error.
    map.seekTime(clampedTime(step.time, QStringLiteral("--time")));
    // Checked before the writer starts, so an unknown id does not touch the output.
    if (!step.select.isEmpty() && !map.selectAgentById(step.select)) {
        say(tr("no agent with id '%1' in %2").arg(step.select, input));
        return RenderOptions::UsageError;
    }

    QString error;
    const bool written = PictureWriter::write(
        output, size,
        [&](QPainter &painter) {
            map.paintFrame(&painter, QRectF(QPointF(0, 0), size), step.legend);
        },
        &error);
    if (!written) {
        say(error);
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}

int RenderCommand::video(const RenderOptions::Step &step, const QString &output,
                         const QString &label)
{
    const QSize size = step.size.isEmpty() ? defaultMapSize : step.size;
    SpacialAndTemporalMapWidget map(model.get(), size.width(), size.height());

    const QList<Frame *> &frames = model->getFrames();
    // The map itself turns the two times into frame numbers, by the rule it uses for display: with
    // frames at 0, 1, 2 and 3 s, --from 1.5 and --to 2.5 give frames 1 to 2. Without these options
    // the recording's first and last frames are used.
    map.seekTime(step.to ? clampedTime(*step.to, QStringLiteral("--to"))
                         : frames.last()->getTime());
    const int last = map.getShownFrameIndex();
    map.seekTime(step.from ? clampedTime(*step.from, QStringLiteral("--from"))
                           : frames.first()->getTime());
    const int first = map.getShownFrameIndex();
    if (!step.select.isEmpty() && !map.selectAgentById(step.select)) {
        say(tr("no agent with id '%1' in %2").arg(step.select, input));
        return RenderOptions::UsageError;
    }

    VideoEncoder encoder(output, size, step.framesPerSecond);
    if (!encoder.start()) {
        say(encoder.errorString());
        return RenderOptions::FileProblem;
    }
    TerminalProgress progress(label + tr("Writing %1").arg(output), !options.quiet);
    // The movie knows frames by number only; these two functions paint a frame and look up its
    // time. They hold references to map and frames, which must outlive the movie.
    MapMovie movie(
        int(frames.size()),
        [&map](int index, QPainter *painter, const QRectF &target, bool withLegend) {
            map.showFrameIndex(index);
            map.paintFrame(painter, target, withLegend);
        },
        [&frames](int index) { return frames.at(index)->getTime(); });
    movie.setTimeStamp(step.timeStamp);
    const bool written =
        movie.write(encoder, size, first, last, step.legend, [&progress](int done, int total) {
            progress.show(done, total);
            return true;
        });
    progress.finish();
    if (!written) {
        say(encoder.errorString());
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}

int RenderCommand::plot(const RenderOptions::Step &step, const QString &output)
{
    // Averages and shares are taken over many agents, so for them step.agent is not looked up.
    const bool ofMany = step.plot == RenderOptions::PlotKind::Average ||
                        step.plot == RenderOptions::PlotKind::Shares;
    if (!ofMany && SeriesOperations(model.get()).agentNumber(step.agent) < 0) {
        say(tr("no agent with id '%1' in %2").arg(step.agent, input));
        return RenderOptions::UsageError;
    }

    // The plot window itself, offscreen, filled as the window's plot
    // buttons fill it and with every point revealed.
    const PlotWindows::Kind kind = plotKind(step.plot);
    const PlotRun run{QString(), model.get()};
    const bool shares = step.plot == RenderOptions::PlotKind::Shares;
    DataPlot window(step.group.isEmpty() ? PlotWindows::title(kind, step.agent)
                                         : PlotWindows::groupTitle(shares, step.group));
    // A group's CSV names its columns by emotion alone, as the average's.
    QList<PlotSeries> groupSeries;
    if (!step.group.isEmpty()) {
        const GroupExpression expression = GroupExpression::parse(step.group);
        // The group's emotions are checked before the plot is filled, so a misspelt name ends as a
        // usage error with a message.
        if (!holdsEmotions(*model, expression.getEmotionNames(), input))
            return RenderOptions::UsageError;
        PlotWindows(nullptr).fillGroup(&window, shares, run,
                                       AgentGroup::fromExpression(step.group, expression));
        // Worked out apart from the window's own series, and used solely if the output is a CSV
        // file.
        groupSeries = shares ? PopulationSeries::groupShares(*model, expression)
                             : PopulationSeries::groupAverage(*model, expression);
    } else {
        PlotWindows(nullptr).fill(&window, kind, {run}, step.agent);
    }
    window.resize(step.size.isEmpty() ? defaultPlotSize : step.size);
    window.show();
    window.showAllInds();
    // Showing and resizing leave events in the queue; they are handled here so that the window is
    // laid out before it is saved.
    QCoreApplication::processEvents();

    QString error;
    // A CSV file holds the series themselves, so it is written from the data and not from the
    // drawn plot.
    if (QFileInfo(output).suffix().toLower() == QLatin1String("csv")) {
        if (!SeriesCsv::write(output, step.group.isEmpty() ? window.allSeries() : groupSeries,
                              &error)) {
            say(error);
            return RenderOptions::FileProblem;
        }
        return RenderOptions::Ok;
    }
    // The plot saves itself by its name's suffix: a hidden part of that
    // suffix, renamed into place once whole.
    PartFile part(output);
    if (!part.create()) {
        say(part.errorString());
        return RenderOptions::FileProblem;
    }
    // For plot.png this is the part's name with .png added, which lets saveTo() choose the format.
    // It is a second temporary file, so it is registered for removal on an interrupt separately.
    const QString picture = part.partName() + QLatin1Char('.') + QFileInfo(output).suffix();
    InterruptCleanup::addFile(picture);
    const bool saved = window.saveTo(picture) && QFile::exists(picture);
    // The empty part file has to go first because QFile::rename() does not overwrite. Each step
    // runs only if the one before it succeeded, so a failed save never reaches the commit.
    const bool moved = saved && QFile::remove(part.partName()) &&
                       QFile::rename(picture, part.partName()) && part.commit();
    // After a successful move there is nothing left under this name, and the call does nothing;
    // after a failure it removes what was drawn.
    QFile::remove(picture);
    InterruptCleanup::removeFile(picture);
    if (!moved) {
        say(tr("cannot write %1").arg(output));
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}

int RenderCommand::table(const RenderOptions::Step &step, const QString &output)
{
    TableWriter writer(*model, input);
    if (!writer.write(step.table, output)) {
        say(writer.errorString());
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}

// In a recording from 0 to 10 s, 12 becomes 10 and -1 becomes 0, each with a message that names
// the option. The model must hold at least one frame.
qreal RenderCommand::clampedTime(qreal time, const QString &option) const
{
    const qreal first = model->getFrames().first()->getTime();
    const qreal last = model->getFrames().last()->getTime();
    const qreal clamped = time < first ? first : (time > last ? last : time);
    if (clamped != time)
        say(tr("%1: %2 %3 is outside the recording (%4 to %5 s); using %6")
                .arg(input, option, seconds(time), seconds(first), seconds(last),
                     seconds(clamped)));
    return clamped;
}

HeatMapLayer::Settings RenderCommand::heatMapSettings(const RenderOptions::Step &step,
                                                      const MappingRawData &data, int shownFrame)
{
    // The map's own frame lookup: --time shows the frame the map would, and
    // --from/--to take the frames whose times lie between them.
    HeatMapLayer::Settings settings;
    HeatGrid::parseMeasure(step.heatMap, &settings.measure);
    settings.cells = step.cells;
    settings.window = HeatMapLayer::Window::FixedFrames;
    // A frame number of 0 or more picks that single frame; -1 asks for the range given by --from
    // and --to.
    if (shownFrame >= 0) {
        settings.firstFrame = settings.lastFrame = shownFrame;
        return settings;
    }
    const QList<Frame *> &frames = data.getFrames();
    // Starts as an empty range, first above last, and stays so if no frame fits. With times 0, 1,
    // 2, 3 and a range of 1 to 2 it ends as 1 to 2; with a range of 7 to 9 it is left at 4 to -1.
    settings.firstFrame = int(frames.size());
    settings.lastFrame = -1;
    // A missing bound is infinite, so that side stays open.
    const double from = step.from.value_or(-std::numeric_limits<double>::infinity());
    const double to = step.to.value_or(std::numeric_limits<double>::infinity());
    for (int i = 0; i < frames.size(); ++i) {
        const double time = frames.at(i)->getTime();
        if (time < from || time > to)
            continue;
        settings.firstFrame = std::min(settings.firstFrame, i);
        settings.lastFrame = i;
    }
    return settings;
}

int RenderCommand::heatMap(const RenderOptions::Step &step, const QString &output)
{
    const QSize size = step.size.isEmpty() ? defaultMapSize : step.size;
    SpacialAndTemporalMapWidget map(model.get(), size.width(), size.height());
    // Made here just to get the measure parsed, so that its emotion can be checked before anything
    // is drawn. A density counts no emotion and skips the check.
    const HeatMapLayer::Settings asked = heatMapSettings(step, *model, -1);
    if (asked.measure.kind != HeatGrid::Kind::Density &&
        !holdsEmotions(*model, {asked.measure.emotion}, input))
        return RenderOptions::UsageError;
    const bool span = step.from || step.to;
    // For a span the map stands at the span's end, or at the recording's end when --to is missing.
    // This time does not go through clampedTime(), so no message is given for one outside the
    // recording.
    map.seekTime(span ? step.to.value_or(std::numeric_limits<double>::infinity())
                      : clampedTime(step.time, QStringLiteral("--time")));
    // Built a second time because the frame for --time is known only after the seek.
    const HeatMapLayer::Settings settings =
        heatMapSettings(step, *model, span ? -1 : map.getShownFrameIndex());
    map.setHeatMapSettings(settings);
    map.setHeatMapVisible(true);
    // A reference into the map's layer, taken after the settings are in place; it is valid only as
    // long as the map is.
    const HeatGrid &grid = map.getHeatMapLayer().getGrid();
    QString error = grid.isValid() ? QString() : input + QLatin1String(": ") + grid.getError();
    const bool csv = QFileInfo(output).suffix().toLower() == QLatin1String("csv");
    // An invalid grid skips both writers, so the message prepared above is the one that is said.
    const bool written =
        grid.isValid() &&
        (csv ? HeatGridCsv::write(output, grid, &error)
             : PictureWriter::write(
                   output, size,
                   [&](QPainter &painter) {
                       map.paintFrame(&painter, QRectF(QPointF(0, 0), size), step.legend);
                   },
                   &error));
    if (!written) {
        say(error);
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}
