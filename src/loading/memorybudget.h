#ifndef MEMORYBUDGET_H
#define MEMORYBUDGET_H

#include "loadproblem.h"

#include <QString>

#include <functional>
#include <optional>

// Whether a recording is likely to fit in memory, told before it is read
// from the file's size, and the problem the user is shown when it does not
// or when memory runs out anyway while it is read.
class MemoryBudget
{
public:
    // Bytes the model of a recording file of that size is expected to take
    // while it loads.
    static qint64 neededFor(qint64 fileBytes);
    // Bytes this process can still take: the least of the system's available
    // memory, the room under the address-space limit and the room under the
    // control group's limit; -1 when none of them is known.
    static qint64 available();
    // The memory available under a root folder ("/" for this machine): the
    // system's, and the room under every memory limit of the control groups
    // (version 1 or 2) that hold this process; -1 when unknown.
    static qint64 memoryUnder(const QString &root);
    // The room under this process's address-space limit; -1 without a limit.
    static qint64 addressSpaceRoom();

    // Nothing when the file's model should fit; otherwise the problem.
    static std::optional<LoadProblem> check(const QString &fileName);
    // The problem of an allocation that failed while the file was read.
    static LoadProblem ranOut(const QString &fileName);

    // Replaces the estimate of neededFor, as a test does to refuse a small
    // file; an empty function brings the estimate back.
    static void setEstimate(std::function<qint64(qint64 fileBytes)> estimate);
};

#endif
