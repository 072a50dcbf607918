/*
 * Takes a study from the command line to a written file. wanted() recognises the request, parse()
 * turns the arguments into Options, and run() opens the study, has its runs summarised, computes
 * the bands and writes them as CSV or as a picture, depending on the output's suffix. run() does
 * not look at options.error, so the caller must check it first. A run is known by its position in
 * study.files(), which is also how its problem is looked up.
 */
#include "studytask.h"

#include "groupexpression.h"
#include "picturewriter.h"
#include "populationseries.h"
#include "renderoptions.h"
#include "seriesoperations.h"
#include "study.h"
#include "studybands.h"
#include "studycsv.h"
#include "studyplot.h"
#include "studyrunreader.h"
#include "studysummariser.h"
#include "terminalprogress.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("StudyTask", text);
}

void say(const QString &message)
{
    std::fprintf(stderr, "orvelle-render: %s\n", qPrintable(message));
}

const QSize defaultSize(800, 500);

const QStringList &valueOptions()
{
    // Holds both spellings of the output option, because parse() looks the name up here before it
    // folds them into one.
    static const QStringList options{QStringLiteral("--study"),  QStringLiteral("--by"),
                                     QStringLiteral("--group"),  QStringLiteral("--step"),
                                     QStringLiteral("--plot"),   QStringLiteral("-o"),
                                     QStringLiteral("--output"), QStringLiteral("--size")};
    return options;
}

bool isCsv(const QString &output)
{
    // Lowercased, so "Bands.CSV" counts as CSV too.
    return QFileInfo(output).suffix().toLower() == QLatin1String("csv");
}

} // namespace

bool StudyTask::wanted(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // A bare "--" ends the options by convention, so a --study after it does not count.
        if (argument == QLatin1String("--"))
            return false;
        if (argument == QLatin1String("--study") || argument.startsWith(QLatin1String("--study=")))
            return true;
    }
    return false;
}

StudyTask::Options StudyTask::parse(const QStringList &arguments)
{
    Options options;
    QHash<QString, QString> values;
    // Returns a copy of the options as filled so far, with the error set. After a failure the
    // other fields may still hold defaults.
    const auto fail = [&options](const QString &message) {
        options.error = message;
        return options;
    };
    // The loop only gathers each option's text by name. The values are checked afterwards, so the
    // order of the options does not matter.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        if (argument == QLatin1String("--quiet")) {
            options.quiet = true;
            continue;
        }
        QString value;
        bool hasValue = false;
        // Splits at the first "=" only: "--group=a=b" gives the name "--group" and the value
        // "a=b". Short options are not split, so "-o=x" is refused as an unknown name, and so is
        // "--quiet=1", because --quiet is matched whole above.
        if (const qsizetype equals = argument.indexOf('=');
            argument.startsWith(QLatin1String("--")) && equals > 0) {
            value = argument.mid(equals + 1);
            argument.truncate(equals);
            hasValue = true;
        }
        if (!valueOptions().contains(argument)) {
            if (!argument.startsWith('-'))
                return fail(tr("--study reads its runs from the folder or manifest; %1 is not "
                               "an option")
                                .arg(argument));
            return fail(tr("%1 cannot be used with --study (see --help)").arg(argument));
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size())
                return fail(tr("%1 needs a value").arg(argument));
            // The next argument is the value even when it starts with a dash, so "--step -1"
            // reaches the check of the step below. Advancing i keeps it from being read as an
            // option.
            value = arguments.at(++i);
        }
        // Folded before the check for duplicates, so "-o a.csv --output b.csv" is caught as given
        // twice.
        if (argument == QLatin1String("--output"))
            argument = QStringLiteral("-o");
        if (values.contains(argument))
            return fail(tr("%1 is given twice").arg(argument));
        values.insert(argument, value);
    }

    options.study = values.value(QStringLiteral("--study"));
    // A missing key reads as an empty string, so leaving out --study and writing "--study=" fail
    // alike.
    if (options.study.isEmpty())
        return fail(tr("--study needs a folder or a manifest (.csv)"));
    if (values.contains(QStringLiteral("--by"))) {
        options.by = values.value(QStringLiteral("--by")).split(QLatin1Char(','));
        // split() keeps empty parts, so "a,,b" and "a," are both refused.
        for (const QString &column : std::as_const(options.by)) {
            if (column.isEmpty())
                return fail(tr("--by needs column names joined by commas, not '%1'")
                                .arg(values.value(QStringLiteral("--by"))));
        }
    }
    options.group = values.value(QStringLiteral("--group"));
    // Tests whether the option was given, not whether it has text, so an empty --group also goes
    // through the parser.
    if (values.contains(QStringLiteral("--group"))) {
        const GroupExpression group = GroupExpression::parse(options.group);
        if (!group.isValid())
            return fail(tr("--group: %1").arg(group.getError()));
    }
    if (values.contains(QStringLiteral("--step"))) {
        bool ok = false;
        options.step = values.value(QStringLiteral("--step")).toDouble(&ok);
        if (!ok || !std::isfinite(options.step) || options.step <= 0)
            return fail(tr("--step needs a number of seconds above 0, not '%1'")
                            .arg(values.value(QStringLiteral("--step"))));
    }
    const QString plot = values.value(QStringLiteral("--plot"));
    if (plot == QLatin1String("shares"))
        options.measure = RunSummary::Measure::Shares;
    else if (plot == QLatin1String("average"))
        options.measure = RunSummary::Measure::Average;
    else if (!values.contains(QStringLiteral("--plot")))
        return fail(tr("--study needs --plot shares or --plot average"));
    else
        return fail(tr("--study plots shares or average, not '%1'").arg(plot));
    options.output = values.value(QStringLiteral("-o"));
    if (!values.contains(QStringLiteral("-o")))
        return fail(tr("--study needs -o FILE (.csv, .png, .svg or .pdf)"));
    if (!isCsv(options.output) && !PictureWriter::canWrite(options.output))
        return fail(
            tr("%1: unknown study format; use .csv, .png, .svg or .pdf").arg(options.output));
    if (values.contains(QStringLiteral("--size"))) {
        // Five digits at most keep toInt() from overflowing; the limit of 16384 is tested below.
        // "800x500" gives 800 and 500. Without a match the captures are empty and both sides read
        // as 0.
        static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
        const QRegularExpressionMatch match = pattern.match(values.value(QStringLiteral("--size")));
        const int width = match.captured(1).toInt();
        const int height = match.captured(2).toInt();
        if (!match.hasMatch() || width < 1 || height < 1 || width > 16384 || height > 16384)
            return fail(tr("--size needs WIDTHxHEIGHT in pixels, each from 1 to 16384, not '%1'")
                            .arg(values.value(QStringLiteral("--size"))));
        options.size = QSize(width, height);
    }
    return options;
}

QString StudyTask::usage()
{
    // The whole text is one translation key, so any edit here parts it from its translations. The
    // defaults it names are typed by hand and must be changed together with defaultSize and
    // parse().
    return tr(R"usage(A study: many runs grouped into conditions, as bands
  orvelle-render --study DIR|MANIFEST.csv --plot shares|average -o OUT
                          [--by COL[,COL...]] [--group EXPR] [--step D]
                          each subfolder of DIR holding recordings is a
                          condition (recordings in DIR itself one more,
                          named after DIR); a manifest has a "file" column
                          (paths relative to it) and parameter columns,
                          and --by picks those that make a condition
                          (default: all). Per condition, time and emotion:
                          n runs, mean, sd and the 95 % interval of the
                          mean (Student's t). --group applies inside each
                          run; --step D takes the times t0, t0 + D, ...
                          instead of every frame time. OUT ends in .csv
                          (condition,time,emotion,n,mean,sd,ci_low,
                          ci_high) or .png, .svg, .pdf (the bands drawn,
                          at --size, default 800x500). A run that cannot
                          be read is named and left out (status 1).
)usage");
}

StudyTask::StudyTask(const Options &options) : options(options) {}

int StudyTask::run()
{
    const Study study = Study::open(options.study, options.by);
    if (!study.isValid()) {
        say(study.getError());
        return RenderOptions::UsageError;
    }
    const QStringList files = study.files();
    StudySummariser summariser(files, StudyRunReader::reader(options.group));
    TerminalProgress progress(tr("Reading %1 runs of %2").arg(files.size()).arg(study.getName()),
                              !options.quiet);
    progress.show(0, files.size());
    // The lambda holds locals of run() by reference, and the connection lasts as long as
    // summariser does, so neither may be kept beyond this call.
    QObject::connect(&summariser, &StudySummariser::runDone,
                     [&] { progress.show(summariser.doneCount(), files.size()); });
    // Must come before the problems and summaries are read below, as they are complete only once
    // every run is done.
    summariser.waitForFinished();
    progress.finish();

    int status = RenderOptions::Ok;
    // Goes through all runs so that each unreadable one is named. The failure only sets the
    // status; the bands are still computed and written, and the status is returned at the end.
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!summariser.problem(i).isEmpty()) {
            say(tr("%1 (left out of the study)").arg(summariser.problem(i)));
            status = RenderOptions::FileProblem;
        }
    }
    QStringList conditions;
    for (const Study::Condition &condition : study.getConditions())
        conditions << condition.name;
    const StudyBands bands = StudyBands::compute(
        conditions, study.conditionOfRuns(), summariser.summaries(), options.measure, options.step);
    // Ends without writing a file, and this status replaces one set by unreadable runs.
    if (!bands.getError().isEmpty()) {
        say(bands.getError());
        return RenderOptions::UsageError;
    }

    QString error;
    bool written = false;
    if (isCsv(options.output)) {
        written = StudyCsv::write(options.output, bands, &error);
    } else {
        StudyPlot plot;
        const QString title = options.measure == RunSummary::Measure::Shares
                                  ? PopulationSeries::sharesTitle()
                                  : SeriesOperations::averageTitle();
        plot.setTitle(tr("%1 - study %2").arg(title, study.getName()));
        plot.setStudy(bands, summariser.summaries(), study.conditionOfRuns());
        QList<int> emotions;
        // Selects every emotion by its position in the bands: three emotions give 0, 1 and 2.
        for (int e = 0; e < bands.getEmotions().size(); ++e)
            emotions << e;
        plot.setEmotions(emotions);
        const QSize size = options.size.isEmpty() ? defaultSize : options.size;
        // The plot, the picture and the drawing all take the same size, so the bands fill the
        // picture exactly.
        plot.resize(size);
        written = PictureWriter::write(
            options.output, size, [&](QPainter &painter) { plot.draw(painter, size); }, &error);
    }
    if (!written) {
        say(error);
        return RenderOptions::FileProblem;
    }
    return status;
}
