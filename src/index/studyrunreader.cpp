/*
 * Turns one recording file into either a run summary or a single line saying why the run is left
 * out. reader wraps read in a callable that carries the group expression. read checks for an
 * unreadable file, a parse problem, content problems and a missing model, in that order, and the
 * first that applies ends it before any summary is made.
 */
#include "studyrunreader.h"

#include "groupexpression.h"
#include "mappingrawdata.h"
#include "recordingloader.h"

#include <QCoreApplication>
#include <QFile>

StudySummariser::Summarise StudyRunReader::reader(const QString &group)
{
    // The group is captured by copy, so the callable may outlive the argument. The flag is not
    // consulted: a load once begun runs to its end.
    return [group](const QString &file, const std::atomic<bool> &) { return read(file, group); };
}

StudySummariser::Outcome StudyRunReader::read(const QString &file, const QString &group)
{
    StudySummariser::Outcome outcome;
    // Said plainly here; the loader would call a missing file a parse error
    // at line 0.
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly)) {
        outcome.problem = QCoreApplication::translate("StudyRunReader", "cannot read %1: %2")
                              .arg(file, probe.errorString());
        return outcome;
    }
    probe.close();
    LoadResult result = RecordingLoader::loadNow(file);
    if (result.problem) {
        QString text = result.problem->text;
        // Joins place and message; simplified then folds remaining line breaks and repeated
        // blanks.
        text.replace(QLatin1String(":\n"), QLatin1String(": "));
        outcome.problem = file + QLatin1String(": ") + text.simplified();
        return outcome;
    }
    if (!result.contentProblems.isEmpty()) {
        // Only the first problem is quoted: three of them give its text and " (and 2 more)".
        outcome.problem = file + QLatin1String(": ") + result.contentProblems.first().text;
        if (result.contentProblems.size() > 1)
            outcome.problem += QCoreApplication::translate("StudyRunReader", " (and %1 more)")
                                   .arg(result.contentProblems.size() - 1);
        return outcome;
    }
    if (!result.model) {
        outcome.problem = QCoreApplication::translate("StudyRunReader", "%1: no frames").arg(file);
        return outcome;
    }
    if (group.isEmpty()) {
        outcome.summary = RunSummary::fromModel(*result.model);
    } else {
        const GroupExpression expression = GroupExpression::parse(group);
        outcome.summary = RunSummary::fromModel(*result.model, &expression);
    }
    return outcome;
}
