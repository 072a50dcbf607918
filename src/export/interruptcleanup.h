#ifndef INTERRUPTCLEANUP_H
#define INTERRUPTCLEANUP_H

#include <QString>

// What an interrupted program must not leave behind: hidden part files
// still being written and the helper processes writing them. Once
// installed, SIGINT and SIGTERM remove the files, end the processes and
// then end the program as the signal would have. The handler only reads
// fixed slots filled beforehand, so it allocates nothing and takes no lock.
class InterruptCleanup
{
public:
    // Sets the handlers; until then the lists are kept but nothing reacts.
    static void install();

    // A file to remove on interruption, until forgotten. Longer paths than
    // a slot holds, or more files than there are slots, go unguarded.
    static void addFile(const QString &path);
    static void removeFile(const QString &path);
    // A process to end on interruption, until forgotten: killed outright,
    // or asked to stop when it cleans up after itself.
    static void addProcess(qint64 pid, bool letItCleanUp = false);
    static void removeProcess(qint64 pid);
};

#endif
