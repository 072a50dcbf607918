#ifndef STUDYRUNREADER_H
#define STUDYRUNREADER_H

#include "studysummariser.h"

#include <QString>

// How a study reads its runs now: each recording loaded as the window loads
// it, summarised, and its model dropped at once. A run that would not open
// in the window (not readable, a syntax error, content problems) is left
// out with one line that names it and says why.
class StudyRunReader
{
public:
    // Group, when not empty, is a valid group expression applied inside
    // each run.
    static StudySummariser::Summarise reader(const QString &group = QString());
    static StudySummariser::Outcome read(const QString &file, const QString &group = QString());
};

#endif
