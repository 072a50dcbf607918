/*
 * Compares file times to tell whether a recording's work can be passed over: outputsOf turns the
 * steps into paths, and upToDate looks each path up on disk.
 */
#include "resumecheck.h"

#include "recordingindex.h"

#include <QFileInfo>

QStringList ResumeCheck::outputsOf(const RenderOptions &options, const QString &input)
{
    QStringList outputs;
    for (const RenderOptions::Step &step : options.steps) {
        if (step.task == RenderOptions::Task::Index)
            outputs << RecordingIndex(options.cacheFolder).indexPath(input);
        else if (step.task != RenderOptions::Task::Check)
            outputs << RenderOptions::outputFor(step.output, input);
    }
    return outputs;
}

bool ResumeCheck::upToDate(const QString &input, const QStringList &outputs)
{
    const QFileInfo recording(input);
    if (outputs.isEmpty() || !recording.isFile())
        return false;
    const QDateTime changed = recording.lastModified();
    for (const QString &output : outputs) {
        const QFileInfo written(output);
        // Equal times count as stale, so a recording changed in the same tick as its output is
        // done again.
        if (!written.isFile() || written.lastModified() <= changed)
            return false;
    }
    return true;
}
