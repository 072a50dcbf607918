#ifndef TABLEWRITER_H
#define TABLEWRITER_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MappingRawData;

// A recording as tidy tables for pandas, R or SQL. Each table has one row
// per agent per frame (agents), per emotion, goal or belief of an agent in
// a frame (emotions, goals, beliefs), or per frame (frames, the counts and
// means of each emotion), in file order. Every table starts with the frame's
// 0-based index and its time; agents are named by their id as in the file.
//
// The output's suffix picks the format: .csv, .csv.gz (gzip), or .sqlite,
// a database that holds every table, whatever kind is asked for, and a
// recording(key, value) table describing the recording (see TableDatabase).
// Numbers are written
// in the shortest form that reads back as the same double, texts are quoted
// as RFC 4180 says, and a missing value is an empty cell (NULL in SQLite).
// A file is written under a hidden name beside its target and renamed when
// complete, so an older file is replaced only by a whole new one. A writer
// may write on any one thread while nothing changes the recording.
class TableWriter
{
public:
    enum class Kind
    {
        Agents,
        Emotions,
        Goals,
        Beliefs,
        Frames,
        // Every table: for a database only.
        All
    };
    // Told how far a write has come, in steps up to total (one per frame,
    // then one per index of a database), from the thread that writes;
    // false stops the write, which then leaves nothing behind.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    enum class Format
    {
        Unknown,
        Csv,
        CsvGz,
        Sqlite
    };

    // recordingFile is what the database's recording table names.
    TableWriter(const MappingRawData &data, const QString &recordingFile);
    ~TableWriter();
    TableWriter(const TableWriter &) = delete;
    TableWriter &operator=(const TableWriter &) = delete;

    static Format formatFor(const QString &fileName);
    // agents, emotions, goals, beliefs, frames and all, as the command line
    // names them.
    static QStringList kindNames();
    static std::optional<Kind> kindNamed(const QString &name);
    // The save dialog's filter for the formats above.
    static QString fileFilter();

    QStringList columns(Kind kind);
    // One table (not All) as CSV text, header first.
    QByteArray csv(Kind kind);
    // False with errorString(), which names the file, when it could not be
    // written; nothing is then left behind.
    bool write(Kind kind, const QString &fileName);
    QString errorString() const { return error; }
    void setProgress(Progress progress);
    // Whether the last write was stopped by its progress; it then has no
    // error.
    bool wasCancelled() const { return cancelled; }

private:
    // Takes each piece of CSV text as it is ready; false stops the writing.
    using Sink = std::function<bool(const QByteArray &)>;

    bool writeCsv(Kind kind, const QString &partName, bool compressed);
    bool writeDatabase(const QString &partName);
    bool csvTable(Kind kind, const Sink &sink);
    bool fail(const QString &message);
    // One more step done; false when the progress asks to stop.
    bool advance();

    const MappingRawData &data;
    QString recordingFile;
    QString fileName;
    QString error;
    Progress progress;
    qint64 done = 0;
    qint64 total = 0;
    bool cancelled = false;
};

#endif
