/*
 * Splits a list of recordings among processes that don't talk to each other. parse gets an index
 * and a count from "K/N" or from the job array's environment, and pick deals the recordings out by
 * them. The slices cover the list without overlap only if each process is given the same list in
 * the same order.
 */
#include "shard.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Shard", text);
}

// A whole number of the decimal digits alone: no sign, no spaces.
std::optional<qint64> wholeNumber(const QString &text)
{
    // Nine digits reach 999999999 at most, so the later casts to int lose nothing.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (const QChar c : text) {
        // isDigit also accepts digits of other scripts; the second test leaves 0 to 9.
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    }
    return text.toLongLong();
}

} // namespace

std::optional<Shard> Shard::parse(const QString &text, const QProcessEnvironment &environment,
                                  QString *error)
{
    Shard shard;
    if (text == QLatin1String("slurm")) {
        const QString id = environment.value(QStringLiteral("SLURM_ARRAY_TASK_ID"));
        const QString count = environment.value(QStringLiteral("SLURM_ARRAY_TASK_COUNT"));
        const QString first =
            environment.value(QStringLiteral("SLURM_ARRAY_TASK_MIN"), QStringLiteral("0"));
        if (id.isEmpty() || count.isEmpty()) {
            *error = tr("--shard slurm needs SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT, "
                        "as in a job array (sbatch --array)");
            return std::nullopt;
        }
        const std::optional<qint64> idNumber = wholeNumber(id);
        const std::optional<qint64> countNumber = wholeNumber(count);
        const std::optional<qint64> firstNumber = wholeNumber(first.isEmpty() ? "0" : first);
        // The index is the task's distance from the array's first number: task 7 of array 5-8 has
        // 7 - 5 = 2 of 4. With array 0,10,20, task 10 lies 10 from the start, beyond the count of
        // 3, and is refused.
        if (!idNumber || !countNumber || !firstNumber || *countNumber < 1 ||
            *idNumber < *firstNumber || *idNumber - *firstNumber >= *countNumber) {
            *error = tr("--shard slurm: task %1 of an array from %2 with %3 tasks is no slice; "
                        "the array must be of consecutive tasks")
                         .arg(id, first, count);
            return std::nullopt;
        }
        shard.index = int(*idNumber - *firstNumber);
        shard.count = int(*countNumber);
        return shard;
    }
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    const std::optional<qint64> index = wholeNumber(text.left(slash));
    const std::optional<qint64> count = wholeNumber(text.mid(slash + 1));
    // The tests for missing numbers come before the comparisons that read them. "0/1" takes the
    // whole list, while "4/4" is refused because indexes start at 0.
    if (slash < 0 || !index || !count || *count < 1 || *index >= *count) {
        *error = tr("--shard needs K/N with N at least 1 and K from 0 to N-1, or slurm, not '%1'")
                     .arg(text);
        return std::nullopt;
    }
    shard.index = int(*index);
    shard.count = int(*count);
    return shard;
}

QStringList Shard::pick(const QStringList &inputs) const
{
    QStringList taken;
    // Taking every count-th recording spreads neighbours over the slices: 1/3 of seven recordings
    // takes positions 1 and 4. An index past the end gives an empty list, and the count must be
    // above 0 or the loop would not advance.
    for (qsizetype i = index; i < inputs.size(); i += count)
        taken << inputs.at(i);
    return taken;
}

QString Shard::text() const
{
    return QStringLiteral("%1/%2").arg(index).arg(count);
}
