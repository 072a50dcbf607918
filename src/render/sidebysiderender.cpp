#include "sidebysiderender.h"

#include "frame.h"
#include "mappingrawdata.h"
#include "picturewriter.h"
#include "playback.h"
#include "rendercommand.h"
#include "runlayout.h"
#include "seriescsv.h"
#include "seriesoperations.h"
#include "spacialandtemporalmapwidget.h"
#include "terminalprogress.h"
#include "videoencoder.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>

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
    const auto after = std::upper_bound(times.begin(), times.end(), time);
    return std::max(0, int(after - times.begin()) - 1);
}

} // namespace

SideBySideRender::SideBySideRender(const RenderOptions &options) : options(options) {}

SideBySideRender::~SideBySideRender() = default;

QSize SideBySideRender::canvasSize(int runs, const QSize &mapSize)
{
    return QSize(RunLayout::columns(runs) * mapSize.width(),
                 RunLayout::rows(runs) * (mapSize.height() + captionHeight));
}

int SideBySideRender::run()
{
    bool loaded = true;
    for (const QString &input : std::as_const(options.inputs)) {
        std::unique_ptr<MappingRawData> model = RenderCommand::load(input);
        loaded = loaded && model;
        if (!model)
            continue;
        QVector<double> times;
        for (const Frame *frame : model->getFrames())
            times << frame->getTime();
        frameTimes.push_back(times);
        frameIndexes.emplace_back(times);
        models.push_back(std::move(model));
    }
    if (!loaded) {
        RenderCommand::say(tr("runs side by side need every recording; nothing was written"));
        return RenderOptions::FileProblem;
    }
    captions = RunLayout::captions(options.inputs);

    int status = RenderOptions::Ok;
    for (const RenderOptions::Step &step : std::as_const(options.steps)) {
        TerminalProgress progress(step.output,
                                  !options.quiet && step.task != RenderOptions::Task::Video);
        progress.show(0, 1);
        int stepStatus = RenderOptions::Ok;
        if (step.task == RenderOptions::Task::Picture)
            stepStatus = picture(step);
        else if (step.task == RenderOptions::Task::Video)
            stepStatus = video(step);
        else
            stepStatus = averages(step);
        if (stepStatus == RenderOptions::Ok)
            progress.show(1, 1);
        status = std::max(status, stepStatus);
    }
    return status;
}

int SideBySideRender::picture(const RenderOptions::Step &step)
{
    const QSize size = step.size.isEmpty() ? defaultMapSize : step.size;
    Maps maps = makeMaps(size);
    showTime(maps, step.time);
    QString error;
    const bool written = PictureWriter::write(
        step.output, canvasSize(int(maps.size()), size),
        [&](QPainter &painter) { draw(painter, maps, size, step.legend); }, &error);
    if (!written) {
        RenderCommand::say(error);
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}

int SideBySideRender::video(const RenderOptions::Step &step)
{
    // The clock the window would play: every run's frame times, each once.
    Playback clock;
    for (const QVector<double> &times : frameTimes)
        clock.addRun(times);
    const QVector<double> &times = clock.times();
    const int first = step.from ? stepAtOrBefore(times, *step.from) : 0;
    const int last = step.to ? stepAtOrBefore(times, *step.to) : int(times.size()) - 1;

    const QSize size = step.size.isEmpty() ? defaultMapSize : step.size;
    const QSize canvas = canvasSize(int(models.size()), size);
    Maps maps = makeMaps(size);
    VideoEncoder encoder(step.output, canvas, step.framesPerSecond);
    if (!encoder.start()) {
        RenderCommand::say(encoder.errorString());
        return RenderOptions::FileProblem;
    }
    TerminalProgress progress(tr("Writing %1").arg(step.output), !options.quiet);
    QImage image(canvas, QImage::Format_RGB32);
    for (int index = first; index <= last; ++index) {
        showTime(maps, times.at(index));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            draw(painter, maps, size, step.legend);
        }
        if (!encoder.addFrame(image)) {
            RenderCommand::say(encoder.errorString());
            return RenderOptions::FileProblem;
        }
        progress.show(index - first + 1, last - first + 1);
    }
    progress.finish();
    if (!encoder.finish()) {
        RenderCommand::say(encoder.errorString());
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}

int SideBySideRender::averages(const RenderOptions::Step &step)
{
    QList<PlotSeries> all;
    for (size_t run = 0; run < models.size(); ++run) {
        const QString prefix = captions.at(qsizetype(run)) + QLatin1String(": ");
        for (PlotSeries series : SeriesOperations(models.at(run).get()).averageEmotions()) {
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
    for (const std::unique_ptr<MappingRawData> &model : models)
        maps.push_back(std::make_unique<SpacialAndTemporalMapWidget>(model.get(), size.width(),
                                                                     size.height()));
    return maps;
}

void SideBySideRender::showTime(Maps &maps, double time) const
{
    for (size_t run = 0; run < maps.size(); ++run) {
        maps.at(run)->showFrameIndex(frameIndexes.at(run).frameAt(time));
    }
}

void SideBySideRender::draw(QPainter &painter, Maps &maps, const QSize &mapSize, bool legend) const
{
    const int runs = int(maps.size());
    painter.fillRect(QRect(QPoint(0, 0), canvasSize(runs, mapSize)), Qt::white);
    QFont font = painter.font();
    font.setPixelSize(captionHeight * 2 / 3);
    for (int run = 0; run < runs; ++run) {
        const QPointF corner(RunLayout::columnOf(run, runs) * mapSize.width(),
                             RunLayout::rowOf(run, runs) * (mapSize.height() + captionHeight));
        painter.save();
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(corner, QSizeF(mapSize.width(), captionHeight)),
                         Qt::AlignCenter | Qt::TextSingleLine, captions.at(run));
        painter.restore();
        painter.save();
        maps.at(size_t(run))
            ->paintFrame(&painter, QRectF(corner + QPointF(0, captionHeight), mapSize), legend);
        painter.restore();
    }
}
