#ifndef RECORDINGFOLLOWER_H
#define RECORDINGFOLLOWER_H

#include "recordingjob.h"

// A job read in pieces, named by what the reading is for: a file still
// being written (Follow), or a large file shown while it loads (Load). Its
// course and state are the job's.
class RecordingFollower : public RecordingJob
{
    Q_OBJECT

public:
    enum class Mode
    {
        // The end of the file is only the end of what was written so far.
        Follow,
        // The end of the file is its end.
        Load,
    };

    RecordingFollower(const QString &fileName, Mode mode, QObject *parent = nullptr);

    Mode mode() const { return kind() == Kind::Follow ? Mode::Follow : Mode::Load; }
};

#endif
