#ifndef RECORDINGLOADER_H
#define RECORDINGLOADER_H

#include "loadresult.h"

#include <QObject>
#include <QString>

#include <memory>

class RecordingJob;

// Reads and builds one recording at a time, whole, as one job on a worker
// thread of its own, so the thread that asked stays free. Reports progress
// in percent of the work, can be cancelled, and hands the outcome over as
// data when it is done.
class RecordingLoader : public QObject
{
    Q_OBJECT

public:
    explicit RecordingLoader(QObject *parent = nullptr);
    // Cancels a running load and waits for its thread.
    ~RecordingLoader() override;

    // Starts reading fileName. Refused (false, nothing changes) while another
    // load runs: two loads never run at once.
    bool load(const QString &fileName);
    bool isLoading() const;
    // Takes the outcome of the load that finished last; call it once per
    // finished().
    LoadResult takeResult();

    // The same reading and building on the calling thread, for programs that
    // have nothing else to do meanwhile.
    static LoadResult loadNow(const QString &fileName);

signals:
    // Percent of the file dealt with, 0 to 100; only when it changes.
    void progressChanged(int percent);
    // The load has ended, however: the result is ready for takeResult().
    void finished();

public slots:
    // Asks a running load to stop; it does so within a fraction of a second,
    // frees what it built and then reports finished() with cancelled set.
    void cancel();

private:
    void jobEnded();

    std::unique_ptr<RecordingJob> job;
    LoadResult result;
};

#endif
