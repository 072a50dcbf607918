#ifndef RESUMECHECK_H
#define RESUMECHECK_H

#include "renderoptions.h"

#include <QString>
#include <QStringList>

// What --resume decides for one recording: whether every file its tasks
// write is already there, newer than the recording. Outputs are renamed into
// place only once whole, so one that exists is complete.
class ResumeCheck
{
public:
    // The files the tasks write for the recording: each task's output, or
    // the index kept for it; nothing for --check.
    static QStringList outputsOf(const RenderOptions &options, const QString &input);
    // True when there are outputs and each exists and was written after the
    // recording last changed.
    static bool upToDate(const QString &input, const QStringList &outputs);
};

#endif
