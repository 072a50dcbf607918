/*
 * Turns a recording's frames into flat tables: CSV text in memory, a plain or gzipped CSV file, or
 * an SQLite database. write() picks the format from the target's name, has writeCsv() or
 * writeDatabase() fill a PartFile, and commits it only when that succeeded. CSV output, csv()
 * included, runs through csvTable(), which hands pieces of text to a sink, while fillDatabase()
 * fills the database's tables in one pass over the frames. The two paths lay out their rows
 * separately, so a change of columns has to be made in both.
 */
#include "tablewriter.h"

#include "agent.h"
#include "batchinsert.h"
#include "emotion.h"
#include "frame.h"
#include "frameaggregates.h"
#include "gzipwriter.h"
#include "mappingrawdata.h"
#include "partfile.h"
#include "seriescsv.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <cmath>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TableWriter", text);
}

// CSV text goes to the file in pieces of about this size.
constexpr qsizetype csvPiece = 1 << 20;

// The loader accepts no other unit, and the model keeps times as written.
const char *timeUnits = "seg";

// The order must follow TableWriter::Kind, since kindNamed() casts a position in this list to a
// Kind: "goals" stands at 2, which is Kind::Goals.
const QStringList &kindNameList()
{
    static const QStringList names{QStringLiteral("agents"), QStringLiteral("emotions"),
                                   QStringLiteral("goals"),  QStringLiteral("beliefs"),
                                   QStringLiteral("frames"), QStringLiteral("all")};
    return names;
}

// Not a number is no value: an empty cell.
void appendNumber(QByteArray &out, double value)
{
    if (!std::isnan(value))
        out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

QVariant numberValue(double value)
{
    return std::isnan(value) ? QVariant() : QVariant(value);
}

// Qt Sql binds a null text as NULL; an empty id or goal is still a text.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// An SQL identifier in double quotes, with quotes inside it doubled: count:a"b becomes
// "count:a""b". The frames table takes column names from the recording's emotions, and their colon
// is not allowed in an unquoted name.
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// Each writer has a connection of its own, so several may write at once.
QString newConnectionName()
{
    // Qt keeps connections by name for the whole process, and adding a name again replaces the
    // older connection. The atomic counter gives concurrent writers different numbers, starting at
    // 1.
    static std::atomic<int> connections{0};
    return QStringLiteral("orvelle-tables-%1").arg(++connections);
}

} // namespace

// The recording is held by reference, not copied, so it must outlive the writer.
TableWriter::TableWriter(const MappingRawData &data, const QString &recordingFile)
    : data(data), recordingFile(recordingFile)
{
}

TableWriter::~TableWriter() = default;

// The folder is cut off and the case ignored, so out/Run.CSV.GZ gives CsvGz. The whole ending is
// compared because QFileInfo::suffix() would give just gz for it.
TableWriter::Format TableWriter::formatFor(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName().toLower();
    if (name.endsWith(QLatin1String(".csv.gz")))
        return Format::CsvGz;
    if (name.endsWith(QLatin1String(".csv")))
        return Format::Csv;
    if (name.endsWith(QLatin1String(".sqlite")))
        return Format::Sqlite;
    return Format::Unknown;
}

QStringList TableWriter::kindNames()
{
    return kindNameList();
}

std::optional<TableWriter::Kind> TableWriter::kindNamed(const QString &name)
{
    const qsizetype index = kindNameList().indexOf(name);
    if (index < 0)
        return std::nullopt;
    return Kind(index);
}

QString TableWriter::fileFilter()
{
    return tr("CSV Files (*.csv);;Compressed CSV Files (*.csv.gz);;SQLite Databases (*.sqlite)");
}

// csvTable() must write its cells in this order. With the emotions joy and fear the frames table
// has seven columns: frame, time, agents, count:joy, mean:joy, count:fear, mean:fear. Kind::All is
// no single table and gets an empty list.
QStringList TableWriter::columns(Kind kind)
{
    const QStringList head{QStringLiteral("frame"), QStringLiteral("time"),
                           QStringLiteral("agent")};
    switch (kind) {
    case Kind::Agents:
        return head + QStringList{QStringLiteral("x"), QStringLiteral("y"),
                                  QStringLiteral("strongest"), QStringLiteral("intensity")};
    case Kind::Emotions:
        return head + QStringList{QStringLiteral("emotion"), QStringLiteral("intensity")};
    case Kind::Goals:
        return head + QStringList{QStringLiteral("goal")};
    case Kind::Beliefs:
        return head + QStringList{QStringLiteral("belief")};
    case Kind::Frames: {
        QStringList names{QStringLiteral("frame"), QStringLiteral("time"),
                          QStringLiteral("agents")};
        for (const QString &emotion : data.getAggregates().emotions())
            names << QStringLiteral("count:") + emotion << QStringLiteral("mean:") + emotion;
        return names;
    }
    case Kind::All:
        break;
    }
    return {};
}

// The sink accepts every piece, so csvTable() cannot fail here and its result is dropped.
QByteArray TableWriter::csv(Kind kind)
{
    QByteArray whole;
    csvTable(kind, [&whole](const QByteArray &piece) {
        whole.append(piece);
        return true;
    });
    return whole;
}

bool TableWriter::write(Kind kind, const QString &target)
{
    fileName = target;
    error.clear();
    // The format and kind are checked before the part is created, so a refused request creates no
    // file. For a database the kind plays no further role.
    const Format format = formatFor(target);
    if (format == Format::Unknown)
        return fail(tr("%1: unknown table format; use a name ending in .csv, .csv.gz or .sqlite")
                        .arg(target));
    if (kind == Kind::All && format != Format::Sqlite)
        return fail(tr("%1: every table at once goes only into a .sqlite database").arg(target));

    PartFile part(target);
    if (!part.create())
        return fail(part.errorString());
    const bool written = format == Format::Sqlite
                             ? writeDatabase(part.partName())
                             : writeCsv(kind, part.partName(), format == Format::CsvGz);
    // The writer has set error itself. commit() below is reached only with the file or the
    // database already closed, so what it puts in place is complete.
    if (!written)
        return false;
    if (!part.commit())
        return fail(part.errorString());
    return true;
}

bool TableWriter::writeCsv(Kind kind, const QString &partName, bool compressed)
{
    QFile file(partName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(tr("cannot write %1: %2").arg(fileName, file.errorString()));
    GzipWriter gzip(&file);
    const bool written = csvTable(kind, [&](const QByteArray &piece) {
        return compressed ? gzip.write(piece) : file.write(piece) == piece.size();
    });
    // The order matters: finish() has to end the gzip stream before flush() pushes out the file's
    // buffer, and flush() can bring up errors, such as a full disk, that buffered writes did not
    // meet.
    if (!written || (compressed && !gzip.finish()) || !file.flush())
        return fail(tr("cannot write %1: %2").arg(fileName, file.errorString()));
    file.close();
    return true;
}

// Builds rows in out and passes them on once at least csvPiece bytes are there. The test comes
// after a whole frame, so a piece ends with a full row and can exceed that size. False means that
// the sink refused a piece.
bool TableWriter::csvTable(Kind kind, const Sink &sink)
{
    QByteArray out;
    out.reserve(csvPiece + 4096);
    const QStringList names = columns(kind);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            out.append(',');
        SeriesCsv::appendField(out, names.at(i));
    }
    out.append('\n');

    const bool perAgent = kind != Kind::Frames;
    const QList<Frame *> &frames = data.getFrames();
    QByteArray prefix;
    for (qsizetype index = 0; index < frames.size(); ++index) {
        const Frame *frame = frames.at(index);
        // The cells shared by a frame's rows are built once. For frame 3 at time 1.5 the prefix is
        // "3,1.5,", agent a1 makes it "3,1.5,a1,", and truncate(agentStart) takes it back to
        // "3,1.5," for the next agent.
        prefix = QByteArray::number(index);
        prefix.append(',');
        appendNumber(prefix, frame->getTime());
        prefix.append(',');
        if (perAgent) {
            for (const Agent *agent : frame->getAgents()) {
                const qsizetype agentStart = prefix.size();
                SeriesCsv::appendField(prefix, agent->getId());
                prefix.append(',');
                switch (kind) {
                case Kind::Agents: {
                    out.append(prefix);
                    appendNumber(out, agent->getPosition().x());
                    out.append(',');
                    appendNumber(out, agent->getPosition().y());
                    out.append(',');
                    // Without a strongest emotion one more comma is enough: "3,1.5,a1,2,4,," still
                    // has seven cells, the last two empty.
                    if (const Emotion *strongest = agent->getDominantEmotion()) {
                        SeriesCsv::appendField(out, strongest->getName());
                        out.append(',');
                        appendNumber(out, strongest->getIntensity());
                    } else {
                        out.append(',');
                    }
                    out.append('\n');
                    break;
                }
                case Kind::Emotions:
                    // An agent without emotions adds no row here, and likewise for goals and
                    // beliefs below; it still has its row in the agents table.
                    for (const Emotion *emotion : agent->getEmotions()) {
                        out.append(prefix);
                        SeriesCsv::appendField(out, emotion->getName());
                        out.append(',');
                        appendNumber(out, emotion->getIntensity());
                        out.append('\n');
                    }
                    break;
                case Kind::Goals:
                case Kind::Beliefs:
                    for (const QString &text :
                         kind == Kind::Goals ? agent->getGoals() : agent->getBeliefs()) {
                        out.append(prefix);
                        SeriesCsv::appendField(out, text);
                        out.append('\n');
                    }
                    break;
                case Kind::Frames:
                case Kind::All:
                    break;
                }
                prefix.truncate(agentStart);
            }
        } else {
            // index and e are positions in the frame list and in emotions(), the same order in
            // which columns() named the count and mean cells.
            const FrameAggregates &sums = data.getAggregates();
            out.append(prefix);
            out.append(QByteArray::number(sums.agents(index)));
            for (qsizetype e = 0; e < sums.emotions().size(); ++e) {
                out.append(',');
                out.append(QByteArray::number(sums.strongest(index, e)));
                out.append(',');
                appendNumber(out, sums.mean(index, e));
            }
            out.append('\n');
        }
        if (out.size() >= csvPiece) {
            if (!sink(out))
                return false;
            // Emptied, keeping its room for the next piece.
            out.resize(0);
        }
    }
    // The rest goes out even when it is empty, which a plain file takes as a write of 0 bytes. A
    // recording without frames gets its header line this way.
    return sink(out);
}

bool TableWriter::writeDatabase(const QString &partName)
{
    const QString driver = QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver))
        return fail(tr("cannot write %1: Qt's SQLite driver is missing (Debian package "
                       "libqt6sql6-sqlite)")
                        .arg(fileName));
    const QString connection = newConnectionName();
    QString problem;
    {
        // Scoped, because removeDatabase() must not run while a QSqlDatabase or a query still uses
        // the connection. The query and the inserts of fillDatabase() are gone when it returns.
        QSqlDatabase database = QSqlDatabase::addDatabase(driver, connection);
        database.setDatabaseName(partName);
        if (database.open())
            problem = fillDatabase(database);
        else
            problem = database.lastError().text();
        database.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!problem.isEmpty())
        return fail(tr("cannot write %1: %2").arg(fileName, problem));
    return true;
}

// Returns at the first error with its text, leaving the transaction uncommitted; write() then does
// not commit the part. The lambdas below share problem, so true from them means that nothing has
// gone wrong so far.
QString TableWriter::fillDatabase(QSqlDatabase &database)
{
    QString problem;
    QSqlQuery query(database);
    const auto run = [&](const QString &statement) {
        if (!query.exec(statement))
            problem = query.lastError().text();
        return problem.isEmpty();
    };
    const auto finish = [&](BatchInsert &insert) {
        if (!insert.finish())
            problem = insert.errorString();
        return problem.isEmpty();
    };

    // The file is hidden until complete and dropped on any failure, so
    // SQLite need not guard it against a crash half-way.
    if (!run(QStringLiteral("PRAGMA journal_mode=OFF")) ||
        !run(QStringLiteral("PRAGMA synchronous=OFF")))
        return problem;
    if (!database.transaction())
        return database.lastError().text();

    const FrameAggregates &sums = data.getAggregates();
    // These columns have to match the order of the frameRows.add() calls below. Both names go into
    // one arg() call, so a %2 inside an emotion's name is left as it is.
    QString frameColumns = QStringLiteral("frame INTEGER, time REAL, agents INTEGER");
    for (const QString &emotion : sums.emotions())
        frameColumns += QStringLiteral(", %1 INTEGER, %2 REAL")
                            .arg(quotedName(QStringLiteral("count:") + emotion),
                                 quotedName(QStringLiteral("mean:") + emotion));
    const QString head = QStringLiteral("frame INTEGER, time REAL, agent TEXT, ");
    if (!run(QStringLiteral("CREATE TABLE agents (") + head +
             QStringLiteral("x REAL, y REAL, strongest TEXT, intensity REAL)")) ||
        !run(QStringLiteral("CREATE TABLE emotions (") + head +
             QStringLiteral("emotion TEXT, intensity REAL)")) ||
        !run(QStringLiteral("CREATE TABLE goals (") + head + QStringLiteral("goal TEXT)")) ||
        !run(QStringLiteral("CREATE TABLE beliefs (") + head + QStringLiteral("belief TEXT)")) ||
        !run(QStringLiteral("CREATE TABLE frames (") + frameColumns + QLatin1Char(')')) ||
        !run(QStringLiteral("CREATE TABLE recording (key TEXT PRIMARY KEY, value)")))
        return problem;

    // The tables of rows per agent, filled in one pass over the frames.
    BatchInsert agents(database, QStringLiteral("agents"), 7);
    // Each width is the three leading columns plus the table's own: 3 + 4 for agents, 3 + 2 for
    // emotions, 3 + 1 for goals and beliefs. With two emotions frames has 3 + 2 * 2 = 7. The add()
    // calls before each endRow() have to come to that number.
    BatchInsert emotions(database, QStringLiteral("emotions"), 5);
    BatchInsert goals(database, QStringLiteral("goals"), 4);
    BatchInsert beliefs(database, QStringLiteral("beliefs"), 4);
    BatchInsert frameRows(database, QStringLiteral("frames"), 3 + 2 * int(sums.emotions().size()));
    const QList<Frame *> &frames = data.getFrames();
    for (qsizetype index = 0; index < frames.size(); ++index) {
        const Frame *frame = frames.at(index);
        const QVariant frameNumber = int(index);
        const QVariant time = numberValue(frame->getTime());
        for (const Agent *agent : frame->getAgents()) {
            const QVariant id = textValue(agent->getId());
            const auto begin = [&](BatchInsert &insert) {
                insert.add(frameNumber);
                insert.add(time);
                insert.add(id);
            };
            const auto end = [&](BatchInsert &insert) {
                if (!insert.endRow())
                    problem = insert.errorString();
                return problem.isEmpty();
            };
            const Emotion *strongest = agent->getDominantEmotion();
            begin(agents);
            agents.add(numberValue(agent->getPosition().x()));
            agents.add(numberValue(agent->getPosition().y()));
            agents.add(strongest ? textValue(strongest->getName()) : QVariant());
            agents.add(strongest ? numberValue(strongest->getIntensity()) : QVariant());
            if (!end(agents))
                return problem;
            for (const Emotion *emotion : agent->getEmotions()) {
                begin(emotions);
                emotions.add(textValue(emotion->getName()));
                emotions.add(numberValue(emotion->getIntensity()));
                if (!end(emotions))
                    return problem;
            }
            for (const QString &goal : agent->getGoals()) {
                begin(goals);
                goals.add(textValue(goal));
                if (!end(goals))
                    return problem;
            }
            for (const QString &belief : agent->getBeliefs()) {
                begin(beliefs);
                beliefs.add(textValue(belief));
                if (!end(beliefs))
                    return problem;
            }
        }

        frameRows.add(frameNumber);
        frameRows.add(time);
        frameRows.add(sums.agents(index));
        for (qsizetype e = 0; e < sums.emotions().size(); ++e) {
            frameRows.add(sums.strongest(index, e));
            frameRows.add(numberValue(sums.mean(index, e)));
        }
        if (!frameRows.endRow())
            return frameRows.errorString();
    }
    // finish() can fail as endRow() can, so each insert is ended and checked before the indexes
    // are built and the transaction is committed.
    for (BatchInsert *insert : {&agents, &emotions, &goals, &beliefs, &frameRows}) {
        if (!finish(*insert))
            return problem;
    }

    const QString background = data.getBackgroundImage();
    // The value column has no declared type, so SQLite keeps numbers and texts side by side as
    // they are bound. The path is made absolute, so it does not depend on the folder the program
    // ran in. An empty background becomes NULL, unlike an empty goal.
    const QList<QPair<QString, QVariant>> recording{
        {QStringLiteral("file"), QFileInfo(recordingFile).absoluteFilePath()},
        {QStringLiteral("lower_left_x"), numberValue(data.getLowerLeft().x())},
        {QStringLiteral("lower_left_y"), numberValue(data.getLowerLeft().y())},
        {QStringLiteral("upper_right_x"), numberValue(data.getUpperRight().x())},
        {QStringLiteral("upper_right_y"), numberValue(data.getUpperRight().y())},
        {QStringLiteral("time_units"), QString::fromLatin1(timeUnits)},
        {QStringLiteral("ellipse_size"), numberValue(data.getAgentEllipseSize())},
        {QStringLiteral("background"), background.isEmpty() ? QVariant() : QVariant(background)}};
    BatchInsert keys(database, QStringLiteral("recording"), 2);
    for (const auto &[key, value] : recording) {
        keys.add(key);
        keys.add(value);
        if (!keys.endRow())
            return keys.errorString();
    }
    if (!finish(keys))
        return problem;

    // Indexes built once the rows are in cost far less than kept up row by
    // row.
    for (const char *table : {"agents", "emotions", "goals", "beliefs"}) {
        // Gives eight indexes, from agents_frame to beliefs_agent. The frames table has no agent
        // column and gets its single index below.
        for (const char *column : {"frame", "agent"}) {
            if (!run(QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)")
                         .arg(QLatin1String(table), QLatin1String(column))))
                return problem;
        }
    }
    if (!run(QStringLiteral("CREATE INDEX frames_frame ON frames (frame)")))
        return problem;
    if (!database.commit())
        return database.lastError().text();
    return QString();
}

bool TableWriter::fail(const QString &message)
{
    error = message;
    return false;
}
