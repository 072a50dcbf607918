/*
 * Brings a file on screen by way of a single job. A whole load ends in wholeEnded(), which places
 * the finished model; the other kinds come to jobMoved() until there is a frame, and place() then
 * hands the job over to the new run. From there growthEnded() or followEnded() hears how the
 * reading went. The job member is emptied before finish() reports, so that isLoading() no longer
 * counts that opening.
 */
#include "runopener.h"

#include "frame.h"
#include "mappingrawdata.h"
#include "recordingjob.h"
#include "recordingsession.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <utility>

namespace {

qint64 progressiveThreshold = RunOpener::defaultProgressiveBytes;

// A problem on one line, as a script that named the file is told it.
QString oneLine(QString text)
{
    // Trimmed first, so that a newline at either end does not turn into a space: "\nA\nB\n"
    // becomes "A B".
    return text.trimmed().replace(QLatin1Char('\n'), QLatin1String(" "));
}

// Lets a job go that reports from within its own signal.
void dropLater(std::unique_ptr<RecordingJob> &job)
{
    // The pointer is null at once, so a new opening may start, while the object itself lives until
    // the event loop runs again.
    if (job)
        job.release()->deleteLater();
}

} // namespace

void RunOpener::setProgressiveThreshold(qint64 bytes)
{
    // One value for every opener; it counts for the openings that start after this.
    progressiveThreshold = bytes;
}

RunOpener::RunOpener(RunSet *runs, QObject *parent) : QObject(parent), runs(runs) {}

RunOpener::~RunOpener() = default;

bool RunOpener::open(const QString &fileName, RunSet::Placement how, RecordingSession *replaced,
                     Way chosen)
{
    if (job)
        return false;
    // Kept until the job reports. The target is a guarded pointer and turns null if its run is
    // deleted meanwhile.
    placement = how;
    target = replaced;
    way = chosen;
    RecordingJob::Kind kind = RecordingJob::Kind::Follow;
    // The comparison is strict: with the default of 67108864 bytes, a file of just that size loads
    // whole and one byte more makes it progressive. A pipe has no size to go by, so it is asked
    // about separately.
    if (way == Way::Load)
        kind = QFileInfo(fileName).size() > progressiveThreshold || RecordingJob::isPipe(fileName)
                   ? RecordingJob::Kind::Progressive
                   : RecordingJob::Kind::Whole;
    job = std::make_unique<RecordingJob>(fileName, kind);
    if (kind == RecordingJob::Kind::Whole) {
        // Connected before start(), so that no signal is missed.
        connect(job.get(), &RecordingJob::ended, this, &RunOpener::wholeEnded);
    } else {
        connect(job.get(), &RecordingJob::stateChanged, this, &RunOpener::jobMoved);
        connect(job.get(), &RecordingJob::framesPublished, this, &RunOpener::jobMoved);
        connect(job.get(), &RecordingJob::ended, this, &RunOpener::jobMoved);
    }
    job->start();
    // The wait for a file is asked about before the kind, since it may befall a progressive load
    // as well as a followed file. A followed file that is there already is announced only by
    // followStarted, with its first frame.
    if (kind == RecordingJob::Kind::Whole)
        emit wholeLoadStarted(job.get());
    else if (job->state() == RecordingJob::State::WaitingForFile)
        emit waitingForFile(job.get());
    else if (kind == RecordingJob::Kind::Progressive)
        emit progressiveStarted(job.get());
    emit loadingChanged(true);
    return true;
}

bool RunOpener::isLoading() const
{
    // A followed run on screen does not count as loading: only a progressive load sets growing.
    return job || growing;
}

void RunOpener::cancel()
{
    if (job)
        job->cancel();
    else if (growing)
        growing->stopFollowing();
}

void RunOpener::forget(const RecordingSession *run)
{
    // Only a reload depends on the run that closes; an opening beside the others or in place of
    // all goes on.
    if (job && target == run && placement == RunSet::Placement::Reload) {
        // Were it to go on, it would find its run gone and take the place of
        // every run.
        job.reset();
        finish({});
    }
    if (run == growing) {
        // Cleared before isLoading() is asked below. It also makes a growthEnded() still queued
        // for this run return without doing anything.
        growing = nullptr;
        runs->dropShelved();
        emit loadingChanged(isLoading());
    }
}

void RunOpener::wholeEnded()
{
    // The result has to be taken out before the job is let go.
    LoadResult result = job->takeResult();
    dropLater(job);
    Outcome outcome;
    outcome.fileName = result.fileName;
    if (result.cancelled) {
        outcome.cancelled = true;
        finish(outcome);
        return;
    }
    // Among several runs a message says which file it is about.
    const bool several = placement == RunSet::Placement::Beside || runs->count() > 1;
    const QString about =
        several ? QFileInfo(result.fileName).fileName() + QStringLiteral(": ") : QString();
    if (result.problem)
        emit problem(result.fileName, about + result.problem->text);
    if (!result.errorsText().isEmpty())
        emit contentProblems(result.fileName, about + result.errorsText());
    // At start-up a run can be placed and still carry a problem in its outcome, so placed alone
    // does not mean that the file was sound.
    if (!result.isClean())
        outcome.problem = oneLine(result.problem ? result.problem->text : result.errorsText());
    // A failed start-up still puts a recording with content problems on
    // the map, as it always has.
    if (result.model && (result.isClean() || starting)) {
        // Nothing is shelved: the reading is over, so no later failure can call the old runs back.
        runs->place(std::move(result.model), result.fileName, placement, target, false);
        outcome.placed = true;
        if (outcome.problem.isEmpty())
            emit openedCleanly(result.fileName);
    }
    finish(outcome);
}

void RunOpener::jobMoved()
{
    // Three signals lead here. Once one of them has placed the run or reported the end, job is
    // empty and the others have nothing left to do.
    if (!job)
        return;
    // Frames count before the end does: a job that has already stopped but read something is still
    // placed.
    if (job->framesRead() > 0) {
        place();
        return;
    }
    if (!job->isReading())
        endedWithoutFrames();
}

void RunOpener::endedWithoutFrames()
{
    // Copied out, as dropLater() empties job.
    const QString fileName = job->fileName();
    const RecordingJob::State state = job->state();
    QString text = job->problem() ? job->problem()->text : QString();
    dropLater(job);
    Outcome outcome;
    outcome.fileName = fileName;
    if (state == RecordingJob::State::Cancelled) {
        outcome.cancelled = true;
        finish(outcome);
        return;
    }
    // For a followed file, deletion overrides the job's own text; the general sentence only fills
    // in when the job gave none.
    if (way == Way::Follow) {
        if (state == RecordingJob::State::Deleted)
            text = tr("%1 was deleted.").arg(fileName);
        else if (text.isEmpty())
            text = tr("%1 holds no complete frame.").arg(fileName);
    } else {
        if (text.isEmpty())
            text = QCoreApplication::translate("RecordingLoader",
                                               "The element frame_set holds no frame: there is "
                                               "nothing to show.");
        if (placement == RunSet::Placement::Beside || runs->count() > 1)
            text.prepend(QFileInfo(fileName).fileName() + QStringLiteral(": "));
    }
    outcome.problem = oneLine(text);
    emit problem(fileName, text);
    finish(outcome);
}

void RunOpener::place()
{
    // Taken out of the member before the run set changes, so that a forget() of the replaced run
    // cannot reset the reading being placed.
    std::unique_ptr<RecordingJob> reading = std::move(job);
    const QString fileName = reading->fileName();
    std::unique_ptr<MappingRawData> model = reading->takeModel();
    reading->adopt();
    // Its later signals would otherwise reach jobMoved() and be taken for those of the next
    // opening's job.
    reading->disconnect(this);
    const bool progressive = way == Way::Load;
    // A followed file takes the place of the run it re-reads, if that is
    // still open, else of every run.
    RunSet::Placement how = placement;
    if (!progressive)
        how = target ? RunSet::Placement::Reload : RunSet::Placement::Replace;
    // A progressive load shelves what it replaces until growthEnded() knows the outcome; a
    // followed file closes it right away.
    RecordingSession *run = runs->place(std::move(model), fileName, how, target, progressive);
    run->follow(std::move(reading));
    if (progressive) {
        growing = run;
        // Queued: a broken recording's run is taken away, which must not
        // happen while it reports.
        connect(
            run, &RecordingSession::followEnded, this, [this, run] { growthEnded(run); },
            Qt::QueuedConnection);
    } else {
        // Not queued, as followEnded() does not take the run away itself: a rewritten file's run
        // goes only in place(), once the new reading has a frame.
        connect(run, &RecordingSession::followEnded, this, [this, run] { followEnded(run); });
        emit followStarted(run);
    }
    Outcome outcome;
    outcome.fileName = fileName;
    outcome.placed = true;
    finish(outcome);
}

void RunOpener::growthEnded(RecordingSession *run)
{
    // The call was queued, so the run may be gone by now. contains() compares addresses only,
    // which makes it the test to do before run is used.
    if (!runs->contains(run) || run != growing)
        return;
    growing = nullptr;
    const RecordingJob *reading = run->follower();
    const QString about = runs->count() > 1
                              ? QFileInfo(run->fileName()).fileName() + QStringLiteral(": ")
                              : QString();
    const bool cancelled = reading->state() == RecordingJob::State::Cancelled;
    emit progressiveEnded(run, cancelled);
    if (reading->state() == RecordingJob::State::Failed) {
        // As a load that fails: the box, and what was on screen before.
        const QString text = reading->problem()->text;
        emit loadingChanged(isLoading());
        emit problem(run->fileName(), about + text);
        // The broken run goes first. If no other run is open, this leaves the focus empty, and
        // restoreShelved() gives it to the first run that comes back.
        runs->close(run);
        runs->restoreShelved();
        return;
    }
    // Content problems or a cancelled load do not bring the old runs back; only a failed reading
    // does.
    runs->dropShelved();
    const QList<ContentProblem> &found = reading->contentProblems();
    if (!cancelled && found.isEmpty())
        emit openedCleanly(run->fileName());
    emit loadingChanged(isLoading());
    if (!found.isEmpty())
        emit contentProblems(run->fileName(), about + ContentProblem::listText(found));
}

void RunOpener::followEnded(RecordingSession *run)
{
    const RecordingJob *reading = run->follower();
    const QString about = runs->count() > 1
                              ? QFileInfo(run->fileName()).fileName() + QStringLiteral(": ")
                              : QString();
    emit loadingChanged(isLoading());
    switch (reading->state()) {
    case RecordingJob::State::Complete:
        // The whole file is there now: the checks report as for any file.
        if (reading->contentProblems().isEmpty())
            emit openedCleanly(run->fileName());
        else
            emit contentProblems(run->fileName(),
                                 about + ContentProblem::listText(reading->contentProblems()));
        break;
    case RecordingJob::State::Failed:
        // The frames read stay on screen.
        emit problem(run->fileName(), about + reading->problem()->text);
        break;
    case RecordingJob::State::Rewritten:
        // The old frames stay on screen until the new reading has its first one.
        open(run->fileName(), RunSet::Placement::Reload, run, Way::Follow);
        break;
    case RecordingJob::State::Deleted:
        emit fileDeleted(run->fileName());
        break;
    default:
        break;
    }
}

void RunOpener::finish(Outcome outcome)
{
    // After a progressive placement this still says true, as growing is set by then.
    emit loadingChanged(isLoading());
    emit ended(outcome);
}
