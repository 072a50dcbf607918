/*
 * Turns the command line of orvelle-render into a RenderOptions value, or into a text that says
 * what is wrong with it. parse() first sorts the arguments into recordings, options of the whole
 * command and one scope per task, with a common scope for options that precede the first task. It
 * then merges the common scope into the tasks it fits, lets readStep check and convert each merged
 * set into a Step, and last checks what concerns several recordings or outputs together. The
 * option tables and optionFits decide what is accepted where, and expand fills in output names for
 * the clash check and for outputFor. Helpers report a problem as text, with an empty string for
 * none.
 */
#include "renderoptions.h"

#include "groupexpression.h"
#include "heatgrid.h"
#include "picturewriter.h"
#include "runlayout.h"
#include "studytask.h"
#include "videoencoder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

// Looks texts up under the one context "RenderOptions", so the free helpers here and the class's
// own methods find their translations in the same place.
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
    // Both spellings, -o and --output, are listed because parse looks an argument up here before
    // it folds the long one into the short one. An option missing from this table and from
    // switchOptions is refused as unknown, even if other tables name it.
    static const QSet<QString> options{
        QStringLiteral("--time"),  QStringLiteral("-o"),           QStringLiteral("--output"),
        QStringLiteral("--size"),  QStringLiteral("--select"),     QStringLiteral("--video"),
        QStringLiteral("--from"),  QStringLiteral("--to"),         QStringLiteral("--fps"),
        QStringLiteral("--plot"),  QStringLiteral("--agent"),      QStringLiteral("--table"),
        QStringLiteral("--jobs"),  QStringLiteral("--heatmap"),    QStringLiteral("--cells"),
        QStringLiteral("--group"), QStringLiteral("--heat-scale"), QStringLiteral("--cache-dir")};
    return options;
}

const QSet<QString> &switchOptions()
{
    // Holds -h beside --help for the same reason as above: the lookup comes before the folding. A
    // switch written with a value, such as --legend=1, is refused.
    static const QSet<QString> options{
        QStringLiteral("--legend"), QStringLiteral("--no-stamp"), QStringLiteral("--check"),
        QStringLiteral("--help"),   QStringLiteral("-h"),         QStringLiteral("--version"),
        QStringLiteral("--each"),   QStringLiteral("--quiet"),    QStringLiteral("--partial"),
        QStringLiteral("--index"),  QStringLiteral("--no-cache")};
    return options;
}

// Options that start a task.
const QStringList &taskOptions()
{
    // Each of these opens a new scope in parse, with one exception: the first --time after
    // --heatmap belongs to that heat map. A new entry also needs its own branch in taskOf.
    static const QStringList options{QStringLiteral("--check"),  QStringLiteral("--index"),
                                     QStringLiteral("--time"),   QStringLiteral("--video"),
                                     QStringLiteral("--plot"),   QStringLiteral("--table"),
                                     QStringLiteral("--heatmap")};
    return options;
}

// Options of the whole command rather than of a task.
const QSet<QString> &commandOptions()
{
    // Only folded spellings appear here, so -h is absent: parse has turned it into --help by the
    // time it asks. These options never enter a task's scope and may stand anywhere on the line.
    static const QSet<QString> options{QStringLiteral("--help"),      QStringLiteral("--version"),
                                       QStringLiteral("--each"),      QStringLiteral("--jobs"),
                                       QStringLiteral("--quiet"),     QStringLiteral("--partial"),
                                       QStringLiteral("--cache-dir"), QStringLiteral("--no-cache")};
    return options;
}

// Tasks that take each recording on its own and write no file of their own.
bool perRecording(RenderOptions::Task task)
{
    // parse leans on this answer three times: such a task must be the only one, it is free of the
    // limits on runs side by side, and it is passed over when output files are compared.
    return task == RenderOptions::Task::Check || task == RenderOptions::Task::Index;
}

RenderOptions::Task taskOf(const QString &option)
{
    using Task = RenderOptions::Task;
    if (option == QLatin1String("--check"))
        return Task::Check;
    if (option == QLatin1String("--index"))
        return Task::Index;
    if (option == QLatin1String("--time"))
        return Task::Picture;
    if (option == QLatin1String("--video"))
        return Task::Video;
    if (option == QLatin1String("--table"))
        return Task::Table;
    if (option == QLatin1String("--heatmap"))
        return Task::HeatMap;
    // Whatever matched nothing above counts as a plot, so a task option without a branch here
    // would be read as --plot instead of being reported.
    return Task::Plot;
}

// Which tasks each option belongs to.
bool optionFits(const QString &option, RenderOptions::Task task)
{
    using Task = RenderOptions::Task;
    // The order of these tests matters. Index and the two heat map options are settled first, then
    // the heat map answers for every remaining option by exclusion, so the lines further down
    // speak only of the other tasks. --legend with a heat map, for example, is accepted before the
    // --legend line could refuse it.
    if (task == Task::Index)
        return option == QLatin1String("--index");
    if (option == QLatin1String("--cells") || option == QLatin1String("--heat-scale"))
        return task == Task::HeatMap;
    if (task == Task::HeatMap)
        return option != QLatin1String("--select") && option != QLatin1String("--fps") &&
               option != QLatin1String("--agent") && option != QLatin1String("--no-stamp");
    if (option == QLatin1String("--legend"))
        return task == Task::Picture || task == Task::Video;
    if (option == QLatin1String("--select"))
        return task == Task::Picture || task == Task::Video;
    if (option == QLatin1String("--size"))
        return task == Task::Picture || task == Task::Video || task == Task::Plot;
    if (option == QLatin1String("-o"))
        return task == Task::Picture || task == Task::Plot || task == Task::Table;
    if (option == QLatin1String("--from") || option == QLatin1String("--to") ||
        option == QLatin1String("--fps") || option == QLatin1String("--no-stamp"))
        return task == Task::Video;
    if (option == QLatin1String("--agent") || option == QLatin1String("--group"))
        return task == Task::Plot;
    // What gets this far is the option that opened the scope, such as --plot for a plot, since
    // parse lists it among the scope's own. A new option without a test above would be accepted by
    // every task but --index.
    return true;
}

// The options given before the first task or after one task.
struct Scope
{
    // Empty for the common scope, which belongs to no task.
    QString task;
    // Folded names in the order typed, without repeats. Presence is asked of this list, because a
    // value may itself be empty, as in --group=. The order decides which misfit is reported first.
    QStringList given;
    // The text after each option in given; a switch has an empty one.
    QHash<QString, QString> values;
};

// Reads one task's options into a step; the reason when they are wrong.
QString readStep(const QString &taskOption, const QStringList &given,
                 const QHash<QString, QString> &values, RenderOptions::Step &step)
{
    using Task = RenderOptions::Task;
    using PlotKind = RenderOptions::PlotKind;
    step.task = taskOf(taskOption);
    auto number = [&values](const char *option, qreal &result) {
        bool ok = false;
        result = values.value(QLatin1String(option)).toDouble(&ok);
        return ok && std::isfinite(result);
    };
    if (given.contains(QLatin1String("--time")) && !number("--time", step.time))
        return tr("--time needs a number of seconds, not '%1'").arg(values.value("--time"));
    // Each end is set only when its option was given and read, so an empty step.from or step.to
    // means that end is open.
    for (const char *option : {"--from", "--to"}) {
        if (!given.contains(QLatin1String(option)))
            continue;
        qreal value = 0;
        if (!number(option, value))
            return tr("%1 needs a number of seconds, not '%2'")
                .arg(QLatin1String(option), values.value(QLatin1String(option)));
        (qstrcmp(option, "--from") == 0 ? step.from : step.to) = value;
    }
    // The first two tests ask whether an end is set, not whether it is nonzero, so --from 0
    // counts. Equal ends pass: --from 5 --to 5 is a span of a single instant.
    if (step.from && step.to && *step.to < *step.from)
        return tr("--to %1 is before --from %2")
            .arg(values.value(QStringLiteral("--to")), values.value(QStringLiteral("--from")));
    // Without --fps the step keeps its default rate. toInt refuses fractions, so 2.5 fails just as
    // 0 or 241 does.
    if (given.contains(QLatin1String("--fps"))) {
        bool ok = false;
        step.framesPerSecond = values.value(QStringLiteral("--fps")).toInt(&ok);
        if (!ok || step.framesPerSecond < 1 || step.framesPerSecond > fastestFrameRate)
            return tr("--fps needs a whole number from 1 to %1, not '%2'")
                .arg(fastestFrameRate)
                .arg(values.value(QStringLiteral("--fps")));
    }
    if (given.contains(QLatin1String("--size"))) {
        // At most five digits a side keeps toInt from overflowing, while 99999 still reaches the
        // limit check and is refused there. 640x360 gives the captures 640 and 360.
        static const QRegularExpression sizePattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
        const QString text = values.value(QStringLiteral("--size"));
        const QRegularExpressionMatch match = sizePattern.match(text);
        const int width = match.captured(1).toInt();
        const int height = match.captured(2).toInt();
        // Captures of a failed match are empty and read as 0, so reading them before this test is
        // harmless. In the message the number is filled in before the user's text, so a %1 typed
        // by the user is not taken for a place to fill.
        if (!match.hasMatch() || width < 1 || height < 1 || width > largestSide ||
            height > largestSide)
            return tr("--size needs WIDTHxHEIGHT in pixels, each from 1 to %1, not '%2'")
                .arg(largestSide)
                .arg(text);
        step.size = QSize(width, height);
    }
    // These four are set whatever the task is; parse has already kept out options that do not fit
    // it, so here an absent option just leaves its neutral value. The stamp is the one that is on
    // unless switched off.
    step.legend = given.contains(QLatin1String("--legend"));
    step.timeStamp = !given.contains(QLatin1String("--no-stamp"));
    step.select = values.value(QStringLiteral("--select"));
    step.agent = values.value(QStringLiteral("--agent"));

    switch (step.task) {
    case Task::Picture:
        step.output = values.value(QStringLiteral("-o"));
        // Tested before the format, so that a missing -o is reported as missing and not as an
        // unknown format of an empty name.
        if (!given.contains(QLatin1String("-o")))
            return tr("--time needs -o FILE (.png, .svg or .pdf)");
        if (!PictureWriter::canWrite(step.output))
            return tr("%1: unknown picture format; use .png, .svg or .pdf").arg(step.output);
        break;
    case Task::Video:
        // A movie has no -o: the value of --video is the output name itself, and optionFits
        // refuses -o for this task.
        step.output = values.value(QStringLiteral("--video"));
        if (VideoEncoder::containerFor(step.output) == VideoEncoder::Container::None)
            return tr("%1: unknown video format; use .mp4, .webm or .gif").arg(step.output);
        break;
    case Task::Plot: {
        const QString kind = values.value(QStringLiteral("--plot"));
        if (kind == QLatin1String("emotions"))
            step.plot = PlotKind::Emotions;
        else if (kind == QLatin1String("goals"))
            step.plot = PlotKind::Goals;
        else if (kind == QLatin1String("beliefs"))
            step.plot = PlotKind::Beliefs;
        else if (kind == QLatin1String("average"))
            step.plot = PlotKind::Average;
        else if (kind == QLatin1String("shares"))
            step.plot = PlotKind::Shares;
        else
            return tr("--plot needs emotions, goals, beliefs, average or shares, not '%1'")
                .arg(kind);
        // Splits the kinds into plots over many agents and plots of one. The first must not have
        // --agent and may have --group; the second must have --agent and may not have --group.
        const bool ofMany = step.plot == PlotKind::Average || step.plot == PlotKind::Shares;
        if (ofMany && given.contains(QLatin1String("--agent")))
            return tr("--plot %1 is of many agents and takes no --agent").arg(kind);
        if (!ofMany && !given.contains(QLatin1String("--agent")))
            return tr("--plot %1 needs --agent ID").arg(kind);
        if (!ofMany && given.contains(QLatin1String("--group")))
            return tr("--group needs --plot average or shares");
        step.group = values.value(QStringLiteral("--group"));
        // The expression is parsed here only to report its error before any work starts; the step
        // keeps it as text. Asking given rather than the text sends an empty expression through
        // the parser as well.
        if (given.contains(QLatin1String("--group"))) {
            const GroupExpression group = GroupExpression::parse(step.group);
            if (!group.isValid())
                return tr("--group: %1").arg(group.getError());
        }
        step.output = values.value(QStringLiteral("-o"));
        if (!given.contains(QLatin1String("-o")))
            return tr("--plot needs -o FILE (.png, .svg, .pdf or .csv)");
        // Only the part after the last dot counts, in either case: OUT.CSV is data, while
        // out.csv.gz has the suffix gz and goes to the picture check.
        const bool csv = QFileInfo(step.output).suffix().toLower() == QLatin1String("csv");
        if (!csv && !PictureWriter::canWrite(step.output))
            return tr("%1: unknown plot format; use .png, .svg, .pdf or .csv").arg(step.output);
        break;
    }
    case Task::Table: {
        const QString kind = values.value(QStringLiteral("--table"));
        const std::optional<TableWriter::Kind> table = TableWriter::kindNamed(kind);
        // The last name is split off so that the message reads "A, B or C"; takeLast needs a list
        // that is not empty. The three texts go in with one arg call, so a percent sign typed in
        // the kind is left as it is.
        if (!table) {
            QStringList kinds = TableWriter::kindNames();
            const QString last = kinds.takeLast();
            return tr("--table needs %1 or %2, not '%3'")
                .arg(kinds.join(QLatin1String(", ")), last, kind);
        }
        step.table = *table;
        step.output = values.value(QStringLiteral("-o"));
        if (!given.contains(QLatin1String("-o")))
            return tr("--table needs -o FILE (.csv, .csv.gz or .sqlite)");
        // An unknown suffix is reported before the rule for --table all, so that rule speaks only
        // of formats that other tables could use, such as .csv.
        const TableWriter::Format format = TableWriter::formatFor(step.output);
        if (format == TableWriter::Format::Unknown)
            return tr("%1: unknown table format; use .csv, .csv.gz or .sqlite").arg(step.output);
        if (step.table == TableWriter::Kind::All && format != TableWriter::Format::Sqlite)
            return tr("--table all needs -o FILE.sqlite, a database of every table");
        break;
    }
    case Task::HeatMap: {
        step.heatMap = values.value(QStringLiteral("--heatmap"));
        // Measure is parsed only for its problem; the step keeps the text. Whether a recording
        // holds the emotion named cannot be told here, as no recording has been read yet.
        HeatGrid::Measure measure;
        QString problem;
        if (!HeatGrid::parseMeasure(step.heatMap, &measure, &problem))
            return QStringLiteral("--heatmap: ") + problem;
        // Starts true so that an absent --cells reaches the range check with the step's default.
        // The message and usage() write out 5 and 400 by hand, so they have to change together
        // with HeatGrid's limits.
        bool ok = true;
        if (given.contains(QLatin1String("--cells")))
            step.cells = values.value(QStringLiteral("--cells")).toInt(&ok);
        if (!ok || step.cells < HeatGrid::MinimumCells || step.cells > HeatGrid::MaximumCells)
            return tr("--cells needs a whole number from 5 to 400, not '%1'")
                .arg(values.value(QStringLiteral("--cells")));
        const QString scale =
            values.value(QStringLiteral("--heat-scale"), QStringLiteral("shared"));
        if (scale != QLatin1String("shared") && scale != QLatin1String("per-run"))
            return tr("--heat-scale needs shared or per-run, not '%1'").arg(scale);
        step.sharedHeatScale = scale == QLatin1String("shared");
        const bool span = step.from || step.to;
        // Refuses when both sides are equal, that is with both a time and a span or with neither.
        // --time 3 alone gives true against false and passes; --from 2 alone gives false against
        // true and passes too, as one end makes a span. A --from typed before the first task has
        // been merged in by now and counts as well.
        if (given.contains(QLatin1String("--time")) == span)
            return tr("--heatmap needs either --time T or --from T0 --to T1");
        step.output = values.value(QStringLiteral("-o"));
        const bool csv = QFileInfo(step.output).suffix().toLower() == QLatin1String("csv");
        if (!given.contains(QLatin1String("-o")) || (!csv && !PictureWriter::canWrite(step.output)))
            return tr("--heatmap needs -o FILE (.png, .svg, .pdf or .csv)");
        break;
    }
    // Check and Index have nothing more to read, and taskOf never returns Help or Version. They
    // are listed in place of a default, so that a compiler can point out a Task value left without
    // a case.
    case Task::Check:
    case Task::Index:
    case Task::Help:
    case Task::Version:
        break;
    }
    return QString();
}

// What side by side can make: the maps at one time, their movie and their
// averages' data.
QString sideBySideProblem(const RenderOptions::Step &step, const QString &taskOption)
{
    using Task = RenderOptions::Task;
    // Of the plots only the two over many agents can go side by side, and only as data, since
    // their columns stand beside each other in one file.
    if (step.task == Task::Plot &&
        ((step.plot != RenderOptions::PlotKind::Average &&
          step.plot != RenderOptions::PlotKind::Shares) ||
         QFileInfo(step.output).suffix().toLower() != QLatin1String("csv")))
        return tr("runs side by side plot only --plot average -o FILE.csv or --plot shares -o "
                  "FILE.csv; use --each for one plot per recording");
    // For a plot csv is already required above, so this flag matters only for the heat map: its
    // pictures can share one sheet, its data cannot.
    const bool csv = QFileInfo(step.output).suffix().toLower() == QLatin1String("csv");
    if (step.task == Task::Table || (step.task == Task::HeatMap && csv))
        return tr("%1 writes one recording's data; use --each for several").arg(taskOption);
    if (!step.select.isEmpty())
        return tr("--select needs one recording");
    // Several recordings share one output here, so there is no single input whose name or folder
    // could be filled in.
    if (step.output.contains(QLatin1String("{name}")) ||
        step.output.contains(QLatin1String("{dir}")))
        return tr("%1: {name} and {dir} need one recording or --each").arg(step.output);
    return QString();
}

} // namespace

// Stops at the first problem found and returns it in errorText. The checks build on one another:
// scopes must be complete before common options are merged, and runs must be known before --jobs,
// the side by side rules and the output names are looked at.
RenderOptions RenderOptions::parse(const QStringList &arguments)
{
    RenderOptions options;
    Scope common;
    QList<Scope> scopes;
    QHash<QString, QString> commandValues;
    QStringList files;
    bool onlyFiles = false;

    // Returns a copy of what has been read so far with the message set. Fields filled before the
    // error stay filled, so they mean nothing unless errorText is empty.
    auto fail = [&options](const QString &message) {
        options.errorText = message;
        return options;
    };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        // A lone dash counts as a recording, and so does everything after a double dash.
        // Recordings and task options may be mixed in any order.
        if (onlyFiles || argument == QLatin1String("-") || !argument.startsWith('-')) {
            files << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        // Kept before the name is cut or folded, because taskArguments hands on the spelling the
        // user typed.
        const QString asGiven = argument;
        QString value;
        bool hasValue = false;
        // Splits at the first equals sign, so --group=x=1 has the value x=1. Only long options
        // take this form; -o=a.png is looked up whole and refused as unknown.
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
                // Takes the next argument whatever it looks like and steps past it, so --time -5
                // reads minus five and not an option.
                value = arguments.at(++i);
            }
        } else {
            return fail(tr("unknown option %1 (see --help)").arg(argument));
        }
        // From here on there is one spelling of each option. Without this, -o a.png --output b.png
        // would not be noticed as given twice.
        if (argument == QLatin1String("--output"))
            argument = QStringLiteral("-o");
        if (argument == QLatin1String("-h"))
            argument = QStringLiteral("--help");

        if (commandOptions().contains(argument)) {
            if (commandValues.contains(argument))
                return fail(tr("%1 is given twice").arg(argument));
            commandValues.insert(argument, value);
            // A child process of --jobs keeps its indexes in the same place.
            if (argument == QLatin1String("--cache-dir"))
                options.taskArguments << argument << value;
            if (argument == QLatin1String("--no-cache"))
                options.taskArguments << argument;
            continue;
        }
        // Rebuilds the task part of the command line without the recordings: --time=3 adds one
        // entry, --time 3 adds two. Other options of the whole command, such as --each and --jobs,
        // have left the loop before this and are not passed on.
        options.taskArguments << asGiven;
        if (!hasValue && valueOptions().contains(argument))
            options.taskArguments << value;
        // A heat map's --time is its frame, not a picture of its own.
        const bool heatMapTime = argument == QLatin1String("--time") && !scopes.isEmpty() &&
                                 scopes.last().task == QLatin1String("--heatmap") &&
                                 !scopes.last().given.contains(argument);
        // In "--heatmap density --time 3 -o a.png --time 5 -o b.png" the first --time becomes the
        // heat map's frame; the second finds one already given and opens a picture at 5.
        if (taskOptions().contains(argument) && !heatMapTime) {
            // The opening option goes into the scope's own list and values, so readStep looks up
            // its value like any other. Repeating a task option is therefore no duplicate but a
            // further step.
            scopes.append(Scope{argument, {argument}, {{argument, value}}});
            continue;
        }
        // Keeps -o out of the common scope, from where it would be merged into every task that
        // takes it and make them all write one file.
        if (argument == QLatin1String("-o") && scopes.isEmpty())
            return fail(tr("-o %1 follows no task; give it after its --time, --plot or --table")
                            .arg(value));
        // Bound by reference, so the option lands in the scope itself. The list does not grow
        // again before this reference goes out of use.
        Scope &scope = scopes.isEmpty() ? common : scopes.last();
        if (scope.given.contains(argument))
            return fail(tr("%1 is given twice").arg(argument));
        scope.given << argument;
        scope.values.insert(argument, value);
    }

    // Comes before the checks for tasks and recordings, so --help works with neither. An unknown
    // or repeated option has already failed in the loop and takes precedence; --help wins over
    // --version.
    if (commandValues.contains(QLatin1String("--help"))) {
        options.task = Task::Help;
        return options;
    }
    if (commandValues.contains(QLatin1String("--version"))) {
        options.task = Task::Version;
        return options;
    }

    if (scopes.isEmpty())
        return fail(
            tr("nothing to do: give --time, --video, --plot, --table or --check (see --help)"));
    // The message names the first two tasks typed, which need not include the one that has to
    // stand alone; there are at least two whenever it is built.
    for (const Scope &scope : std::as_const(scopes)) {
        if (perRecording(taskOf(scope.task)) && scopes.size() > 1)
            return fail(
                tr("%1 and %2 cannot be used together").arg(scopes.at(0).task, scopes.at(1).task));
    }

    // A common option may be skipped by tasks it does not fit but has to fit at least one. With
    // --legend before a --time and a --table task, the picture gets the legend and the table
    // ignores it; with the table alone, --legend is refused after the loop.
    QSet<QString> commonUsed;
    for (const Scope &scope : std::as_const(scopes)) {
        const Task task = taskOf(scope.task);
        // An option typed after a task is meant for that task, so here a misfit is an error rather
        // than skipped.
        for (const QString &option : scope.given) {
            if (!optionFits(option, task))
                return fail(tr("%1 cannot be used with %2").arg(option, scope.task));
        }
        const bool average = task == Task::Plot && scope.values.value(QStringLiteral("--plot")) ==
                                                       QLatin1String("average");
        QStringList given = scope.given;
        QHash<QString, QString> values = scope.values;
        for (const QString &option : std::as_const(common.given)) {
            if (!optionFits(option, task) || (average && option == QLatin1String("--agent")))
                continue;
            // Marked before the test for an override, so a default that every task replaces still
            // counts as used. With --size 100x100 --time 1 --size 200x200, the picture is 200x200
            // and nothing is refused.
            commonUsed.insert(option);
            if (given.contains(option))
                continue;
            given << option;
            values.insert(option, common.values.value(option));
        }
        Step step;
        const QString problem = readStep(scope.task, given, values, step);
        if (!problem.isEmpty())
            return fail(problem);
        // Exactly one step per scope, in the same order; the side by side check below relies on
        // the two lists sharing their indexes.
        options.steps << step;
    }
    for (const QString &option : std::as_const(common.given)) {
        if (!commonUsed.contains(option))
            return fail(tr("%1 cannot be used with %2").arg(option, scopes.first().task));
    }
    // There is at least one step here, as an empty scope list has been refused. For Check and
    // Index this names the whole command, since they are never mixed with others.
    options.task = options.steps.first().task;

    if (files.isEmpty())
        return fail(tr("no recording given (see --help)"));
    options.inputs = files;
    options.quiet = commandValues.contains(QLatin1String("--quiet"));
    options.cacheFolder = commandValues.value(QStringLiteral("--cache-dir"));
    options.partial = commandValues.contains(QLatin1String("--partial"));
    options.useCache = !commandValues.contains(QLatin1String("--no-cache"));
    // --each counts even with one recording. Several recordings without it become SideBySide, also
    // for --check and --index, so runs alone does not mean that they are drawn together; the task
    // has to be asked too.
    if (commandValues.contains(QLatin1String("--each")))
        options.runs = Runs::Each;
    else if (files.size() > 1)
        options.runs = Runs::SideBySide;

    if (commandValues.contains(QLatin1String("--jobs"))) {
        const QString text = commandValues.value(QStringLiteral("--jobs"));
        bool ok = false;
        options.jobs = text.toInt(&ok);
        if (!ok || options.jobs < 1 || options.jobs > mostJobs)
            return fail(
                tr("--jobs needs a whole number from 1 to %1, not '%2'").arg(mostJobs).arg(text));
        // Needs runs to be settled, so the block above has to come first.
        if (options.runs != Runs::Each)
            return fail(tr("--jobs needs --each"));
    }

    // Looking at the first task is enough, because a task that takes recordings on their own has
    // no other beside it.
    if (options.runs == Runs::SideBySide && !perRecording(options.task)) {
        if (files.size() > RunLayout::mostRuns)
            return fail(tr("at most %1 recordings side by side, not %2; use --each to take "
                           "them one by one")
                            .arg(RunLayout::mostRuns)
                            .arg(files.size()));
        for (qsizetype i = 0; i < options.steps.size(); ++i) {
            const QString problem = sideBySideProblem(options.steps.at(i), scopes.at(i).task);
            if (!problem.isEmpty())
                return fail(problem);
        }
    }

    // Two tasks, or two recordings, that would write the same file.
    const QStringList writers = options.runs == Runs::Each ? files : files.mid(0, 1);
    // Maps each absolute output path to the recording that claimed it first. With a/run.xml and
    // b/run.xml, {name}.png gives run.png twice and is refused, while {dir}/{name}.png gives two
    // different files.
    QHash<QString, QString> writerOf;
    for (const Step &step : std::as_const(options.steps)) {
        if (perRecording(step.task))
            continue;
        for (const QString &input : writers) {
            bool climbs = false;
            const QString expanded = expand(step.output, input, &climbs);
            if (climbs)
                return fail(tr("%1 would write %2, outside the folder that %3 names")
                                .arg(input, expanded, step.output));
            // Made absolute so that a relative and an absolute spelling of one file meet under the
            // same key.
            const QString output = QFileInfo(expanded).absoluteFilePath();
            const auto earlier = writerOf.constFind(output);
            if (earlier == writerOf.constEnd()) {
                writerOf.insert(output, input);
                continue;
            }
            if (*earlier == input && options.runs != Runs::Each)
                return fail(tr("two tasks write %1").arg(outputFor(step.output, input)));
            return fail(tr("%1 and %2 would both write %3; tell them apart with {name} or "
                           "{dir} in the output name")
                            .arg(*earlier, input, outputFor(step.output, input)));
        }
    }
    return options;
}

// Uses the same expansion as the check in parse, so the names compared there are the names given
// here. A climb out of the folder is not reported by this call.
QString RenderOptions::outputFor(const QString &output, const QString &input)
{
    return expand(output, input, nullptr);
}

// Copies the template from left to right, swapping in the placeholders, and keeps track of the
// folder level being written. climbs may be null; otherwise it is set to whether a recording's
// name turned a level into "..".
QString RenderOptions::expand(const QString &output, const QString &input, bool *climbs)
{
    // One pass over the template: what a file's name puts in is never read
    // as a placeholder again.
    const QFileInfo info(input);
    // Cuts only the last suffix: run.1.xml gives run.1, and ...xml gives "..", the case that
    // climbs is there for.
    const QString name = info.completeBaseName();
    const QString dir = info.path();
    const QLatin1String namePlaceholder("{name}");
    const QLatin1String dirPlaceholder("{dir}");
    QString result;
    // The part of the current folder level written so far, and whether a
    // name went into it.
    qsizetype levelStart = 0;
    bool levelHasName = false;
    const auto endLevel = [&] {
        // Compares the finished level as a whole, so a name of ".." followed by .png is harmless,
        // while the same name standing alone between slashes is not. A ".." that the user typed in
        // the template has no name in it and is allowed.
        if (levelHasName && QStringView(result).mid(levelStart) == QLatin1String("..") && climbs)
            *climbs = true;
    };
    if (climbs)
        *climbs = false;
    for (qsizetype i = 0; i < output.size();) {
        if (QStringView(output).mid(i).startsWith(namePlaceholder)) {
            result += name;
            levelHasName = true;
            i += namePlaceholder.size();
        } else if (QStringView(output).mid(i).startsWith(dirPlaceholder)) {
            result += dir;
            // The folder may bring slashes of its own, so the level now starts after the last one:
            // runs/a puts it at 5. With no slash, lastIndexOf gives -1 and the level starts at 0.
            levelStart = result.lastIndexOf(QLatin1Char('/')) + 1;
            i += dirPlaceholder.size();
        } else {
            if (output.at(i) == QLatin1Char('/')) {
                // Has to run before the slash is added, while result still ends with the level
                // being closed.
                endLevel();
                // One past the current end, because the slash itself is appended just below: after
                // "out" the next level starts at 4.
                levelStart = result.size() + 1;
                levelHasName = false;
            }
            result += output.at(i);
            ++i;
        }
    }
    // The last level ends with the template and not with a slash, so it needs its own check.
    endLevel();
    return result;
}

// One translated text with a single place to fill, %1, for the study options that StudyTask
// describes itself. The limits and defaults it states, such as 5 to 400 cells, are typed in rather
// than taken from constants, so a change to an option's rules has to be repeated here.
QString RenderOptions::usage()
{
    return tr(R"usage(Usage: orvelle-render FILE TASK [TASK...] [OPTIONS]
       orvelle-render FILE FILE... TASK [TASK...]       (runs side by side)
       orvelle-render --each FILE... TASK [TASK...]     (each file on its own)
       orvelle-render --study DIR|MANIFEST.csv --plot KIND -o OUT  (a study)
Draws an emotion-map recording without a display, as the Orvelle window does.
A recording is loaded once, however many tasks it is given.

Tasks (each takes the options that follow it, up to the next task; options
before the first task apply to every task they fit):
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
  --table KIND -o OUT     the recording as a table for pandas, R or SQL:
                          KIND is agents, emotions, goals, beliefs or frames;
                          OUT ends in .csv, .csv.gz or .sqlite (a database
                          holding every table, so KIND may also be all)
  --heatmap KIND -o OUT   a heat map of the area: KIND is density,
                          emotion:NAME or strongest:NAME; of the frame at
                          --time T or of every frame from --from T0 to
                          --to T1 (given after --heatmap); --cells N along
                          the longer side (5 to 400, default 40); OUT ends
                          in .png, .svg, .pdf or .csv (i,j,value with j
                          counted from the bottom); cells of a density map
                          where nobody is show the background
  --check                 load FILE and print its problems, one line
                          each; status 0 when Orvelle would open it (alone,
                          with no other task)
  --index                 read each FILE and keep its index in the cache,
                          so that later opens need not read it again;
                          writes nothing else (alone, with no other task)

Options of a task:
  --size WxH              picture or movie size in pixels (map: 500x281,
                          the window's map); for --plot, the size of the
                          plot window, whose plot area is the picture
                          (default window 800x500: a picture of 659x458)
  --legend                draw the emotions' legend on the map
  --select ID             draw the selection ring around agent ID
  --from T0, --to T1      the movie's first and last time (default: all)
  --fps N                 movie frames per second (default 2, the window's
                          playback speed)
  --no-stamp              no time in the movie's top left corner
  --agent ID              the agent whose emotions, goals or beliefs to plot
  --group EXPR            plot average or shares over the agents EXPR picks
                          in each frame, e.g. "fear > 0.5 and x < 10"; side
                          by side it picks them in each run
  --heat-scale SCALE      heat maps side by side: shared (default, one
                          colour is one value in every map) or per-run

An emotion named in --heatmap or --group that a recording does not hold is
refused (status 2), naming the recording's own.

Several recordings:
  FILE FILE...            up to four runs side by side on one clock: --time
                          draws every map at --size under its file name
                          (a strip of 24 pixels; the same name again is
                          "A.xml (2)"), two in a row, three or four in two
                          rows; --video makes one movie frame per step of
                          the clock (every run's frame times); --heatmap
                          draws every run's heat map; --plot average (or
                          shares) -o OUT.csv writes the runs' averages as
                          columns "A.xml: happy", with an empty cell where a
                          run has no point. Every file is loaded first: if
                          one fails, nothing is written.
  --each                  the tasks on each FILE separately; output names
                          may hold {name} (the file's name without its
                          suffix) and {dir} (its folder), filled in once.
                          Two files that would write the same output, or a
                          {name} that would leave the folder the output
                          names (a file called ...xml), are refused before
                          anything starts. A file that fails is named and
                          the others go on.
  --jobs N                with --each, work on up to N files at once, in N
                          processes taking turns at the files (default 1)
  --quiet                 no progress on standard error
  --cache-dir DIR         keep indexes in DIR (default: the user's cache,
                          $XDG_CACHE_HOME/Orvelle/orvelle/index)
  --no-cache              neither use nor keep indexes of the recordings
  --partial               a file still being written (its root not closed
                          yet) gives the frames it holds complete, instead
                          of being refused
  --                      every argument after it is a recording, even one
                          named like an option

%1
  -h, --help              this text
  --version               the program's version

Times are in the recording's seconds; a time outside the recording is
moved to its first or last frame. Progress, per file and task, is shown on
standard error when it is a terminal. An output is written under a hidden
name beside it and renamed once complete, so an existing file is replaced
only by a whole new one; an interrupted run (Ctrl+C, SIGTERM) leaves no
part files behind.

Exit status: 0 done, 1 a file could not be read or written (or ffmpeg is
missing), 2 the command line is wrong.
)usage")
        .arg(StudyTask::usage());
}
