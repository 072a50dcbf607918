#include "renderoptions.h"

#include "groupexpression.h"
#include "picturewriter.h"
#include "videoencoder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("RenderOptions", text);
}

// Larger pictures would take gigabytes of memory per frame.
constexpr int largestSide = 16384;
constexpr int fastestFrameRate = 240;

// Options that take a value, and those that are switches.
const QSet<QString> &valueOptions()
{
    static const QSet<QString> options{
        QStringLiteral("--time"), QStringLiteral("-o"),       QStringLiteral("--output"),
        QStringLiteral("--size"), QStringLiteral("--select"), QStringLiteral("--video"),
        QStringLiteral("--from"), QStringLiteral("--to"),     QStringLiteral("--fps"),
        QStringLiteral("--plot"), QStringLiteral("--agent"),  QStringLiteral("--table"),
        QStringLiteral("--group")};
    return options;
}

const QSet<QString> &switchOptions()
{
    static const QSet<QString> options{QStringLiteral("--legend"), QStringLiteral("--check"),
                                       QStringLiteral("--help"), QStringLiteral("-h"),
                                       QStringLiteral("--version")};
    return options;
}

// Which tasks each option belongs to.
bool optionFits(const QString &option, RenderOptions::Task task)
{
    using Task = RenderOptions::Task;
    if (option == QLatin1String("--legend"))
        return task == Task::Picture || task == Task::Video;
    if (option == QLatin1String("--select"))
        return task == Task::Picture || task == Task::Video;
    if (option == QLatin1String("--size"))
        return task == Task::Picture || task == Task::Video || task == Task::Plot;
    if (option == QLatin1String("-o") || option == QLatin1String("--output"))
        return task == Task::Picture || task == Task::Plot || task == Task::Table;
    if (option == QLatin1String("--from") || option == QLatin1String("--to") ||
        option == QLatin1String("--fps"))
        return task == Task::Video;
    if (option == QLatin1String("--agent") || option == QLatin1String("--group"))
        return task == Task::Plot;
    return true;
}

} // namespace

RenderOptions RenderOptions::parse(const QStringList &arguments)
{
    RenderOptions options;
    QHash<QString, QString> values;
    QStringList given;
    QStringList files;
    bool onlyFiles = false;

    auto fail = [&options](const QString &message) {
        options.errorText = message;
        return options;
    };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        if (onlyFiles || argument == QLatin1String("-") || !argument.startsWith('-')) {
            files << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        QString value;
        bool hasValue = false;
        const qsizetype equals = argument.indexOf('=');
        if (argument.startsWith(QLatin1String("--")) && equals > 0) {
            value = argument.mid(equals + 1);
            argument.truncate(equals);
            hasValue = true;
        }
        if (switchOptions().contains(argument)) {
            if (hasValue)
                return fail(tr("%1 takes no value").arg(argument));
        } else if (valueOptions().contains(argument)) {
            if (!hasValue) {
                if (i + 1 >= arguments.size())
                    return fail(tr("%1 needs a value").arg(argument));
                value = arguments.at(++i);
            }
        } else {
            return fail(tr("unknown option %1 (see --help)").arg(argument));
        }
        if (argument == QLatin1String("--output"))
            argument = QStringLiteral("-o");
        if (argument == QLatin1String("-h"))
            argument = QStringLiteral("--help");
        if (given.contains(argument))
            return fail(tr("%1 is given twice").arg(argument));
        given << argument;
        values.insert(argument, value);
    }

    if (given.contains(QLatin1String("--help"))) {
        options.task = Task::Help;
        return options;
    }
    if (given.contains(QLatin1String("--version"))) {
        options.task = Task::Version;
        return options;
    }

    QStringList tasks;
    for (const char *name : {"--check", "--time", "--video", "--plot", "--table"}) {
        if (given.contains(QLatin1String(name)))
            tasks << QString::fromLatin1(name);
    }
    if (tasks.isEmpty())
        return fail(
            tr("nothing to do: give --time, --video, --plot, --table or --check (see --help)"));
    if (tasks.size() > 1)
        return fail(tr("%1 and %2 cannot be used together").arg(tasks.at(0), tasks.at(1)));
    const QString &taskOption = tasks.first();
    if (taskOption == QLatin1String("--check"))
        options.task = Task::Check;
    else if (taskOption == QLatin1String("--time"))
        options.task = Task::Picture;
    else if (taskOption == QLatin1String("--video"))
        options.task = Task::Video;
    else if (taskOption == QLatin1String("--table"))
        options.task = Task::Table;
    else
        options.task = Task::Plot;

    for (const QString &option : std::as_const(given)) {
        if (!optionFits(option, options.task))
            return fail(tr("%1 cannot be used with %2").arg(option, taskOption));
    }

    if (files.isEmpty())
        return fail(tr("no recording given (see --help)"));
    if (files.size() > 1)
        return fail(tr("one recording at a time: %1 and %2").arg(files.at(0), files.at(1)));
    options.input = files.first();

    auto number = [&values](const char *option, qreal &result) {
        bool ok = false;
        result = values.value(QLatin1String(option)).toDouble(&ok);
        return ok && std::isfinite(result);
    };
    if (given.contains(QLatin1String("--time")) && !number("--time", options.time))
        return fail(tr("--time needs a number of seconds, not '%1'").arg(values.value("--time")));
    for (const char *option : {"--from", "--to"}) {
        if (!given.contains(QLatin1String(option)))
            continue;
        qreal value = 0;
        if (!number(option, value))
            return fail(tr("%1 needs a number of seconds, not '%2'")
                            .arg(QLatin1String(option), values.value(QLatin1String(option))));
        (qstrcmp(option, "--from") == 0 ? options.from : options.to) = value;
    }
    if (options.from && options.to && *options.to < *options.from)
        return fail(
            tr("--to %1 is before --from %2")
                .arg(values.value(QStringLiteral("--to")), values.value(QStringLiteral("--from"))));
    if (given.contains(QLatin1String("--fps"))) {
        bool ok = false;
        options.framesPerSecond = values.value(QStringLiteral("--fps")).toInt(&ok);
        if (!ok || options.framesPerSecond < 1 || options.framesPerSecond > fastestFrameRate)
            return fail(tr("--fps needs a whole number from 1 to %1, not '%2'")
                            .arg(fastestFrameRate)
                            .arg(values.value(QStringLiteral("--fps"))));
    }
    if (given.contains(QLatin1String("--size"))) {
        static const QRegularExpression sizePattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
        const QString text = values.value(QStringLiteral("--size"));
        const QRegularExpressionMatch match = sizePattern.match(text);
        const int width = match.captured(1).toInt();
        const int height = match.captured(2).toInt();
        if (!match.hasMatch() || width < 1 || height < 1 || width > largestSide ||
            height > largestSide)
            return fail(tr("--size needs WIDTHxHEIGHT in pixels, each from 1 to %1, not '%2'")
                            .arg(largestSide)
                            .arg(text));
        options.size = QSize(width, height);
    }
    options.legend = given.contains(QLatin1String("--legend"));
    options.select = values.value(QStringLiteral("--select"));
    options.agent = values.value(QStringLiteral("--agent"));

    switch (options.task) {
    case Task::Picture:
        options.output = values.value(QStringLiteral("-o"));
        if (!given.contains(QLatin1String("-o")))
            return fail(tr("--time needs -o FILE (.png, .svg or .pdf)"));
        if (!PictureWriter::canWrite(options.output))
            return fail(
                tr("%1: unknown picture format; use .png, .svg or .pdf").arg(options.output));
        break;
    case Task::Video:
        options.output = values.value(QStringLiteral("--video"));
        if (VideoEncoder::containerFor(options.output) == VideoEncoder::Container::None)
            return fail(
                tr("%1: unknown video format; use .mp4, .webm or .gif").arg(options.output));
        break;
    case Task::Plot: {
        const QString kind = values.value(QStringLiteral("--plot"));
        if (kind == QLatin1String("emotions"))
            options.plot = PlotKind::Emotions;
        else if (kind == QLatin1String("goals"))
            options.plot = PlotKind::Goals;
        else if (kind == QLatin1String("beliefs"))
            options.plot = PlotKind::Beliefs;
        else if (kind == QLatin1String("average"))
            options.plot = PlotKind::Average;
        else if (kind == QLatin1String("shares"))
            options.plot = PlotKind::Shares;
        else
            return fail(
                tr("--plot needs emotions, goals, beliefs, average or shares, not '%1'").arg(kind));
        const bool ofMany = options.plot == PlotKind::Average || options.plot == PlotKind::Shares;
        if (ofMany && given.contains(QLatin1String("--agent")))
            return fail(tr("--plot %1 is of many agents and takes no --agent").arg(kind));
        if (!ofMany && !given.contains(QLatin1String("--agent")))
            return fail(tr("--plot %1 needs --agent ID").arg(kind));
        if (!ofMany && given.contains(QLatin1String("--group")))
            return fail(tr("--group needs --plot average or shares"));
        options.group = values.value(QStringLiteral("--group"));
        if (given.contains(QLatin1String("--group"))) {
            const GroupExpression group = GroupExpression::parse(options.group);
            if (!group.isValid())
                return fail(tr("--group: %1").arg(group.getError()));
        }
        options.output = values.value(QStringLiteral("-o"));
        if (!given.contains(QLatin1String("-o")))
            return fail(tr("--plot needs -o FILE (.png, .svg, .pdf or .csv)"));
        const bool csv = QFileInfo(options.output).suffix().toLower() == QLatin1String("csv");
        if (!csv && !PictureWriter::canWrite(options.output))
            return fail(
                tr("%1: unknown plot format; use .png, .svg, .pdf or .csv").arg(options.output));
        break;
    }
    case Task::Table: {
        const QString kind = values.value(QStringLiteral("--table"));
        const std::optional<TableWriter::Kind> table = TableWriter::kindNamed(kind);
        if (!table) {
            QStringList kinds = TableWriter::kindNames();
            const QString last = kinds.takeLast();
            return fail(tr("--table needs %1 or %2, not '%3'")
                            .arg(kinds.join(QLatin1String(", ")), last, kind));
        }
        options.table = *table;
        options.output = values.value(QStringLiteral("-o"));
        if (!given.contains(QLatin1String("-o")))
            return fail(tr("--table needs -o FILE (.csv, .csv.gz or .sqlite)"));
        const TableWriter::Format format = TableWriter::formatFor(options.output);
        if (format == TableWriter::Format::Unknown)
            return fail(
                tr("%1: unknown table format; use .csv, .csv.gz or .sqlite").arg(options.output));
        if (options.table == TableWriter::Kind::All && format != TableWriter::Format::Sqlite)
            return fail(tr("--table all needs -o FILE.sqlite, a database of every table"));
        break;
    }
    case Task::Check:
    case Task::Help:
    case Task::Version:
        break;
    }
    return options;
}

QString RenderOptions::usage()
{
    return tr(R"(Usage: orvelle-render FILE TASK [OPTIONS]
Draws an emotion-map recording without a display, as the Orvelle window does.

Tasks:
  --time T -o OUT         the map at time T (the last frame at or before T);
                          OUT ends in .png, .svg or .pdf, or in another
                          picture suffix (.jpg writes a JPEG)
  --video OUT             every frame as a movie; OUT ends in .mp4, .webm
                          or .gif (needs ffmpeg on PATH)
  --plot KIND -o OUT      a plot of the recording: KIND is emotions, goals or
                          beliefs (with --agent ID), average or shares (the
                          share of each strongest emotion); OUT ends in
                          .png, .svg, .pdf or .csv, or in another picture
                          suffix (.jpg writes a JPEG)
  --check                 load FILE and print its problems, one line
                          each; status 0 when Orvelle would open it

Options:
  --size WxH              picture or movie size in pixels (map: 500x281,
                          the window's map); for --plot, the size of the
                          plot window, whose plot area is the picture
                          (default window 800x500: a picture of 659x458)
  --legend                draw the emotions' legend on the map
  --select ID             draw the selection ring around agent ID
  --from T0, --to T1      the movie's first and last time (default: all)
  --fps N                 movie frames per second (default 2, the window's
                          playback speed)
  --agent ID              the agent whose emotions, goals or beliefs to plot
  --group EXPR            plot average or shares over the agents EXPR picks
                          in each frame, e.g. "fear > 0.5 and x < 10"
  -h, --help              this text
  --version               the program's version

Tables:
  --table KIND -o OUT     the recording as a table for pandas, R or SQL:
                          KIND is agents, emotions, goals, beliefs or frames;
                          OUT ends in .csv, .csv.gz or .sqlite (a database
                          holding every table, so KIND may also be all)

Times are in the recording's seconds; a time outside the recording is
moved to its first or last frame. Progress is shown on standard error when
it is a terminal.

Exit status: 0 done, 1 a file could not be read or written (or ffmpeg is
missing), 2 the command line is wrong.
)");
}
