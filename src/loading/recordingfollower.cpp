/*
 * Turns the mode into the job's kind, Load becoming Progressive.
 */
#include "recordingfollower.h"

RecordingFollower::RecordingFollower(const QString &fileName, Mode mode, QObject *parent)
    : RecordingJob(fileName, mode == Mode::Follow ? Kind::Follow : Kind::Progressive, parent)
{
}
