#include "tablewriter.h"

#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "frameaggregates.h"
#include "gzipwriter.h"
#include "mappingrawdata.h"
#include "partfile.h"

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

void appendField(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\n') &&
        !utf8.contains('\r')) {
        out.append(utf8);
        return;
    }
    out.append('"');
    for (char c : utf8) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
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

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// Each writer has a connection of its own, so several may write at once.
QString newConnectionName()
{
    static std::atomic<int> connections{0};
    return QStringLiteral("orvelle-tables-%1").arg(++connections);
}

} // namespace

TableWriter::TableWriter(const MappingRawData &data, const QString &recordingFile)
    : data(data), recordingFile(recordingFile)
{
}

TableWriter::~TableWriter() = default;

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
        for (const QString &emotion : aggregates().emotions())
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
    QByteArray whole;
    csvTable(kind, [&whole](QByteArray &piece) {
        whole.append(piece);
        return true;
    });
    return whole;
}

bool TableWriter::write(Kind kind, const QString &target)
{
    fileName = target;
    error.clear();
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
    const bool written = csvTable(kind, [&](QByteArray &piece) {
        return compressed ? gzip.write(piece) : file.write(piece) == piece.size();
    });
    if (!written || (compressed && !gzip.finish()) || !file.flush())
        return fail(tr("cannot write %1: %2").arg(fileName, file.errorString()));
    file.close();
    return true;
}

bool TableWriter::csvTable(Kind kind, const Sink &sink)
{
    QByteArray out;
    out.reserve(csvPiece + 4096);
    const QStringList names = columns(kind);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            out.append(',');
        appendField(out, names.at(i));
    }
    out.append('\n');

    const bool perAgent = kind != Kind::Frames;
    const QList<Frame *> &frames = data.getFrames();
    QByteArray prefix;
    for (qsizetype index = 0; index < frames.size(); ++index) {
        const Frame *frame = frames.at(index);
        prefix = QByteArray::number(index);
        prefix.append(',');
        appendNumber(prefix, frame->getTime());
        prefix.append(',');
        if (perAgent) {
            for (const Agent *agent : frame->getAgents()) {
                const qsizetype agentStart = prefix.size();
                appendField(prefix, agent->getId());
                prefix.append(',');
                switch (kind) {
                case Kind::Agents: {
                    out.append(prefix);
                    appendNumber(out, agent->getPosition().x());
                    out.append(',');
                    appendNumber(out, agent->getPosition().y());
                    out.append(',');
                    if (const Emotion *strongest = agent->getDominantEmotion()) {
                        appendField(out, strongest->getName());
                        out.append(',');
                        appendNumber(out, strongest->getIntensity());
                    } else {
                        out.append(',');
                    }
                    out.append('\n');
                    break;
                }
                case Kind::Emotions:
                    for (const Emotion *emotion : agent->getEmotions()) {
                        out.append(prefix);
                        appendField(out, emotion->getName());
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
                        appendField(out, text);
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
            const FrameAggregates::Row &row = aggregates().rows().at(index);
            out.append(prefix);
            out.append(QByteArray::number(row.agents));
            for (qsizetype e = 0; e < row.strongest.size(); ++e) {
                out.append(',');
                out.append(QByteArray::number(row.strongest.at(e)));
                out.append(',');
                appendNumber(out, row.means.at(e));
            }
            out.append('\n');
        }
        if (out.size() >= csvPiece) {
            if (!sink(out))
                return false;
            out.clear();
        }
    }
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
    bool ok = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(driver, connection);
        database.setDatabaseName(partName);
        QSqlQuery query(database);
        // The file is hidden until complete and dropped on any failure, so
        // SQLite need not guard it against a crash half-way.
        const auto run = [&](const QString &statement) {
            if (!query.exec(statement))
                problem = query.lastError().text();
            return problem.isEmpty();
        };
        const auto insertRows = [&](const QString &table, int width, const auto &fill) {
            QString placeholders = QStringLiteral("?");
            for (int i = 1; i < width; ++i)
                placeholders += QStringLiteral(",?");
            if (!query.prepare(
                    QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, placeholders))) {
                problem = query.lastError().text();
                return false;
            }
            const auto exec = [&]() {
                if (!query.exec())
                    problem = query.lastError().text();
                return problem.isEmpty();
            };
            return fill(exec);
        };

        const QList<Frame *> &frames = data.getFrames();
        // Rows of one agent of one frame: the first three columns.
        const auto perAgent = [&](const auto &row) {
            return [&](const auto &exec) {
                for (qsizetype index = 0; index < frames.size(); ++index) {
                    const Frame *frame = frames.at(index);
                    for (const Agent *agent : frame->getAgents()) {
                        query.bindValue(0, int(index));
                        query.bindValue(1, numberValue(frame->getTime()));
                        query.bindValue(2, textValue(agent->getId()));
                        if (!row(agent, exec))
                            return false;
                    }
                }
                return true;
            };
        };

        ok = database.open() && run(QStringLiteral("PRAGMA journal_mode=OFF")) &&
             run(QStringLiteral("PRAGMA synchronous=OFF")) && database.transaction();
        if (!ok && problem.isEmpty())
            problem = database.lastError().text();

        const FrameAggregates &sums = aggregates();
        QString frameColumns = QStringLiteral("frame INTEGER, time REAL, agents INTEGER");
        for (const QString &emotion : sums.emotions())
            frameColumns += QStringLiteral(", %1 INTEGER, %2 REAL")
                                .arg(quotedName(QStringLiteral("count:") + emotion),
                                     quotedName(QStringLiteral("mean:") + emotion));
        const QString head = QStringLiteral("frame INTEGER, time REAL, agent TEXT, ");
        ok =
            ok &&
            run(QStringLiteral("CREATE TABLE agents (") + head +
                QStringLiteral("x REAL, y REAL, strongest TEXT, intensity REAL)")) &&
            run(QStringLiteral("CREATE TABLE emotions (") + head +
                QStringLiteral("emotion TEXT, intensity REAL)")) &&
            run(QStringLiteral("CREATE TABLE goals (") + head + QStringLiteral("goal TEXT)")) &&
            run(QStringLiteral("CREATE TABLE beliefs (") + head + QStringLiteral("belief TEXT)")) &&
            run(QStringLiteral("CREATE TABLE frames (") + frameColumns + QStringLiteral(")")) &&
            run(QStringLiteral("CREATE TABLE recording (key TEXT PRIMARY KEY, value)"));

        ok = ok &&
             insertRows(
                 QStringLiteral("agents"), 7, perAgent([&](const Agent *agent, const auto &exec) {
                     const Emotion *strongest = agent->getDominantEmotion();
                     query.bindValue(3, numberValue(agent->getPosition().x()));
                     query.bindValue(4, numberValue(agent->getPosition().y()));
                     query.bindValue(5, strongest ? textValue(strongest->getName()) : QVariant());
                     query.bindValue(6, strongest ? numberValue(strongest->getIntensity())
                                                  : QVariant());
                     return exec();
                 }));
        ok = ok && insertRows(QStringLiteral("emotions"), 5,
                              perAgent([&](const Agent *agent, const auto &exec) {
                                  for (const Emotion *emotion : agent->getEmotions()) {
                                      query.bindValue(3, textValue(emotion->getName()));
                                      query.bindValue(4, numberValue(emotion->getIntensity()));
                                      if (!exec())
                                          return false;
                                  }
                                  return true;
                              }));
        for (const bool goals : {true, false}) {
            ok = ok && insertRows(goals ? QStringLiteral("goals") : QStringLiteral("beliefs"), 4,
                                  perAgent([&](const Agent *agent, const auto &exec) {
                                      for (const QString &text :
                                           goals ? agent->getGoals() : agent->getBeliefs()) {
                                          query.bindValue(3, textValue(text));
                                          if (!exec())
                                              return false;
                                      }
                                      return true;
                                  }));
        }
        const int frameWidth = 3 + 2 * int(sums.emotions().size());
        ok = ok && insertRows(QStringLiteral("frames"), frameWidth, [&](const auto &exec) {
                 for (qsizetype index = 0; index < frames.size(); ++index) {
                     const FrameAggregates::Row &row = sums.rows().at(index);
                     query.bindValue(0, int(index));
                     query.bindValue(1, numberValue(frames.at(index)->getTime()));
                     query.bindValue(2, row.agents);
                     for (qsizetype e = 0; e < row.strongest.size(); ++e) {
                         query.bindValue(int(3 + 2 * e), row.strongest.at(e));
                         query.bindValue(int(4 + 2 * e), numberValue(row.means.at(e)));
                     }
                     if (!exec())
                         return false;
                 }
                 return true;
             });

        const QList<QPair<QString, QVariant>> recording{
            {QStringLiteral("file"), QFileInfo(recordingFile).absoluteFilePath()},
            {QStringLiteral("lower_left_x"), numberValue(data.getLowerLeft().x())},
            {QStringLiteral("lower_left_y"), numberValue(data.getLowerLeft().y())},
            {QStringLiteral("upper_right_x"), numberValue(data.getUpperRight().x())},
            {QStringLiteral("upper_right_y"), numberValue(data.getUpperRight().y())},
            {QStringLiteral("time_units"), QString::fromLatin1(timeUnits)},
            {QStringLiteral("ellipse_size"), numberValue(data.getAgentEllipseSize())},
            {QStringLiteral("background"), data.getBackgroundImage().isEmpty()
                                               ? QVariant()
                                               : QVariant(data.getBackgroundImage())}};
        ok = ok && insertRows(QStringLiteral("recording"), 2, [&](const auto &exec) {
                 for (const auto &[key, value] : recording) {
                     query.bindValue(0, key);
                     query.bindValue(1, value);
                     if (!exec())
                         return false;
                 }
                 return true;
             });

        // Indexes built once the rows are in cost far less than kept up
        // row by row.
        for (const char *table : {"agents", "emotions", "goals", "beliefs"}) {
            for (const char *column : {"frame", "agent"})
                ok = ok && run(QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)")
                                   .arg(QLatin1String(table), QLatin1String(column)));
        }
        ok = ok && run(QStringLiteral("CREATE INDEX frames_frame ON frames (frame)"));
        if (ok && !database.commit()) {
            ok = false;
            problem = database.lastError().text();
        }
        query.finish();
        database.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        return fail(
            tr("cannot write %1: %2")
                .arg(fileName, problem.isEmpty() ? tr("the database refused it") : problem));
    return true;
}

const FrameAggregates &TableWriter::aggregates()
{
    if (!frameAggregates)
        frameAggregates = std::make_unique<FrameAggregates>(data);
    return *frameAggregates;
}

bool TableWriter::fail(const QString &message)
{
    error = message;
    return false;
}
