/*
 * Rewrites a percentage in place with a carriage return, and only when the whole number changes. A
 * shown of -1 means no line is open, so finish() can be called repeatedly.
 */
#include "terminalprogress.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

TerminalProgress::TerminalProgress(const QString &label, bool wanted)
    : label(label), enabled(wanted && isatty(STDERR_FILENO) == 1)
{
}

TerminalProgress::~TerminalProgress()
{
    finish();
}

void TerminalProgress::show(qint64 done, qint64 total)
{
    if (!enabled || total <= 0)
        return;
    // Rounds down: 2 of 3 gives 66.
    const int percent = int(std::clamp<qint64>(done * 100 / total, 0, 100));
    if (percent == shown)
        return;
    shown = percent;
    std::fprintf(stderr, "\r%s %3d%%", qPrintable(label), percent);
    std::fflush(stderr);
}

void TerminalProgress::finish()
{
    if (shown < 0)
        return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
    shown = -1;
}
