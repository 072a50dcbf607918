#ifndef RUNMANIFEST_H
#define RUNMANIFEST_H

#include "shard.h"

#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <optional>

// The record one orvelle-render process keeps of its work, for --manifest:
// its version and command line, when it started and ended, its shard, and
// for every recording what it found, what it did and wrote, and how long
// that took. Written as JSON through a part file.
class RunManifest
{
public:
    enum class Status
    {
        Done,
        Skipped,
        Failed
    };

    RunManifest(const QStringList &commandLine, const std::optional<Shard> &shard);

    // One recording's entry; outputs are described as they are on disk now.
    void add(const QString &input, Status status, const QString &message,
             const QStringList &outputs, double seconds);
    // Entries another process recorded, as a --jobs child does for its part.
    bool addFrom(const QString &fileName);
    // Puts the entries in the order of the recordings given.
    void sortAs(const QStringList &order);
    // Stamps the end time and writes the file; false with *error.
    bool write(const QString &fileName, QString *error) const;

private:
    QStringList commandLine;
    std::optional<Shard> shard;
    QDateTime started;
    QJsonArray inputs;
};

#endif
