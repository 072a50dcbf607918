/*
 * Reads the merge command line, checks it, and joins the tables it names. The checks in parse()
 * settle what the rest relies on: at least two inputs, all of one kind, an output of that same
 * kind, and a distinct run name for each input. Databases are then handed to DatabaseMerge, while
 * CSV tables are joined here, in memory first and then through a part file.
 */
#include "mergetask.h"

#include "csvrecords.h"
#include "databasemerge.h"
#include "gzipwriter.h"
#include "partfile.h"
#include "rendercommand.h"
#include "renderoptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <memory>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MergeTask", text);
}

enum class Kind
{
    Unknown,
    Table,
    Database
};

// Goes by the suffix alone, in any case of letters; the content is not looked at.
Kind kindOf(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName().toLower();
    if (name.endsWith(QLatin1String(".csv")) || name.endsWith(QLatin1String(".csv.gz")))
        return Kind::Table;
    if (name.endsWith(QLatin1String(".sqlite")))
        return Kind::Database;
    return Kind::Unknown;
}

QString kindName(Kind kind)
{
    // Unknown does not get this far: parse() refuses such an input before it names any kind.
    return kind == Kind::Database ? tr("a database") : tr("a CSV table");
}

// Quotes a CSV field only where its text needs it: joy stays joy, while a,"b" becomes "a,""b""".
QByteArray quoted(const QString &text)
{
    QByteArray field = text.toUtf8();
    if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r'))
        field = '"' + field.replace("\"", "\"\"") + '"';
    return field;
}

} // namespace

bool MergeTask::wanted(const QStringList &arguments)
{
    // Looks no further than "--", since a file after it may itself be called --merge.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            return false;
        if (argument == QLatin1String("--merge"))
            return true;
    }
    return false;
}

MergeTask::Options MergeTask::parse(const QStringList &arguments)
{
    Options options;
    auto fail = [&options](const QString &message) {
        options.error = message;
        return options;
    };
    bool onlyFiles = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A lone "-" counts as a file name here, and is refused further down because it has no
        // known suffix.
        if (onlyFiles || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            options.inputs << argument;
        } else if (argument == QLatin1String("--")) {
            onlyFiles = true;
        } else if (argument == QLatin1String("--merge")) {
            continue;
        } else if (argument == QLatin1String("-o") || argument == QLatin1String("--output")) {
            if (!options.output.isEmpty())
                return fail(tr("-o is given twice"));
            if (i + 1 >= arguments.size())
                return fail(tr("%1 needs a value").arg(argument));
            // The next argument is taken as it stands, even when it begins with a dash, and the
            // loop does not see it again.
            options.output = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--output="))) {
            options.output = argument.mid(9);
        } else {
            return fail(tr("%1 cannot be used with --merge").arg(argument));
        }
    }
    if (options.output.isEmpty())
        return fail(tr("--merge needs -o FILE (.csv, .csv.gz or .sqlite)"));
    if (options.inputs.size() < 2)
        return fail(
            tr("--merge needs at least two tables to join, not %1").arg(options.inputs.size()));
    // The first input sets the kind that the others and the output must have. It is itself checked
    // for Unknown in the first turn of the loop.
    const Kind kind = kindOf(options.inputs.first());
    QHash<QString, QString> inputOf;
    for (const QString &input : std::as_const(options.inputs)) {
        const Kind own = kindOf(input);
        if (own == Kind::Unknown)
            return fail(
                tr("%1: unknown table format; --merge takes .csv, .csv.gz or .sqlite").arg(input));
        if (own != kind)
            return fail(tr("--merge takes tables of one kind: %1 is %2, %3 is %4")
                            .arg(options.inputs.first(), kindName(kind), input, kindName(own)));
        // The run is the file name up to its first dot, without the folder: out/run1.csv.gz gives
        // run1. So a/x.csv and b/x.csv clash, and so do x.1.csv and x.2.csv.
        const QString run = QFileInfo(input).baseName();
        const auto earlier = inputOf.constFind(run);
        if (earlier != inputOf.constEnd())
            return fail(tr("%1 and %2 would both be run '%3'; give each run its own file name")
                            .arg(*earlier, input, run));
        inputOf.insert(run, input);
        options.runs << run;
    }
    // An output with an unknown suffix ends here too, as it differs from the inputs' kind.
    const Kind written = kindOf(options.output);
    if (written != kind)
        return fail(tr("%1: tables of %2 join into %3")
                        .arg(options.output, kindName(kind),
                             kind == Kind::Database ? tr("a .sqlite database")
                                                    : tr("a .csv or .csv.gz table")));
    options.databases = kind == Kind::Database;
    return options;
}

QString MergeTask::usage()
{
    return tr(R"usage(Joining the tables of many runs (as a job array's tasks write them):
  --merge IN... -o OUT    CSV or CSV.gz tables of one kind into one table
                          whose first column, run, is each input's file
                          name without its suffixes, the header once and
                          the union of the columns (empty cells where a run
                          has no such column); .sqlite databases into one
                          database with a run column in every table and a
                          runs table (run, file). Inputs of different kinds,
                          or two whose names give the same run, are refused)usage");
}

MergeTask::MergeTask(const Options &options) : options(options) {}

int MergeTask::run()
{
    QString error;
    const bool merged =
        options.databases
            ? DatabaseMerge(options.inputs, options.runs).write(options.output, &error)
            : mergeTables(&error);
    if (!merged) {
        RenderCommand::say(error);
        return RenderOptions::FileProblem;
    }
    return RenderOptions::Ok;
}

bool MergeTask::mergeTables(QString *error)
{
    // Every input is read before anything is written: the union of the
    // columns is known only then.
    QList<CsvRecords> tables;
    QStringList columns;
    for (const QString &input : std::as_const(options.inputs)) {
        std::optional<CsvRecords> table = CsvRecords::read(input, error);
        if (!table)
            return false;
        // Names are compared unquoted, so a column quoted in one file and bare in another is still
        // one column. New names go to the end, which keeps the first table's order in front.
        for (const QString &name : table->names()) {
            if (!columns.contains(name))
                columns << name;
        }
        tables << std::move(*table);
    }
    QByteArray text = "run";
    for (const QString &name : std::as_const(columns))
        text += ',' + quoted(name);
    text += '\n';

    PartFile part(options.output);
    QFile file;
    std::unique_ptr<GzipWriter> gzip;
    // Ignores case as kindOf() does, so that OUT.CSV.GZ is really compressed.
    const bool compressed = options.output.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive);
    bool written = part.create();
    if (written) {
        file.setFileName(part.partName());
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (compressed)
            gzip = std::make_unique<GzipWriter>(&file);
    }
    // Once a write has failed, written stays false and later calls do nothing, so the result needs
    // testing only at the end.
    const auto put = [&](const QByteArray &bytes) {
        written = written && (gzip ? gzip->write(bytes) : file.write(bytes) == bytes.size());
    };
    put(text);
    for (qsizetype t = 0; t < tables.size() && written; ++t) {
        const CsvRecords &table = tables.at(t);
        const QStringList names = table.names();
        // For each joined column, its index in this table, or -1 if the table lacks it. With
        // columns time, joy, fear and a table of time, fear, place is 0, -1, 1, and the row 1,0.5
        // of run b is written as b,1,,0.5.
        QList<qsizetype> place(columns.size(), -1);
        for (qsizetype c = 0; c < names.size(); ++c)
            place[columns.indexOf(names.at(c))] = c;
        const QByteArray run = quoted(options.runs.at(t));
        for (const QList<QByteArray> &row : table.rows) {
            text = run;
            // A row shorter than its header gives empty cells for what is missing. Fields are
            // copied as read and must not go through quoted(), which would quote them a second
            // time.
            for (const qsizetype from : std::as_const(place))
                text += ',' + (from >= 0 && from < row.size() ? row.at(from) : QByteArray());
            text += '\n';
            put(text);
        }
    }
    // The compressor has to finish before the flush, because finishing can still write to the
    // file.
    written = written && (!gzip || gzip->finish()) && file.flush();
    file.close();
    // A failed write to the file is not known to the part, whose message may then be empty; a
    // general one is used instead.
    if (!written || !part.commit()) {
        *error = part.errorString().isEmpty() ? tr("cannot write %1").arg(options.output)
                                              : part.errorString();
        part.discard();
        return false;
    }
    return true;
}
