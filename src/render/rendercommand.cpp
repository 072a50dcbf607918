#include "rendercommand.h"

#include "agent.h"
#include "dataplot.h"
#include "frame.h"
#include "groupexpression.h"
#include "mapmovie.h"
#include "mappingrawdata.h"
#include "picturewriter.h"
#include "populationseries.h"
#include "recordingloader.h"
#include "seriescsv.h"
#include "seriesoperations.h"
#include "spacialandtemporalmapwidget.h"
#include "tablewriter.h"
#include "terminalprogress.h"
#include "videoencoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cstdio>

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

SeriesOperations::Kind seriesKind(RenderOptions::PlotKind kind)
{
    switch (kind) {
    case RenderOptions::PlotKind::Goals:
        return SeriesOperations::Kind::Goals;
    case RenderOptions::PlotKind::Beliefs:
        return SeriesOperations::Kind::Beliefs;
    case RenderOptions::PlotKind::Emotions:
    case RenderOptions::PlotKind::Average:
    case RenderOptions::PlotKind::Shares:
        break;
    }
    return SeriesOperations::Kind::Emotions;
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
    case RenderOptions::Task::Check:
        return check();
    case RenderOptions::Task::Picture:
        return picture();
    case RenderOptions::Task::Video:
        return video();
    case RenderOptions::Task::Plot:
        return plot();
    case RenderOptions::Task::Table:
        return table();
    }
    return RenderOptions::UsageError;
}

int RenderCommand::check()
{
    return load() ? RenderOptions::Ok : RenderOptions::FileProblem;
}

int RenderCommand::picture()
{
    if (!load())
        return RenderOptions::FileProblem;
    const QSize size = options.size.isEmpty() ? defaultMapSize : options.size;
    SpacialAndTemporalMapWidget map(model.get(), size.width(), size.height());
    map.seekTime(clampedTime(options.time, QStringLiteral("--time")));
    if (!options.select.isEmpty() && !map.selectAgentById(options.select)) {
        say(tr("no agent with id '%1' in %2").arg(options.select, options.input));
        return RenderOptions::UsageError;
    }

    QString error;
    const bool written = PictureWriter::write(
        options.output, size,
        [&](QPainter &painter) {
            map.paintFrame(&painter, QRectF(QPointF(0, 0), size), options.legend);
        },
        &error);
    if (!written) {
        say(error);
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}

int RenderCommand::video()
{
    if (!load())
        return RenderOptions::FileProblem;
    const QSize size = options.size.isEmpty() ? defaultMapSize : options.size;
    SpacialAndTemporalMapWidget map(model.get(), size.width(), size.height());

    const QList<Frame *> &frames = model->getFrames();
    map.seekTime(options.to ? clampedTime(*options.to, QStringLiteral("--to"))
                            : frames.last()->getTime());
    const int last = map.getShownFrameIndex();
    map.seekTime(options.from ? clampedTime(*options.from, QStringLiteral("--from"))
                              : frames.first()->getTime());
    const int first = map.getShownFrameIndex();
    if (!options.select.isEmpty() && !map.selectAgentById(options.select)) {
        say(tr("no agent with id '%1' in %2").arg(options.select, options.input));
        return RenderOptions::UsageError;
    }

    VideoEncoder encoder(options.output, size, options.framesPerSecond);
    if (!encoder.start()) {
        say(encoder.errorString());
        return RenderOptions::FileProblem;
    }
    TerminalProgress progress(tr("Writing %1").arg(options.output));
    MapMovie movie(&map, int(frames.size()));
    const bool written =
        movie.write(encoder, size, first, last, options.legend, [&progress](int done, int total) {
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

int RenderCommand::plot()
{
    if (!load())
        return RenderOptions::FileProblem;
    const SeriesOperations operations(model.get());
    const bool ofMany = options.plot == RenderOptions::PlotKind::Average ||
                        options.plot == RenderOptions::PlotKind::Shares;
    int number = -1;
    if (!ofMany) {
        number = agentNumber(options.agent);
        if (number < 0) {
            say(tr("no agent with id '%1' in %2").arg(options.agent, options.input));
            return RenderOptions::UsageError;
        }
    }

    // The plot window itself, offscreen, filled as the window's plot
    // buttons fill it and with every point revealed.
    const SeriesOperations::Kind kind = seriesKind(options.plot);
    const bool shares = options.plot == RenderOptions::PlotKind::Shares;
    const QString &group = options.group;
    QString title = SeriesOperations::agentTitle(kind, options.agent);
    if (ofMany && !group.isEmpty())
        title = shares ? PopulationSeries::groupSharesTitle(group)
                       : PopulationSeries::groupAverageTitle(group);
    else if (ofMany)
        title = shares ? PopulationSeries::sharesTitle() : SeriesOperations::averageTitle();
    DataPlot window(title);
    // A group's CSV names its columns by emotion alone, as the average's.
    QList<PlotSeries> groupSeries;
    if (!group.isEmpty()) {
        const GroupExpression expression = GroupExpression::parse(group);
        groupSeries = shares ? PopulationSeries::groupShares(*model, expression)
                             : PopulationSeries::groupAverage(*model, expression);
        QList<PlotSeries> named = groupSeries;
        for (PlotSeries &series : named)
            series.name = PopulationSeries::seriesName(series.name, group);
        if (shares) {
            window.addStackedSeries(named);
        } else {
            for (const PlotSeries &series : std::as_const(named))
                window.addPointSeries(series);
        }
    } else if (shares) {
        window.addStackedSeries(PopulationSeries::shares(*model));
    } else if (options.plot == RenderOptions::PlotKind::Average) {
        for (const PlotSeries &series : operations.averageEmotions())
            window.addPointSeries(series);
    } else if (kind == SeriesOperations::Kind::Emotions) {
        for (const PlotSeries &series : operations.agentSeries(kind, number))
            window.addPointSeries(series);
    } else {
        QList<PlotLevel> levels;
        const QList<PlotSeries> series = operations.agentSeries(kind, number, 0, &levels);
        for (qsizetype i = 0; i < series.size(); ++i)
            window.addLineSeries(series.at(i), levels.at(i));
    }
    window.resize(options.size.isEmpty() ? defaultPlotSize : options.size);
    window.show();
    window.showAllInds();
    QCoreApplication::processEvents();

    QString error;
    if (QFileInfo(options.output).suffix().toLower() == QLatin1String("csv")) {
        if (!SeriesCsv::write(options.output, group.isEmpty() ? window.allSeries() : groupSeries,
                              &error)) {
            say(error);
            return RenderOptions::FileProblem;
        }
    } else if (QFileInfo(options.output).isDir() || !window.saveTo(options.output)) {
        say(tr("cannot write %1").arg(options.output));
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}

int RenderCommand::table()
{
    if (!load())
        return RenderOptions::FileProblem;
    TableWriter writer(*model, options.input);
    if (!writer.write(options.table, options.output)) {
        say(writer.errorString());
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}

bool RenderCommand::load()
{
    // Said plainly here; the loader would call a missing file a parse error
    // at line 0.
    QFile input(options.input);
    if (!input.open(QIODevice::ReadOnly)) {
        say(tr("cannot read %1: %2").arg(options.input, input.errorString()));
        return false;
    }
    input.close();

    // The window's own load, on this thread: the same checks, the same
    // messages, the same background lookup.
    // One line per problem, naming the file: a parse error's place and
    // message, two lines in the window's box, are joined.
    LoadResult result = RecordingLoader::loadNow(options.input);
    if (result.problem) {
        QString text = result.problem->text;
        text.replace(QLatin1String(":\n"), QLatin1String(": "));
        say(options.input + QLatin1String(": ") + text.simplified());
        return false;
    }
    if (!result.errors.isEmpty()) {
        const QStringList errors = result.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &error : errors)
            say(options.input + QLatin1String(": ") + error);
        return false;
    }
    model = std::move(result.model);
    return model != nullptr;
}

qreal RenderCommand::clampedTime(qreal time, const QString &option) const
{
    const qreal first = model->getFrames().first()->getTime();
    const qreal last = model->getFrames().last()->getTime();
    const qreal clamped = time < first ? first : (time > last ? last : time);
    if (clamped != time)
        say(tr("%1 %2 is outside the recording (%3 to %4 s); using %5")
                .arg(option, seconds(time), seconds(first), seconds(last), seconds(clamped)));
    return clamped;
}

int RenderCommand::agentNumber(const QString &id) const
{
    for (const Frame *frame : model->getFrames()) {
        for (const Agent *agent : frame->getAgents()) {
            if (agent->getId() == id)
                return agent->getNumber();
        }
    }
    return -1;
}

void RenderCommand::say(const QString &message)
{
    std::fprintf(stderr, "orvelle-render: %s\n", qPrintable(message));
}
