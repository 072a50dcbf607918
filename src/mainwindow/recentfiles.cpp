/*
 * Keeps a list of paths whole under one settings key and caches nothing, so every read goes back
 * to the settings.
 */
#include "recentfiles.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString key = QStringLiteral("recentFiles");

} // namespace

RecentFiles::RecentFiles(QObject *parent) : QObject(parent) {}

QStringList RecentFiles::files() const
{
    const QStringList stored = QSettings().value(key).toStringList();
    QStringList existing;
    for (const QString &file : stored) {
        if (QFileInfo(file).isFile())
            existing << file;
    }
    // Pruning writes back without emitting changed(), so a slot that calls files() starts no new
    // round.
    if (existing != stored)
        const_cast<RecentFiles *>(this)->store(existing);
    return existing;
}

void RecentFiles::add(const QString &fileName)
{
    // Entries compare as text, so relative and absolute spellings must become one before
    // removeAll().
    const QString file = QFileInfo(fileName).absoluteFilePath();
    QStringList list = files();
    list.removeAll(file);
    list.prepend(file);
    store(list.mid(0, maximum));
    emit changed();
}

void RecentFiles::clear()
{
    store({});
    emit changed();
}

void RecentFiles::store(const QStringList &list)
{
    QSettings settings;
    if (list.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, list);
}
