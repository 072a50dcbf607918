/*
 * Writes a recording into an SQLite file in one pass over its frames. fill() opens the connection
 * and hands it to fillTables(), which begins a transaction, creates the tables and queues each
 * frame's rows in one inserter per table; the rows still waiting, the indexes and the commit
 * follow in that order. Texts go through utf8(), whose cache lasts for one fill at most. Advance
 * is called after each frame and each index, and when it returns false the work ends without a
 * commit.
 */
#include "tabledatabase.h"

#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "frameaggregates.h"
#include "mappingrawdata.h"
#include "sqlitedatabase.h"
#include "sqliteinserter.h"

#include <QFileInfo>
#include <QSet>

#include <cmath>

namespace {

// The loader accepts no other unit, and the model keeps times as written.
const char *timeUnits = "seg";

// Texts kept as UTF-8 beyond this many are let go: a recording whose every
// goal is new must not keep a second copy of them.
constexpr int mostTexts = 1 << 16;

// Table and column of each index. indexCount() takes its number from here, so a new entry also
// lengthens the progress total. The frames table has no agent column and is indexed by frame
// alone.
const QList<QPair<const char *, const char *>> &indexes()
{
    static const QList<QPair<const char *, const char *>> list{
        {"agents", "frame"},   {"agents", "agent"},  {"emotions", "frame"},
        {"emotions", "agent"}, {"goals", "frame"},   {"goals", "agent"},
        {"beliefs", "frame"},  {"beliefs", "agent"}, {"frames", "frame"}};
    return list;
}

// A quote inside the name is doubled, as SQL asks: a"b becomes "a""b". The copy is needed because
// replace() changes the string it is called on.
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// SQLite compares names ignoring the case of ASCII letters only.
QString sqliteFolded(const QString &name)
{
    QString folded = name;
    for (QChar &c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

} // namespace

TableDatabase::TableDatabase(const MappingRawData &data, const QString &recordingFile)
    : data(data), recordingFile(recordingFile)
{
}

int TableDatabase::indexCount()
{
    return int(indexes().size());
}

// The wide form needs three fixed columns and two per emotion. With a limit of 2000, 998 emotions
// need 1999 columns and fit, while 999 need 2001 and make the table long. The sum is taken in 64
// bits so that it cannot overflow.
bool TableDatabase::framesAreLong(const QStringList &emotions, int columnLimit)
{
    if (3 + 2 * qint64(emotions.size()) > columnLimit)
        return true;
    QSet<QString> seen;
    seen.reserve(emotions.size());
    for (const QString &emotion : emotions) {
        const QString folded = sqliteFolded(emotion);
        // Joy and JOY both fold to joy; as columns they would clash and CREATE TABLE would fail.
        if (seen.contains(folded))
            return true;
        seen.insert(folded);
    }
    return false;
}

QString TableDatabase::fill(const QString &fileName, const Advance &advance)
{
    // Reset here, so that wasStopped() speaks of this fill and not of an earlier one.
    stopped = false;
    SqliteDatabase database;
    if (!database.open(fileName))
        return database.errorString();
    const QString problem = fillTables(database, advance);
    // The keys are addresses of the recording's strings and mean nothing once those strings are
    // gone, so none are kept between fills.
    texts.clear();
    return problem;
}

// Looks a text up by address and length without reading its characters; equal texts in different
// storage are converted once each. The key does not keep the text alive, so its storage must last
// as long as the entry. The map never moves its elements when it grows, so a returned reference
// holds until texts is cleared.
const QByteArray &TableDatabase::utf8(const QString &text)
{
    const TextKey key(text.constData(), text.size());
    auto found = texts.find(key);
    if (found == texts.end())
        found = texts.emplace(key, text.toUtf8()).first;
    return found->second;
}

QString TableDatabase::fillTables(SqliteDatabase &database, const Advance &advance)
{
    // The file is hidden until complete and dropped on any failure, so
    // SQLite need not guard it against a crash half-way; without a journal
    // an interruption has no second file beside it to leave behind.
    // A large page cache keeps the pages of the tables being filled in
    // memory instead of writing them out and reading them back.
    if (!database.execute("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                          "PRAGMA locking_mode=EXCLUSIVE; PRAGMA page_size=65536; "
                          "PRAGMA cache_size=-262144; BEGIN"))
        return database.errorString();

    const FrameAggregates &sums = data.getAggregates();
    const QStringList &emotions = sums.emotions();
    // This choice fixes the columns, the inserter's width and the way rows are bound below; all
    // three must agree.
    const bool longFrames = framesAreLong(emotions, database.columnLimit());
    QString frameColumns = QStringLiteral("frame INTEGER, time REAL");
    if (longFrames) {
        frameColumns += QStringLiteral(", emotion TEXT, count INTEGER, mean REAL");
    } else {
        frameColumns += QStringLiteral(", agents INTEGER");
        // Both names go in through a single arg() call, so a %2 inside an emotion's name is not
        // taken for a placeholder.
        for (const QString &emotion : emotions)
            frameColumns += QStringLiteral(", %1 INTEGER, %2 REAL")
                                .arg(quotedName(QStringLiteral("count:") + emotion),
                                     quotedName(QStringLiteral("mean:") + emotion));
    }
    const QString head = QStringLiteral("frame INTEGER, time REAL, agent TEXT, ");
    if (!database.execute(QStringLiteral("CREATE TABLE agents (") + head +
                          QStringLiteral("x REAL, y REAL, strongest TEXT, intensity REAL);") +
                          QStringLiteral("CREATE TABLE emotions (") + head +
                          QStringLiteral("emotion TEXT, intensity REAL);") +
                          QStringLiteral("CREATE TABLE goals (") + head +
                          QStringLiteral("goal TEXT);") + QStringLiteral("CREATE TABLE beliefs (") +
                          head + QStringLiteral("belief TEXT);") +
                          QStringLiteral("CREATE TABLE frames (") + frameColumns +
                          QStringLiteral(");CREATE TABLE recording (key TEXT PRIMARY KEY, value)")))
        return database.errorString();

    // Preparing an INSERT needs its table, so the inserters come after CREATE TABLE. The
    // statements name no columns: each width must equal its table's number of columns, and values
    // are bound in the order of creation.
    SqliteInserter agents(database, QStringLiteral("agents"), 7);
    SqliteInserter emotionRows(database, QStringLiteral("emotions"), 5);
    SqliteInserter goals(database, QStringLiteral("goals"), 4);
    SqliteInserter beliefs(database, QStringLiteral("beliefs"), 4);
    SqliteInserter frameRows(database, QStringLiteral("frames"),
                             longFrames ? 5 : 3 + 2 * int(emotions.size()));
    SqliteInserter keys(database, QStringLiteral("recording"), 2);
    const std::initializer_list<SqliteInserter *> inserters{&agents,  &emotionRows, &goals,
                                                            &beliefs, &frameRows,   &keys};
    for (const SqliteInserter *inserter : inserters) {
        if (!inserter->isValid())
            return inserter->errorString();
    }
    QList<QByteArray> emotionNames;
    // Only the long form stores emotion names in rows, so only there are they converted, once for
    // all frames.
    if (longFrames) {
        for (const QString &emotion : emotions)
            emotionNames << emotion.toUtf8();
    }

    const QList<Frame *> &frames = data.getFrames();
    for (qsizetype index = 0; index < frames.size(); ++index) {
        // Cleared between frames only, since id below refers into the map while an agent's rows
        // are made. Rows still waiting are not harmed: their cells share the bytes.
        if (texts.size() > std::size_t(mostTexts))
            texts.clear();
        const Frame *frame = frames.at(index);
        // The frame's place in the list, counted from 0, is its number in every table.
        const qint64 frameNumber = index;
        const double time = frame->getTime();
        for (const Agent *agent : frame->getAgents()) {
            const QByteArray &id = utf8(agent->getId());
            // Binds the three columns that the agents, emotions, goals and beliefs tables begin
            // with; the caller binds the rest from column 4 on.
            const auto begin = [&](SqliteInserter &insert) {
                insert.bind(1, frameNumber);
                insert.bind(2, time);
                insert.bindText(3, id);
            };
            const Emotion *strongest = agent->getDominantEmotion();
            begin(agents);
            agents.bind(4, agent->getPosition().x());
            agents.bind(5, agent->getPosition().y());
            if (strongest) {
                agents.bindText(6, utf8(strongest->getName()));
                agents.bind(7, strongest->getIntensity());
            } else {
                // NULL must be bound outright, or the cell would keep the value of a row from an
                // earlier batch.
                agents.bindNull(6);
                agents.bindNull(7);
            }
            if (!agents.endRow())
                return agents.errorString();
            for (const Emotion *emotion : agent->getEmotions()) {
                begin(emotionRows);
                emotionRows.bindText(4, utf8(emotion->getName()));
                emotionRows.bind(5, emotion->getIntensity());
                if (!emotionRows.endRow())
                    return emotionRows.errorString();
            }
            // Goals and beliefs have the same four columns, so one loop fills both and only the
            // source list differs.
            for (SqliteInserter *lines : {&goals, &beliefs}) {
                for (const QString &text :
                     lines == &goals ? agent->getGoals() : agent->getBeliefs()) {
                    begin(*lines);
                    lines->bindText(4, utf8(text));
                    if (!lines->endRow())
                        return lines->errorString();
                }
            }
        }

        if (longFrames) {
            for (qsizetype e = 0; e < emotions.size(); ++e) {
                // An emotion without holders in this frame gets no row in the long form; the wide
                // form below has columns for it in any case.
                if (sums.holders(index, e) == 0)
                    continue;
                frameRows.bind(1, frameNumber);
                frameRows.bind(2, time);
                frameRows.bindText(3, emotionNames.at(e));
                frameRows.bind(4, qint64(sums.strongest(index, e)));
                frameRows.bind(5, sums.mean(index, e));
                if (!frameRows.endRow())
                    return frameRows.errorString();
            }
        } else {
            frameRows.bind(1, frameNumber);
            frameRows.bind(2, time);
            frameRows.bind(3, qint64(sums.agents(index)));
            for (qsizetype e = 0; e < emotions.size(); ++e) {
                // Emotion 0 takes columns 4 and 5, emotion 2 takes 8 and 9, and the last of n
                // emotions ends at 3 + 2n, the width given above. A mean that is not a number
                // becomes NULL.
                frameRows.bind(4 + 2 * int(e), qint64(sums.strongest(index, e)));
                frameRows.bind(5 + 2 * int(e), sums.mean(index, e));
            }
            if (!frameRows.endRow())
                return frameRows.errorString();
        }
        // Returning here leaves the transaction uncommitted and the waiting rows unwritten.
        if (!advance()) {
            stopped = true;
            return QString();
        }
    }

    // The name's bytes are not copied, and the row may wait until finish(), so name must be a
    // string literal or live as long. The value column has no declared type, so a number is stored
    // as the type it is bound with.
    const auto key = [&](const char *name, auto value) {
        keys.bindText(1, QByteArray::fromRawData(name, qsizetype(qstrlen(name))));
        keys.bind(2, value);
        return keys.endRow();
    };
    const QByteArray file = QFileInfo(recordingFile).absoluteFilePath().toUtf8();
    const QByteArray background = data.getBackgroundImage().toUtf8();
    keys.bindText(1, QByteArrayLiteral("file"));
    keys.bindText(2, file);
    if (!keys.endRow() || !key("lower_left_x", data.getLowerLeft().x()) ||
        !key("lower_left_y", data.getLowerLeft().y()) ||
        !key("upper_right_x", data.getUpperRight().x()) ||
        !key("upper_right_y", data.getUpperRight().y()))
        return keys.errorString();
    keys.bindText(1, QByteArrayLiteral("time_units"));
    keys.bindText(2, QByteArray::fromRawData(timeUnits, qsizetype(qstrlen(timeUnits))));
    if (!keys.endRow() || !key("ellipse_size", data.getAgentEllipseSize()))
        return keys.errorString();
    keys.bindText(1, QByteArrayLiteral("background"));
    // A recording without a background image has the key with NULL, not an empty text.
    if (background.isEmpty())
        keys.bindNull(2);
    else
        keys.bindText(2, background);
    if (!keys.endRow())
        return keys.errorString();
    // Must come before the indexes and the commit. The recording table's eight rows are far below
    // its batch of 250, so they are all inserted only here.
    for (SqliteInserter *inserter : inserters) {
        if (!inserter->finish())
            return inserter->errorString();
    }

    // Indexes built once the rows are in cost far less than kept up row by
    // row.
    for (const auto &[table, column] : indexes()) {
        // Gives names such as agents_frame. Table and column come from the fixed list above, so
        // they need no quoting.
        if (!database.execute(QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)")
                                  .arg(QLatin1String(table), QLatin1String(column))))
            return database.errorString();
        if (!advance()) {
            stopped = true;
            return QString();
        }
    }
    if (!database.execute("COMMIT"))
        return database.errorString();
    return QString();
}
