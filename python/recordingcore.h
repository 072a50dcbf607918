#ifndef RECORDINGCORE_H
#define RECORDINGCORE_H

#include "fileidentity.h"
#include "frameaggregates.h"
#include "tablecolumns.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class MappingRawData;
struct IndexContent;

// The C++ side of an orvelle.Recording: what every call needs (times, area,
// emotions, ids, the per-frame counts), kept from the recording's index or
// its first read, and the full model, read from the file only when a table
// needs it. Under a memory budget a model larger than the budget is not
// kept between calls. Every call may run without Python's lock: they take
// turns on the model among themselves.
class RecordingCore
{
public:
    struct Options
    {
        // The recording's index is read and kept in the cache folder.
        bool useCache = true;
        // The index folder; the user's cache when empty.
        QString cacheFolder;
        // Bytes of model kept between calls; none for no limit.
        std::optional<qint64> memoryBudget;
        // A file still being written gives its complete frames.
        bool partial = false;
    };

    // Throws LoadFailure with the lines orvelle-render --check prints when
    // the recording does not load.
    RecordingCore(const QString &path, const Options &options);
    ~RecordingCore();
    RecordingCore(const RecordingCore &) = delete;
    RecordingCore &operator=(const RecordingCore &) = delete;

    const QString &path() const { return file; }
    const std::vector<double> &times() const { return frameTimes; }
    QPointF lowerLeft() const { return areaLowerLeft; }
    QPointF upperRight() const { return areaUpperRight; }
    const QStringList &emotions() const { return sums.emotions(); }
    // By agent number: the order of first appearance.
    const QStringList &agents() const { return ids; }
    // Whether what is kept came from the cache's index, not from a read.
    bool fromIndex() const { return indexed; }
    // Whether the recording is the complete frames of a file still written.
    bool isPartial() const { return partial; }
    // Whether the full model is in memory now.
    bool holdsModel() const;

    // Throws LoadFailure when the model must be read and the file no longer
    // loads, or changed since it was opened.
    TableColumns table(TableColumns::Kind kind);
    TableColumns frameAgents(qsizetype frame);
    // Row-major (frames, agents) positions, NaN where an agent is absent.
    void positions(std::vector<double> &x, std::vector<double> &y);

private:
    // The model, read again when it is not kept.
    std::shared_ptr<const MappingRawData> model();
    // Drops the model when it is over the budget.
    void release(std::shared_ptr<const MappingRawData> &used);
    void keep(const MappingRawData &loaded);
    void keep(const IndexContent &index);

    QString file;
    Options options;
    std::optional<FileIdentity> identity;
    std::vector<double> frameTimes;
    QPointF areaLowerLeft;
    QPointF areaUpperRight;
    QStringList ids;
    FrameAggregates sums;
    bool indexed = false;
    bool partial = false;
    std::mutex modelMutex;
    std::shared_ptr<const MappingRawData> held;
};

#endif
