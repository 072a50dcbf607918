#ifndef INDEXTASK_H
#define INDEXTASK_H

#include <QString>

// orvelle-render --index: reads a recording as the window does and keeps
// its index in the cache folder, for later opens; writes nothing else.
class IndexTask
{
public:
    // Indexes go into that folder; the user's cache when empty.
    explicit IndexTask(const QString &cacheFolder);

    // The exit status for the recording; what went wrong is said on
    // standard error.
    int run(const QString &recording);

private:
    QString cacheFolder;
};

#endif
