#ifndef TABLEDATABASE_H
#define TABLEDATABASE_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <unordered_map>
#include <utility>

class MappingRawData;
class SqliteDatabase;

// Every table of a recording in one SQLite database: agents, emotions,
// goals, beliefs and frames as TableWriter's CSV has them, typed (frame and
// counts INTEGER, times and numbers REAL, ids and names TEXT, a missing
// value NULL), a recording(key, value) table describing the recording, and
// an index on frame and on agent of each. Rows go in through prepared
// statements in one transaction, the indexes after them.
//
// frames is wide, one row per frame with count:NAME and mean:NAME columns
// per emotion, when the database can hold those columns: at most its column
// limit, and no two names alike but for the case of ASCII letters (SQLite's
// names are blind to it). Otherwise it is long: frame, time, emotion, count,
// mean, one row per emotion a frame holds.
class TableDatabase
{
public:
    // Told of each step done: a frame's rows, then an index; false stops.
    using Advance = std::function<bool()>;

    TableDatabase(const MappingRawData &data, const QString &recordingFile);

    // The indexes built after the rows, each one step.
    static int indexCount();
    // Whether frames takes the long form for these emotions.
    static bool framesAreLong(const QStringList &emotions, int columnLimit);

    // Fills the empty database file; SQLite's reason when that failed, or
    // nothing. Stopped by advance, it returns at once: the file is then
    // incomplete.
    QString fill(const QString &fileName, const Advance &advance);
    bool wasStopped() const { return stopped; }

private:
    QString fillTables(SqliteDatabase &database, const Advance &advance);
    // The storage of a text and its length.
    using TextKey = std::pair<const void *, qsizetype>;
    struct TextKeyHash
    {
        std::size_t operator()(const TextKey &key) const
        {
            return std::hash<const void *>()(key.first) ^ std::size_t(key.second);
        }
    };

    // The text as UTF-8, converted once however often it is bound: a
    // loaded recording shares each id, name, goal and belief between its
    // agents, so the text's storage tells it apart. The bytes stay where
    // they are until the texts are let go.
    const QByteArray &utf8(const QString &text);

    const MappingRawData &data;
    QString recordingFile;
    std::unordered_map<TextKey, QByteArray, TextKeyHash> texts;
    bool stopped = false;
};

#endif
