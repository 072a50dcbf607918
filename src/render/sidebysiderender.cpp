/*
 * Renders several recordings as one set of outputs. run() loads every recording into models,
 * frameTimes and frameIndexes, which stay parallel to options.inputs and captions, so one run
 * number addresses them all. It then carries out the steps in order, and a failed step does not
 * stop the ones after it. Picture, video and heat map steps each build fresh maps with makeMaps(),
 * set them to a time with showTime() and paint them through draw(). The CSV step needs no maps and
 * takes its series straight from the models.
 */
#include "sidebysiderender.h"

#include "frame.h"
#include "groupexpression.h"
#include "mapmovie.h"
#include "mappingrawdata.h"
#include "picturewriter.h"
#include "playback.h"
#include "populationseries.h"
#include "rendercommand.h"
#include "runlayout.h"
#include "seriescsv.h"
#include "seriesoperations.h"
#include "sidebysidepicture.h"
#include "spacialandtemporalmapwidget.h"
#include "terminalprogress.h"
#include "videoencoder.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SideBySideRender", text);
}

// The map as the window lays it out at start-up.
const QSize defaultMapSize(500, 281);

// The last clock step at or before a time; the first when it is before all.
int stepAtOrBefore(const QVector<double> &times, double time)
{
    // Needs times in ascending order. upper_bound finds the first time later than the one asked,
    // so the step before it is the answer: with times 0, 1, 2, a time of 1.5 gives step 1, and so
    // does exactly 1. A time of -1 would give step -1 and is raised to 0, as is an empty list.
    const auto after = std::upper_bound(times.begin(), times.end(), time);
    return std::max(0, int(after - times.begin()) - 1);
}

} // namespace

SideBySideRender::SideBySideRender(const RenderOptions &options) : options(options) {}

// Defined here because the header only declares MappingRawData, and unique_ptr needs the complete
// type to delete it.
SideBySideRender::~SideBySideRender() = default;

int SideBySideRender::run()
{
    bool loaded = true;
    for (const QString &input : std::as_const(options.inputs)) {
        std::unique_ptr<MappingRawData> model = RenderCommand::load(input, options.partial);
        // A failed load is remembered but does not end the loop, so the remaining recordings are
        // still tried. From then on the vectors no longer line up with options.inputs, which is
        // why nothing may use them before the check after the loop.
        loaded = loaded && model;
        if (!model)
            continue;
        QVector<double> times;
        for (const Frame *frame : model->getFrames())
            times << frame->getTime();
        frameTimes.push_back(times);
        frameIndexes.emplace_back(times);
        // Moved last, since the frame times above are read through model.
        models.push_back(std::move(model));
    }
    if (!loaded) {
        RenderCommand::say(tr("runs side by side need every recording; nothing was written"));
        return RenderOptions::FileProblem;
    }
    captions = RunLayout::captions(options.inputs);

    int status = RenderOptions::Ok;
    for (const RenderOptions::Step &step : std::as_const(options.steps)) {
        // video() shows its own progress frame by frame, so this one is switched off for it;
        // otherwise both would write to the same line.
        TerminalProgress progress(step.output,
                                  !options.quiet && step.task != RenderOptions::Task::Video);
        progress.show(0, 1);
        int stepStatus = RenderOptions::Ok;
        if (step.task == RenderOptions::Task::Picture)
            stepStatus = picture(step);
        else if (step.task == RenderOptions::Task::Video)
            stepStatus = video(step);
        else if (step.task == RenderOptions::Task::HeatMap)
            stepStatus = heatMaps(step);
        else
            stepStatus = plotData(step);
        if (stepStatus == RenderOptions::Ok)
            progress.show(1, 1);
        // Keeps the largest status code so far, so a later success cannot hide an earlier failure.
        status = std::max(status, stepStatus);
    }
    return status;
}

int SideBySideRender::writePicture(const RenderOptions::Step &step, Maps &maps,
                                   const QSize &size) const
{
    QString error;
    // The canvas covers all maps, while size is that of a single map.
    const bool written = PictureWriter::write(
        step.output, SideBySidePicture::canvasSize(int(maps.size()), size),
        [&](QPainter &painter) { draw(painter, maps, size, step.legend); }, &error);
    if (!written) {
        RenderCommand::say(error);
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}

int SideBySideRender::picture(const RenderOptions::Step &step)
{
    // The asked size is that of one map, not of the whole picture. QSize::isEmpty() holds when
    // either side is 0 or less, so a step without a size gets 500 x 281 per map.
    const QSize size = step.size.isEmpty() ? defaultMapSize : step.size;
    Maps maps = makeMaps(size);
    showTime(maps, step.time);
    return writePicture(step, maps, size);
}

int SideBySideRender::video(const RenderOptions::Step &step)
{
    // The clock the window would play: every run's frame times, each once.
    Playback clock;
    for (const QVector<double> &times : frameTimes)
        clock.addRun(times);
    const QVector<double> &times = clock.times();
    // Both ends round down to a clock step. With steps at 0, 1, 2 and 3, a span from 0.5 to 2.5
    // runs from step 0 to step 2, so the movie opens with what is on show at 0.5.
    const int first = step.from ? stepAtOrBefore(times, *step.from) : 0;
    const int last = step.to ? stepAtOrBefore(times, *step.to) : int(times.size()) - 1;

    const QSize size = step.size.isEmpty() ? defaultMapSize : step.size;
    const QSize canvas = SideBySidePicture::canvasSize(int(models.size()), size);
    Maps maps = makeMaps(size);
    VideoEncoder encoder(step.output, canvas, step.framesPerSecond);
    if (!encoder.start()) {
        RenderCommand::say(encoder.errorString());
        return RenderOptions::FileProblem;
    }
    TerminalProgress progress(tr("Writing %1").arg(step.output), !options.quiet);
    // The index counts steps of the merged clock, not frames of one run; showTime() turns its time
    // into each run's own frame. The same maps are reused for every step, and the rectangle passed
    // in is ignored because draw() lays out the canvas itself.
    MapMovie movie(
        int(times.size()),
        [&](int index, QPainter *painter, const QRectF &, bool legend) {
            showTime(maps, times.at(index));
            draw(*painter, maps, size, legend);
        },
        [&times](int index) { return times.at(index); });
    movie.setTimeStamp(step.timeStamp);
    const bool written =
        movie.write(encoder, canvas, first, last, step.legend, [&progress](int done, int total) {
            progress.show(done, total);
            return true;
        });
    progress.finish();
    if (!written) {
        RenderCommand::say(encoder.errorString());
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}

int SideBySideRender::heatMaps(const RenderOptions::Step &step)
{
    const QSize size = step.size.isEmpty() ? defaultMapSize : step.size;
    Maps maps = makeMaps(size);
    // Giving either end makes it a span. The maps then show the span's end, and a missing end
    // becomes infinity, which is later than every frame time. Without a span the map shows the
    // step's single time.
    const bool span = step.from || step.to;
    showTime(maps, span ? step.to.value_or(std::numeric_limits<double>::infinity()) : step.time);
    std::optional<std::pair<double, double>> shared;
    for (size_t run = 0; run < maps.size(); ++run) {
        const MappingRawData &model = *models.at(run);
        const QString &input = options.inputs.at(qsizetype(run));
        // Reads the shown frame from the map, so showTime() must have run before. A span passes -1
        // in place of a frame.
        HeatMapLayer::Settings settings = RenderCommand::heatMapSettings(
            step, model, span ? -1 : maps.at(run)->getShownFrameIndex());
        // A density map measures no emotion, so only the other kinds need the recording to hold
        // the one asked for.
        if (settings.measure.kind != HeatGrid::Kind::Density &&
            !RenderCommand::holdsEmotions(model, {settings.measure.emotion}, input))
            return RenderOptions::UsageError;
        maps.at(run)->setHeatMapSettings(settings);
        maps.at(run)->setHeatMapVisible(true);
        const HeatMapLayer &layer = maps.at(run)->getHeatMapLayer();
        if (!layer.getGrid().isValid()) {
            RenderCommand::say(input + QLatin1String(": ") + layer.getGrid().getError());
            return RenderOptions::FileProblem;
        }
        const auto [low, high] = layer.getOwnScale();
        // Widens the range run by run: scales of 0 to 4 and 1 to 6 end as 0 to 6.
        shared = shared ? std::pair(std::min(shared->first, low), std::max(shared->second, high))
                        : std::pair(low, high);
    }
    // One colour stands for one value in every map, unless asked otherwise.
    if (step.sharedHeatScale) {
        // Needs a second pass, since the common range is known only after every run's own scale
        // has been read.
        for (const std::unique_ptr<SpacialAndTemporalMapWidget> &map : maps) {
            HeatMapLayer::Settings settings = map->getHeatMapLayer().getSettings();
            settings.scale = shared;
            map->setHeatMapSettings(settings);
        }
    }
    return writePicture(step, maps, size);
}

int SideBySideRender::plotData(const RenderOptions::Step &step)
{
    // A group picks its members in each run by itself: its series are the
    // group's in that run.
    const bool shares = step.plot == RenderOptions::PlotKind::Shares;
    const GroupExpression group = GroupExpression::parse(step.group);
    if (!step.group.isEmpty()) {
        // All runs are checked before any series is computed, so a run that fails the check ends
        // the step with no CSV written.
        for (size_t run = 0; run < models.size(); ++run) {
            if (!RenderCommand::holdsEmotions(*models.at(run), group.getEmotionNames(),
                                              options.inputs.at(qsizetype(run))))
                return RenderOptions::UsageError;
        }
    }
    QList<PlotSeries> all;
    for (size_t run = 0; run < models.size(); ++run) {
        const QString prefix = captions.at(qsizetype(run)) + QLatin1String(": ");
        const MappingRawData &model = *models.at(run);
        QList<PlotSeries> ofRun;
        if (!step.group.isEmpty())
            ofRun = shares ? PopulationSeries::groupShares(model, group)
                           : PopulationSeries::groupAverage(model, group);
        else
            ofRun = shares ? PopulationSeries::shares(model)
                           : SeriesOperations(&model).averageEmotions();
        // Works on copies of the series. The caption in front keeps equal names from different
        // runs apart in the one CSV: "joy" of the run captioned "A" becomes "A: joy".
        for (PlotSeries series : std::as_const(ofRun)) {
            series.name.prepend(prefix);
            all << series;
        }
    }
    QString error;
    if (!SeriesCsv::write(step.output, all, &error)) {
        RenderCommand::say(error);
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}

SideBySideRender::Maps SideBySideRender::makeMaps(const QSize &size) const
{
    Maps maps;
    // Maps come out in the order of models, so a run number fits both. Each map gets a plain
    // pointer to a model that models still owns, so the maps must not outlive this object.
    for (const std::unique_ptr<MappingRawData> &model : models)
        maps.push_back(std::make_unique<SpacialAndTemporalMapWidget>(model.get(), size.width(),
                                                                     size.height()));
    return maps;
}

void SideBySideRender::showTime(Maps &maps, double time) const
{
    for (size_t run = 0; run < maps.size(); ++run) {
        // Each run looks up the time in its own index, as the runs need not have frames at the
        // same times.
        maps.at(run)->showFrameIndex(frameIndexes.at(run).frameAt(time));
    }
}

void SideBySideRender::draw(QPainter &painter, Maps &maps, const QSize &mapSize, bool legend) const
{
    SideBySidePicture::draw(painter, captions, mapSize,
                            [&](int run, QPainter *on, const QRectF &target) {
                                maps.at(size_t(run))->paintFrame(on, target, legend);
                            });
}
