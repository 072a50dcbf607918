#ifndef TERMINALPROGRESS_H
#define TERMINALPROGRESS_H

#include <QString>

// A percentage on one line of standard error, rewritten as it grows; only
// when standard error is a terminal, so logs and pipes stay clean, and
// when wanted (--quiet wants none).
class TerminalProgress
{
public:
    explicit TerminalProgress(const QString &label, bool wanted = true);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    void show(qint64 done, qint64 total);
    // Ends the line, so later messages start on a line of their own.
    void finish();

private:
    QString label;
    bool enabled;
    int shown = -1;
};

#endif
