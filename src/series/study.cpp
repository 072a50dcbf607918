/*
 * Turns a folder or a CSV manifest into a study: conditions in order, each with the absolute paths
 * of its recordings. The kind of path on disk decides which of the two readers runs. Each reader
 * builds its study locally and returns it only once it holds a condition; its other exits go
 * through failed, which starts from a blank study and so drops what was built. The lists of files
 * and of condition numbers walk the conditions in the same order, so entry i of one belongs to
 * entry i of the other.
 */
#include "study.h"

#include "csvreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// Study is no QObject and has no tr of its own; this one files the texts under the context
// "Study".
QString tr(const char *text)
{
    return QCoreApplication::translate("Study", text);
}

const QString fileColumn = QStringLiteral("file");

// The recordings directly in a folder, by name.
QStringList recordingsIn(const QDir &folder)
{
    QStringList files;
    const QFileInfoList found =
        folder.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &file : found)
        files << file.absoluteFilePath();
    return files;
}

} // namespace

Study Study::open(const QString &path, const QStringList &by)
{
    if (QFileInfo(path).isDir()) {
        if (!by.isEmpty())
            return failed(tr("--by needs a manifest, and %1 is a folder").arg(path));
        return fromFolder(path);
    }
    // A path that does not exist lands here too and is reported as a file that cannot be read.
    return fromManifest(path, by);
}

Study Study::fromFolder(const QString &folderName)
{
    const QFileInfo info(folderName);
    if (!info.isDir())
        return failed(tr("%1: no such folder").arg(folderName));
    // Made absolute so that a relative folder such as "." still yields a real name for the study.
    const QDir folder(info.absoluteFilePath());
    Study study;
    study.name = QFileInfo(folder.absolutePath()).fileName();
    if (const QStringList own = recordingsIn(folder); !own.isEmpty())
        study.conditions.append(Condition{study.name, own});
    // Only one level is searched: recordings deeper than a direct subfolder are not found.
    const QStringList subfolders =
        folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
    for (const QString &sub : subfolders) {
        const QStringList files = recordingsIn(QDir(folder.filePath(sub)));
        if (!files.isEmpty())
            study.conditions.append(Condition{sub, files});
    }
    if (study.conditions.isEmpty())
        return failed(
            tr("%1: no recordings (*.xml) in the folder or its subfolders").arg(folderName));
    return study;
}

Study Study::fromManifest(const QString &manifest, const QStringList &by)
{
    QFile file(manifest);
    if (!file.open(QIODevice::ReadOnly))
        return failed(tr("cannot read %1: %2").arg(manifest, file.errorString()));
    QList<QStringList> rows;
    QString problem;
    if (!CsvReader::parse(file.readAll(), &rows, &problem))
        return failed(manifest + QStringLiteral(": ") + problem);
    if (rows.isEmpty())
        return failed(tr("%1: the manifest is empty").arg(manifest));
    const QStringList header = rows.takeFirst();
    const qsizetype fileIndex = header.indexOf(fileColumn);
    if (fileIndex < 0)
        return failed(tr("%1: no \"file\" column in the manifest").arg(manifest));
    QList<qsizetype> keys;
    if (by.isEmpty()) {
        for (qsizetype c = 0; c < header.size(); ++c) {
            if (c != fileIndex)
                keys << c;
        }
    }
    // The order of by, not that of the columns, sets the order of the parts in a condition's name.
    // The file column is refused as a key.
    for (const QString &column : by) {
        const qsizetype index = header.indexOf(column);
        if (index < 0 || index == fileIndex)
            return failed(
                tr("%1: no column \"%2\" in the manifest to group by").arg(manifest, column));
        keys << index;
    }

    const QFileInfo info(manifest);
    const QDir base = info.absoluteDir();
    Study study;
    study.name = info.completeBaseName();
    QHash<QString, int> conditionIndex;
    QSet<QString> seen;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        // value() gives an empty string past the end of a short row, so such a row is reported
        // here, and a missing parameter below reads as "col=".
        const QString named = row.value(fileIndex);
        // Rows are counted from 1 and the header is already taken off, so r = 0 is row 2 of the
        // manifest.
        if (named.isEmpty())
            return failed(tr("%1: row %2 names no file").arg(manifest).arg(r + 2));
        // Cleaned so that "a.xml" and "./a.xml" count as the same file in seen. This compares text
        // only: a link to the same file passes as another one.
        const QString path = QDir::cleanPath(base.absoluteFilePath(named));
        if (!QFileInfo(path).isFile())
            return failed(tr("%1: row %2: no file %3").arg(manifest).arg(r + 2).arg(named));
        if (seen.contains(path))
            return failed(tr("%1: row %2: %3 is given twice").arg(manifest).arg(r + 2).arg(named));
        seen.insert(path);
        QStringList parts;
        for (const qsizetype key : std::as_const(keys))
            parts << header.at(key) + QLatin1Char('=') + row.value(key);
        // Values are compared as text, so "dose=1" and "dose=1.0" are two conditions.
        const QString condition = keys.isEmpty() ? study.name : parts.join(QStringLiteral(", "));
        auto found = conditionIndex.constFind(condition);
        if (found == conditionIndex.constEnd()) {
            // The size before the append is the index the new condition is about to get.
            found = conditionIndex.insert(condition, int(study.conditions.size()));
            study.conditions.append(Condition{condition, {}});
        }
        study.conditions[*found].files << path;
    }
    if (study.conditions.isEmpty())
        return failed(tr("%1: the manifest names no recordings").arg(manifest));
    return study;
}

QStringList Study::files() const
{
    QStringList all;
    for (const Condition &condition : conditions)
        all += condition.files;
    return all;
}

// Conditions with 2 and 1 files give 0, 0, 1.
QList<int> Study::conditionOfRuns() const
{
    QList<int> of;
    for (qsizetype c = 0; c < conditions.size(); ++c)
        of.insert(of.size(), conditions.at(c).files.size(), int(c));
    return of;
}

qsizetype Study::runCount() const
{
    qsizetype count = 0;
    for (const Condition &condition : conditions)
        count += condition.files.size();
    return count;
}

Study Study::failed(const QString &reason)
{
    Study study;
    study.error = reason;
    return study;
}
