/*
 * Exports a recording's tables as CSV, plain or gzipped, or as an SQLite database, chosen by the
 * file name's ending. write() checks the request, has the data written under a part name and
 * commits that only on success. CSV text is made in csvTable(), which hands pieces to a sink, so
 * csv() and writeCsv() share the same rows; a database is left to TableDatabase. Both ways report
 * through advance(), which counts steps and remembers a cancel.
 */
#include "tablewriter.h"

#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "frameaggregates.h"
#include "gzipwriter.h"
#include "mappingrawdata.h"
#include "partfile.h"
#include "seriescsv.h"
#include "tabledatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <utility>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TableWriter", text);
}

// CSV text goes to the file in pieces of about this size.
constexpr qsizetype csvPiece = 1 << 20;

// kindNamed() turns a position in this list into a Kind, so the order must be that of the enum.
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

} // namespace

TableWriter::TableWriter(const MappingRawData &data, const QString &recordingFile)
    : data(data), recordingFile(recordingFile)
{
}

TableWriter::~TableWriter() = default;

// Only the last part of the path counts, in any case of letters: Run.CSV.GZ is compressed CSV,
// while a name ending in .gz alone is unknown.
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

// The match is exact, case included: agents is found, Agents is not.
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

// The header cells, in the order in which csvTable() writes a row's values; a change here needs
// the same change there. Kind::All is no single table and has no columns.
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
        // Two columns per emotion, so two emotions make seven in all. csvTable() goes through the
        // same list in the same order.
        for (const QString &emotion : data.getAggregates().emotions())
            names << QStringLiteral("count:") + emotion << QStringLiteral("mean:") + emotion;
        return names;
    }
    case Kind::All:
        break;
    }
    return {};
}

QByteArray TableWriter::csv(Kind kind)
{
    // Text in memory is no write: nothing to report, nothing to stop.
    const Progress reporting = std::exchange(progress, {});
    QByteArray whole;
    csvTable(kind, [&whole](const QByteArray &piece) {
        whole.append(piece);
        return true;
    });
    // Put back, so that a later write() still reports to the caller's callback.
    progress = reporting;
    return whole;
}

// After a false return, an empty error means that the progress callback cancelled; any failure
// leaves a message.
bool TableWriter::write(Kind kind, const QString &target)
{
    fileName = target;
    error.clear();
    cancelled = false;
    const Format format = formatFor(target);
    if (format == Format::Unknown)
        return fail(tr("%1: unknown table format; use a name ending in .csv, .csv.gz or .sqlite")
                        .arg(target));
    // Both refusals come before the part file is created, so a bad request touches no file.
    if (kind == Kind::All && format != Format::Sqlite)
        return fail(tr("%1: every table at once goes only into a .sqlite database").arg(target));

    PartFile part(target);
    if (!part.create())
        return fail(part.errorString());
    done = 0;
    // One step per frame, and for a database one more per index: 1000 frames make 1000 steps as
    // CSV and 1009 as SQLite.
    total = data.getFrames().size() + (format == Format::Sqlite ? TableDatabase::indexCount() : 0);
    const bool written = format == Format::Sqlite
                             ? writeDatabase(part.partName())
                             : writeCsv(kind, part.partName(), format == Format::CsvGz);
    // The writer has already set the error, or was cancelled and left it empty, so nothing is
    // added here.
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
        // A short write counts as a failure too, since part of the piece would be lost.
        return compressed ? gzip.write(piece) : file.write(piece) == piece.size();
    });
    // Asked first: csvTable() returns false for a cancel as well as for a failed sink, and a
    // cancel must not be reported as a write error.
    if (cancelled)
        return false;
    // The order matters: finish() ends the gzip stream, which may still write to the file, and
    // flush() then brings out errors that the file's buffer was holding back.
    if (!written || (compressed && !gzip.finish()) || !file.flush())
        return fail(tr("cannot write %1: %2").arg(fileName, file.errorString()));
    file.close();
    return true;
}

// Sends the header and all rows to the sink in pieces, and returns false as soon as the sink fails
// or advance() says stop. Without frames the result is the header line alone.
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
        // The cells shared by a frame's rows are made once. Frame 12 at time 3.5 gives 12,3.5, and
        // an agent a7 extends it to 12,3.5,a7, until it is cut back for the next agent.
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
                    if (const Emotion *strongest = agent->getDominantEmotion()) {
                        SeriesCsv::appendField(out, strongest->getName());
                        out.append(',');
                        appendNumber(out, strongest->getIntensity());
                    } else {
                        // Without a dominant emotion this comma parts two empty cells, so the row
                        // keeps its seven columns.
                        out.append(',');
                    }
                    out.append('\n');
                    break;
                }
                case Kind::Emotions:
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
                // Drops this agent's id and comma; without this the next agent's rows would hold
                // both ids.
                prefix.truncate(agentStart);
            }
        } else {
            // One row for every frame, even one without agents, which gives no row in the other
            // tables.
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
        if (!advance())
            return false;
        // Checked once per frame, so a piece ends at a whole row and may be larger than csvPiece
        // by up to one frame's rows.
        if (out.size() >= csvPiece) {
            if (!sink(out))
                return false;
            // Emptied, keeping its room for the next piece.
            out.resize(0);
        }
    }
    // The rest, below one piece; for a small table this is the only call.
    return sink(out);
}

bool TableWriter::writeDatabase(const QString &partName)
{
    TableDatabase database(data, recordingFile);
    const QString problem = database.fill(partName, [this] { return advance(); });
    // Asked before the problem text, which is empty after a stop and would pass for success.
    if (database.wasStopped())
        return false;
    if (!problem.isEmpty())
        return fail(tr("cannot write %1: %2").arg(fileName, problem));
    return true;
}

void TableWriter::setProgress(Progress newProgress)
{
    progress = std::move(newProgress);
}

// Counts a step even when no callback is set. Once the callback has returned false it is not
// called again, and the answer stays false until write() clears the flag.
bool TableWriter::advance()
{
    ++done;
    if (!progress)
        return true;
    if (!cancelled && !progress(done, total))
        cancelled = true;
    return !cancelled;
}

// Returns false so that a caller can set the message and leave in one statement.
bool TableWriter::fail(const QString &message)
{
    error = message;
    return false;
}
