/*
 * Turns a study request into one table of bands. The options are checked first, then the study is
 * opened, its runs are read in parallel, and the bands computed from them are copied into columns.
 * A stage that fails ends the call with a message in *why and no table, so the later stages can
 * rely on what the earlier ones checked. A run with a problem does not end the call: its message
 * goes to *leftOut and the work goes on.
 */
#include "studycomputation.h"

#include "groupexpression.h"
#include "study.h"
#include "studybands.h"
#include "studyrunreader.h"
#include "studysummariser.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cmath>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("StudyComputation", text);
}

TableColumns::Column column(const QString &name, TableColumns::Column::Type type)
{
    TableColumns::Column made;
    made.name = name;
    made.type = type;
    return made;
}

// The bands as the study CSV's columns, row for row; a text column's codes
// are the condition's and the emotion's places in the bands.
TableColumns tableOf(const StudyBands &bands)
{
    using Type = TableColumns::Column::Type;
    TableColumns table;
    table.columns = {column(QStringLiteral("condition"), Type::Text),
                     column(QStringLiteral("time"), Type::Real),
                     column(QStringLiteral("emotion"), Type::Text),
                     column(QStringLiteral("n"), Type::Integer),
                     column(QStringLiteral("mean"), Type::Real),
                     column(QStringLiteral("sd"), Type::Real),
                     column(QStringLiteral("ci_low"), Type::Real),
                     column(QStringLiteral("ci_high"), Type::Real)};
    table.columns[0].texts = bands.getConditions();
    table.columns[2].texts = bands.getEmotions();
    const QList<StudyBands::Row> &rows = bands.getRows();
    table.rows = std::size_t(rows.size());
    for (TableColumns::Column &each : table.columns) {
        each.codes.reserve(table.rows);
        each.reals.reserve(each.type == Type::Real ? table.rows : 0);
        each.integers.reserve(each.type == Type::Integer ? table.rows : 0);
    }
    // The numbers here are places in the list of columns above, and each value goes to the vector
    // that its column's type names. A column put in or moved there needs the same change here.
    for (const StudyBands::Row &row : rows) {
        table.columns[0].codes.push_back(row.condition);
        table.columns[1].reals.push_back(row.time);
        table.columns[2].codes.push_back(row.emotion);
        table.columns[3].integers.push_back(row.n);
        table.columns[4].reals.push_back(row.mean);
        table.columns[5].reals.push_back(row.sd);
        table.columns[6].reals.push_back(row.ciLow);
        table.columns[7].reals.push_back(row.ciHigh);
    }
    return table;
}

} // namespace

bool StudyComputation::isAvailable()
{
    return true;
}

std::optional<TableColumns> StudyComputation::compute(const Request &request, QString *why,
                                                      QStringList *leftOut)
{
    // Gives nullopt, which converts to the empty result, so that a check can report and return in
    // one statement. The caller may pass no why.
    const auto fail = [why](const QString &message) {
        if (why)
            *why = message;
        return std::nullopt;
    };
    RunSummary::Measure measure = RunSummary::Measure::Shares;
    if (request.kind == QLatin1String("average"))
        measure = RunSummary::Measure::Average;
    else if (request.kind != QLatin1String("shares"))
        return fail(tr("--study plots shares or average, not '%1'").arg(request.kind));
    // Parsed here only so that a bad expression is reported once, before any run is read; the runs
    // are given the text itself.
    if (!request.group.isEmpty()) {
        const GroupExpression group = GroupExpression::parse(request.group);
        if (!group.isValid())
            return fail(tr("--group: %1").arg(group.getError()));
    }
    // No step becomes 0, which cannot be mistaken for a step asked for, since a given 0 is refused
    // just below.
    const double step = request.step.value_or(0);
    // The test for a finite number is needed beside the comparison: NaN <= 0 is false, so NaN
    // would pass.
    if (request.step && (!std::isfinite(step) || step <= 0))
        return fail(
            tr("--step needs a number of seconds above 0, not '%1'").arg(QString::number(step)));

    const Study study = Study::open(request.path, request.by);
    if (!study.isValid())
        return fail(study.getError());
    const QStringList files = study.files();
    // Each run read by the study's own reader on every core, into its place.
    // Not through StudySummariser: it hands its results out as posted events,
    // which nothing delivers without a QCoreApplication (Python has none).
    QList<RunSummary> summaries(files.size());
    // Both lists have their full size before a task starts, and task i writes only element i, so
    // no lock is needed. Neither may be resized or copied before the wait ends, because a shared
    // QList detaches when it is written to.
    QStringList problems(files.size());
    QThreadPool pool;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The index is captured by value because the loop goes on changing it; the rest is
        // captured by reference and must outlive the tasks.
        pool.start([&, i] {
            StudySummariser::Outcome outcome = StudyRunReader::read(files.at(i), request.group);
            summaries[i] = std::move(outcome.summary);
            problems[i] = std::move(outcome.problem);
        });
    }
    pool.waitForDone();
    for (const QString &problem : std::as_const(problems)) {
        if (!problem.isEmpty() && leftOut)
            *leftOut << tr("%1 (left out of the study)").arg(problem);
    }
    QStringList conditions;
    for (const Study::Condition &condition : study.getConditions())
        conditions << condition.name;
    // A run left out still has its place in summaries, so positions there keep matching those in
    // files.
    const StudyBands bands =
        StudyBands::compute(conditions, study.conditionOfRuns(), summaries, measure, step);
    if (!bands.getError().isEmpty())
        return fail(bands.getError());
    return tableOf(bands);
}
