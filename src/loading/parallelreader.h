#ifndef PARALLELREADER_H
#define PARALLELREADER_H

#include "loadresult.h"

#include <QString>

#include <functional>
#include <optional>

class QThread;

// A whole read of a large recording on every core: the file is cut at frame
// boundaries (see FrameSplit), each part is read by a parser of its own on a
// thread of its own, and what the parts read is handed to one builder in
// file order while later parts are still being read. The builder sees the
// very calls of a read on one core, so the model, its agent numbers, shared
// texts, content problems and frame offsets are the same. Any part that
// meets a structural problem, or a file that cannot be cut safely, leaves
// the read to one core, which then gives the exact message.
class ParallelReader
{
public:
    // The whole read, or nothing when the file is better or only read on one
    // core. report is told the percent done, and returning false cancels.
    static std::optional<LoadResult> read(const QString &fileName, QThread *modelThread,
                                          const std::function<bool(int)> &report);
    // Cores this process may use: the affinity, and the control group's
    // share of the machine.
    static int cores();
    // Files from minimumSize bytes on are read in parts of about partSize
    // bytes, on as many threads as cores (or the given number, when not 0).
    static void setSplitting(qint64 minimumSize, qint64 partSize, int threads = 0);
    // Back to what pays on this machine.
    static void resetSplitting();
};

#endif
