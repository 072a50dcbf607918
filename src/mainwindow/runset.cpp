/*
 * Keeps the list of open runs and which of them has the focus. place() takes old runs out through
 * takeOut(), which shelves or retires them, and puts the new one in through insert(), which
 * captions all runs, shares their colours and tells the listeners. The focused run is one of the
 * open ones, or null when there is none. Shelved runs are off the list and the clock until
 * restoreShelved() or dropShelved() settles their fate.
 */
#include "runset.h"

#include "mappingrawdata.h"
#include "mapviewsettings.h"
#include "playback.h"
#include "recordingsession.h"
#include "runlayout.h"
#include "spacialandtemporalmapwidget.h"

#include <QWidget>

#include <algorithm>
#include <utility>

RunSet::RunSet(Playback *clock, MapViewSettings *settings, QObject *parent)
    : QObject(parent), clock(clock), settings(settings)
{
}

RunSet::~RunSet()
{
    // Nothing follows the runs while they go.
    blockSignals(true);
    current = nullptr;
    dropShelved();
    // Deleted here, while the members still exist; as children of this object the runs would
    // otherwise go only in the QObject destructor.
    qDeleteAll(std::exchange(open, {}));
}

bool RunSet::contains(const RecordingSession *run) const
{
    return run && open.contains(run);
}

QList<RecordingSession *> RunSet::shelvedRuns() const
{
    QList<RecordingSession *> runs;
    for (const auto &entry : shelved)
        runs.append(entry.first);
    return runs;
}

RecordingSession *RunSet::runOf(const QString &fileName) const
{
    if (current && current->fileName() == fileName)
        return current;
    for (RecordingSession *run : open) {
        if (run->fileName() == fileName)
            return run;
    }
    return current;
}

RecordingSession *RunSet::place(std::unique_ptr<MappingRawData> model, const QString &fileName,
                                Placement how, RecordingSession *target, bool shelve)
{
    // With the grid full, the run is not added beside the others but takes the place of them all
    // at the end of this method.
    if (how == Placement::Beside && count() < RunLayout::mostRuns) {
        // value() gives an empty ID when the selected index lies outside the list.
        const QString selected =
            current ? current->map()->getAgentIds().value(current->map()->getSelectedAgent())
                    : QString();
        RecordingSession *run = insert(std::move(model), fileName, count(), nextKey++);
        run->map()->selectAgentById(selected);
        return run;
    }
    if (how == Placement::Reload && contains(target)) {
        // What the user was looking at, to look at it again in the new reading.
        const double shownTime = clock->currentTime();
        const QString selected =
            target->map()->getAgentIds().value(target->map()->getSelectedAgent());
        const bool wasFocused = target == current;
        const int index = int(open.indexOf(target));
        const int key = target->key();
        // Everything needed from target is read above, since this may delete it.
        takeOut(target, shelve);
        RecordingSession *run = insert(std::move(model), fileName, index, key);
        // takeOut() has passed the focus to the first run left. With A and B open and B focused, A
        // is current by now, and insert() leaves that alone, so B's successor must be given the
        // focus here.
        if (wasFocused)
            focus(run);
        // Only now, with the new run on the clock.
        clock->seek(shownTime);
        run->map()->selectAgentById(selected);
        return run;
    }
    // Runs shelved by an earlier placement go for good, so that a restore brings back only what
    // this one sets aside.
    dropShelved();
    // Loops over a copy, as takeOut() shortens the list.
    for (RecordingSession *run : QList<RecordingSession *>(open))
        takeOut(run, shelve);
    return insert(std::move(model), fileName, 0, nextKey++);
}

RecordingSession *RunSet::insert(std::unique_ptr<MappingRawData> model, const QString &fileName,
                                 int index, int key)
{
    auto *run = new RecordingSession(std::move(model), fileName, key, clock, settings, this);
    open.insert(std::min(index, count()), run);
    connect(run, &RecordingSession::focusRequested, this, &RunSet::focus);
    connect(run, &RecordingSession::emotionsAppeared, this, &RunSet::shareColours);
    emit added(run);
    if (!current)
        current = run;
    captionAll();
    emit changed();
    // Sent even if the focus has not moved, so listeners must put up with hearing of the same run
    // again.
    emit focusChanged(current);
    return run;
}

void RunSet::focus(RecordingSession *run)
{
    if (!contains(run) || run == current)
        return;
    current = run;
    emit focusChanged(current);
}

void RunSet::close(RecordingSession *run)
{
    if (!contains(run))
        return;
    takeOut(run, false);
    captionAll();
    emit changed();
    emit focusChanged(current);
}

void RunSet::closeAll()
{
    if (open.isEmpty() && shelved.isEmpty())
        return;
    dropShelved();
    for (RecordingSession *run : QList<RecordingSession *>(open))
        takeOut(run, false);
    emit changed();
    emit focusChanged(current);
}

void RunSet::takeOut(RecordingSession *run, bool shelve)
{
    const int index = int(open.indexOf(run));
    open.removeOne(run);
    // value(0) is null once the list is empty, which leaves no run focused.
    if (current == run)
        current = open.value(0);
    if (shelve) {
        run->view()->hide();
        // Detached from the window's grid, while the session keeps its view and model in case it
        // is restored.
        run->view()->setParent(nullptr);
        run->setOnClock(false);
        shelved.append({run, index});
    } else {
        retire(run);
    }
}

void RunSet::retire(RecordingSession *run)
{
    if (!run->isHeld()) {
        delete run;
        return;
    }
    // An export still reads it: off screen and off the clock until let go.
    run->view()->hide();
    run->setOnClock(false);
    // The run is already off the list, so contains() denies it. deleteLater is needed because the
    // signal comes from the run itself, which must outlive it.
    connect(run, &RecordingSession::released, run, &QObject::deleteLater);
}

void RunSet::restoreShelved()
{
    if (shelved.isEmpty())
        return;
    // The member is emptied first, so listeners told below find nothing shelved.
    for (const auto &[run, index] : std::exchange(shelved, {})) {
        open.insert(std::min(index, count()), run);
        run->setOnClock(true);
        if (!current)
            current = run;
    }
    captionAll();
    shareColours();
    emit changed();
    emit focusChanged(current);
}

void RunSet::dropShelved()
{
    if (shelved.isEmpty())
        return;
    for (const auto &entry : std::exchange(shelved, {}))
        retire(entry.first);
    emit shelvedDropped();
}

void RunSet::shareColours()
{
    if (open.isEmpty())
        return;
    const EmotionPalette first = open.first()->palette();
    if (open.size() == 1) {
        settings->setPalette(first);
        return;
    }
    // Only the first run's emotions get a fixed colour here; the others just add their names. If
    // the first run has joy and fear and the second fear and anger, the table holds joy and fear
    // and the names are joy, fear, anger.
    QHash<QString, QColor> table;
    QStringList names = first.names();
    for (const QString &name : names)
        table.insert(name, first.color(name));
    for (const RecordingSession *run : std::as_const(open)) {
        const EmotionPalette own = run->palette();
        for (const QString &name : own.names()) {
            if (!names.contains(name))
                names.append(name);
        }
    }
    settings->setPalette(EmotionPalette(table, names));
}

QList<MappingRawData *> RunSet::leaveModels()
{
    QList<MappingRawData *> models;
    current = nullptr;
    // Shelved runs are let go in the usual way; only the models of the open ones are handed back.
    dropShelved();
    for (RecordingSession *run : std::exchange(open, {})) {
        // Taken from the run before it is deleted, or the model would be freed with it.
        models.append(run->leaveModel());
        delete run;
    }
    return models;
}

void RunSet::captionAll()
{
    QStringList files;
    for (const RecordingSession *run : std::as_const(open))
        files << run->fileName();
    // A caption depends on all the files together, so the whole list is done anew at each change.
    // The captions must match the files in number and order, as they are used by index below.
    const QStringList captions = RunLayout::captions(files);
    for (int i = 0; i < count(); ++i) {
        open.at(i)->setCaption(captions.at(i));
        open.at(i)->setCaptionVisible(count() > 1);
    }
    shareColours();
}
