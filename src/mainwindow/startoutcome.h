#ifndef STARTOUTCOME_H
#define STARTOUTCOME_H

#include <QString>

// How the window's start-up ended, for main() to act on.
struct StartOutcome
{
    // Start-up ended without a usable map.
    bool failed = false;
    // With failed: the user cancelled the open dialog or the load, the only
    // failed start-up that is not an error.
    bool cancelled = false;
    // Why it failed, on one line; empty when it was cancelled.
    QString problem;
};

#endif
