/*
 * Gathers one JSON entry per recording in memory and puts them on disk in one go. add describes
 * the recording and its outputs as the disk shows them at that moment, so it belongs after the
 * work on that recording, while addFrom appends entries read back from another manifest. sortAs
 * can then reorder what both have gathered, and write wraps the array with the run's details
 * without changing it.
 */
#include "runmanifest.h"

#include "csvrecords.h"
#include "partfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("RunManifest", text);
}

// Times are turned to UTC first, so stamps from machines in different time zones compare directly.
QString stamp(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString statusName(RunManifest::Status status)
{
    switch (status) {
    case RunManifest::Status::Skipped:
        return QStringLiteral("skipped");
    case RunManifest::Status::Failed:
        return QStringLiteral("failed");
    case RunManifest::Status::Done:
        break;
    }
    return QStringLiteral("done");
}

// The rows of each table of a database.
QJsonObject databaseRows(const QString &fileName)
{
    QJsonObject rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, so it is closed here too;
        // closing null does nothing.
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt *tables = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                       &tables, nullptr);
    // A failed prepare leaves the statement null, which ends the loop before it starts and gives
    // an empty object.
    while (tables && sqlite3_step(tables) == SQLITE_ROW) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(tables, 0)));
        // A table name can't be bound as a parameter, so it is quoted as an identifier with inner
        // quotes doubled: a"b becomes "a""b".
        const QByteArray count =
            "SELECT count(*) FROM \"" + QString(name).replace('"', "\"\"").toUtf8() + '"';
        sqlite3_stmt *counting = nullptr;
        if (sqlite3_prepare_v2(db, count.constData(), -1, &counting, nullptr) == SQLITE_OK &&
            sqlite3_step(counting) == SQLITE_ROW)
            rows.insert(name, qint64(sqlite3_column_int64(counting, 0)));
        sqlite3_finalize(counting);
    }
    sqlite3_finalize(tables);
    sqlite3_close(db);
    return rows;
}

// An output that is no regular file keeps its path alone, so a missing "bytes" tells that nothing
// was there. "rows" has two shapes: one number for a CSV file, an object of counts by table name
// for a database. A CSV file that can't be read has no "rows", and its error text is dropped.
QJsonObject describe(const QString &output)
{
    QJsonObject entry{{QStringLiteral("path"), output}};
    const QFileInfo info(output);
    if (!info.isFile())
        return entry;
    entry.insert(QStringLiteral("bytes"), info.size());
    const QString name = info.fileName().toLower();
    if (name.endsWith(QLatin1String(".csv")) || name.endsWith(QLatin1String(".csv.gz"))) {
        QString error;
        if (const std::optional<CsvRecords> table = CsvRecords::read(output, &error))
            entry.insert(QStringLiteral("rows"), table->rows.size());
    } else if (name.endsWith(QLatin1String(".sqlite"))) {
        entry.insert(QStringLiteral("rows"), databaseRows(output));
    }
    return entry;
}

} // namespace

// The start time is taken here, so the object has to be made before the work it records.
RunManifest::RunManifest(const QStringList &commandLine, const std::optional<Shard> &shard)
    : commandLine(commandLine), shard(shard), started(QDateTime::currentDateTimeUtc())
{
}

void RunManifest::add(const QString &input, Status status, const QString &message,
                      const QStringList &outputs, double seconds)
{
    const QFileInfo info(input);
    QJsonObject entry{{QStringLiteral("path"), input},
                      {QStringLiteral("status"), statusName(status)},
                      {QStringLiteral("seconds"), seconds}};
    // A recording that is gone by now still gets an entry, without size and mtime.
    if (info.isFile()) {
        entry.insert(QStringLiteral("size"), info.size());
        entry.insert(QStringLiteral("mtime"), stamp(info.lastModified()));
    }
    if (!message.isEmpty())
        entry.insert(QStringLiteral("message"), message);
    QJsonArray written;
    for (const QString &output : outputs)
        written.append(describe(output));
    entry.insert(QStringLiteral("outputs"), written);
    inputs.append(entry);
}

// Entries are appended as they stand, with no check for duplicates. A JSON object without "inputs"
// adds nothing and still gives true; text that doesn't parse gives false.
bool RunManifest::addFrom(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonArray entries = document.object().value(QStringLiteral("inputs")).toArray();
    for (const QJsonValue &entry : entries)
        inputs.append(entry);
    return document.isObject();
}

void RunManifest::sortAs(const QStringList &order)
{
    // The entries are sorted in a copy and the array is rebuilt from it. A path missing from the
    // order has index -1 and goes first: with order b, a the entries a, x, b become x, b, a.
    // Stable sorting keeps entries of the same path in the order they were added.
    QList<QJsonValue> entries(inputs.cbegin(), inputs.cend());
    std::stable_sort(entries.begin(), entries.end(),
                     [&order](const QJsonValue &a, const QJsonValue &b) {
                         return order.indexOf(a[QStringLiteral("path")].toString()) <
                                order.indexOf(b[QStringLiteral("path")].toString());
                     });
    inputs = QJsonArray();
    for (const QJsonValue &entry : std::as_const(entries))
        inputs.append(entry);
}

bool RunManifest::write(const QString &fileName, QString *error) const
{
    QJsonObject root{{QStringLiteral("program"), QCoreApplication::applicationName()},
                     {QStringLiteral("version"), QCoreApplication::applicationVersion()},
                     {QStringLiteral("commandLine"), QJsonArray::fromStringList(commandLine)},
                     {QStringLiteral("started"), stamp(started)},
                     {QStringLiteral("ended"), stamp(QDateTime::currentDateTimeUtc())},
                     {QStringLiteral("inputs"), inputs}};
    if (shard)
        root.insert(QStringLiteral("shard"), QJsonObject{{QStringLiteral("index"), shard->index},
                                                         {QStringLiteral("count"), shard->count}});
    PartFile part(fileName);
    QFile file;
    // An array's tasks may name a folder of manifests that none made yet.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    bool written = part.create();
    if (written) {
        file.setFileName(part.partName());
        // Writes are buffered, so a full disk may show only at the flush; without it a cut-off
        // manifest could be committed.
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                  file.write(QJsonDocument(root).toJson()) >= 0 && file.flush();
        file.close();
    }
    // The commit is tried only after a complete write, and either failure discards the part file.
    // A failure of the QFile itself leaves the part file's error text empty, hence the general
    // message.
    if (!written || !part.commit()) {
        *error =
            part.errorString().isEmpty() ? tr("cannot write %1").arg(fileName) : part.errorString();
        part.discard();
        return false;
    }
    return true;
}
