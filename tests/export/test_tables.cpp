// Tables of a recording: their rows, each format read back, texts that need
// quoting, and outputs that cannot be written.
#include "agent.h"
#include "emotion.h"
#include "exporttesthelpers.h"
#include "frame.h"
#include "mappingrawdata.h"
#include "tablewriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <thread>
#include <zlib.h>

using Kind = TableWriter::Kind;

// Lets addColumn<Kind> and QFETCH(Kind, ...) carry the enum through the data tables. It stays
// outside the unnamed namespace because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(TableWriter::Kind)

namespace {

struct EmotionValue
{
    // UTF-8, since agent() converts it with QString::fromUtf8. An emotion whose name is already a
    // QString is added with addEmotion directly instead, as textsRoundTrip does.
    const char *name;
    double intensity;
};

// Builds an agent on the heap; the callers hand the pointer to Frame::addAgent. Emotions, goals
// and beliefs go in as listed, and that order matters: the expected tables list rows, and the
// frames table its columns, in the order met here.
Agent *agent(int number, const QString &id, QPointF position, QList<EmotionValue> emotions,
             const QStringList &goals = {}, const QStringList &beliefs = {})
{
    auto *made = new Agent(number, position, id);
    for (const EmotionValue &emotion : emotions)
        made->addEmotion(new Emotion(QString::fromUtf8(emotion.name), emotion.intensity));
    for (const QString &goal : goals)
        made->addGoal(goal);
    for (const QString &belief : beliefs)
        made->addBelief(belief);
    return made;
}

// Three frames: "a" and "b" at time 0, "b" and "c,1" at 0.1, nobody at
// 1e21. "b" has no emotion at first, then one that is not a number beside
// happy; "c,1" has sad at 0.5, so the frame's mean of sad leaves b's out.
std::unique_ptr<MappingRawData> fixture()
{
    // The two corners come back as lower_left_x to upper_right_y in the database's recording
    // table, so a change here must be made in databaseHoldsEveryTable too.
    auto data = std::make_unique<MappingRawData>(QPointF(0, -5), QPointF(100, 50.5));
    data->setAgentEllipseSize(12);
    data->setBackgroundImage(QStringLiteral("/maps/bg.png"));
    auto *first = new Frame(0);
    first->addAgent(agent(0, QStringLiteral("a"), {1.5, 2}, {{"happy", 0.25}, {"fear", 0.75}},
                          {QStringLiteral("eat, then sleep")},
                          {QStringLiteral("the \"lake\" is near")}));
    // The y of 3e-7 makes the writer use an exponent (3e-07), and the line break in the goal
    // forces quotes around a cell that holds no comma.
    first->addAgent(
        agent(1, QStringLiteral("b"), {0.1, 3e-7}, {}, {QStringLiteral("zürich\nby night")}));
    data->addFrame(first);
    auto *second = new Frame(0.1);
    // 0.1 + 0.2 is not 0.3 as a double, so the x cell must read 0.30000000000000004. The NaN gives
    // an empty intensity cell and must not win as the strongest emotion.
    second->addAgent(
        agent(1, QStringLiteral("b"), {0.1 + 0.2, 20}, {{"happy", 0.5}, {"sad", std::nan("")}}));
    second->addAgent(agent(2, QStringLiteral("c,1"), {3, 4},
                           {{"fear", 1}, {"happy", 0.25}, {"sad", 0.5}}, {},
                           {QStringLiteral("Ω")}));
    data->addFrame(second);
    // A frame without agents still has its row in the frames table, with zero counts and empty
    // means, and adds no row to the others. Its time must be written as 1e+21.
    data->addFrame(new Frame(1e21));
    return data;
}

// The fixture's tables, written out by hand.
QByteArray expectedCsv(Kind kind)
{
    switch (kind) {
    case Kind::Agents:
        return "frame,time,agent,x,y,strongest,intensity\n"
               "0,0,a,1.5,2,fear,0.75\n"
               "0,0,b,0.1,3e-07,,\n"
               "1,0.1,b,0.30000000000000004,20,happy,0.5\n"
               "1,0.1,\"c,1\",3,4,fear,1\n";
    case Kind::Emotions:
        return "frame,time,agent,emotion,intensity\n"
               "0,0,a,happy,0.25\n"
               "0,0,a,fear,0.75\n"
               "1,0.1,b,happy,0.5\n"
               "1,0.1,b,sad,\n"
               "1,0.1,\"c,1\",fear,1\n"
               "1,0.1,\"c,1\",happy,0.25\n"
               "1,0.1,\"c,1\",sad,0.5\n";
    case Kind::Goals:
        return "frame,time,agent,goal\n"
               "0,0,a,\"eat, then sleep\"\n"
               "0,0,b,\"zürich\nby night\"\n";
    case Kind::Beliefs:
        return "frame,time,agent,belief\n"
               "0,0,a,\"the \"\"lake\"\" is near\"\n"
               "1,0.1,\"c,1\",Ω\n";
    case Kind::Frames:
        // Emotion columns come in order of first appearance: happy, fear, sad. Counts say for how
        // many agents an emotion is the strongest, means cover the agents that have it. In frame
        // 1, happy is 0.5 and 0.25, so its mean is 0.375, and its count is 1 because "b" has it
        // strongest while "c,1" has fear.
        return "frame,time,agents,count:happy,mean:happy,count:fear,mean:fear,count:sad,mean:sad\n"
               "0,0,2,0,0.25,1,0.75,0,\n"
               "1,0.1,2,1,0.375,1,1,0,0.5\n"
               "2,1e+21,0,0,,0,,0,\n";
    // All has no single CSV text, so it falls through to the empty result.
    case Kind::All:
        break;
    }
    return {};
}

// An empty result stands for a file that cannot be opened as well as for one without content, so
// compare with expected text that is not empty.
QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A gzip file's content, through zlib; empty when it is not whole gzip.
QByteArray gunzip(const QByteArray &compressed)
{
    z_stream stream{};
    // 15 is zlib's largest window, and adding 16 makes it accept a gzip wrapper only, so a bare
    // zlib or raw deflate stream fails here.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return {};
    // zlib declares next_in without const by default, though inflate only reads from it; hence the
    // cast.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    QByteArray out;
    char buffer[4096];
    int result = Z_OK;
    // Runs until inflate returns something other than Z_OK. Input that is cut short ends the loop
    // too: once no progress is possible, inflate gives Z_BUF_ERROR, so the loop cannot spin.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_out is what inflate left unused, so the difference is what this round produced.
        // With 96 bytes left of 4096, 4000 are appended.
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    // Z_STREAM_END comes after inflate has checked the gzip trailer's checksum and length, so
    // partly unpacked data is dropped rather than returned.
    return result == Z_STREAM_END ? out : QByteArray();
}

// A table of a database as CSV cells: NULL is an empty cell, numbers in the
// shortest form; the header holds the column names.
QList<QStringList> readTable(const QString &fileName, const QString &table)
{
    // Without ORDER BY, SQLite promises no row order; rowid gives the order of insertion, which
    // the comparisons with the CSV rows rely on.
    return queryDatabase(fileName,
                         QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
}

// One value per column of the query's first row.
QStringList firstRow(const QString &fileName, const QString &sql)
{
    // Row 0 is the header, so the first data row is at index 1. When the query fails or finds
    // nothing, value() gives an empty list instead of asserting, and the caller's comparison
    // fails.
    return queryDatabase(fileName, sql).value(1);
}

} // namespace

// Qt Test runs initTestCase first, then each slot, once per row where a matching _data slot
// exists. Most cases write through a TableWriter and read the result back with readCsv, gunzip or
// queryDatabase, comparing it with text written by hand or with the writer's own csv(). Cases that
// check what is left in a folder exactly make a temporary folder of their own.
class TestTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void kindsAndFormatsByName_data();
    void kindsAndFormatsByName();
    void tables_data();
    void tables();
    void databaseHoldsEveryTable();
    void textsRoundTrip_data();
    void textsRoundTrip();
    void numbersAreShortestAndExact();
    void largeTablesAreWrittenInPieces();
    void writersRunAtOnce();
    void replacesOnlyWhenComplete();
    void aFailedDatabaseLeavesTheOldFile();
    void framesTakeTheLongFormWhenWideCannotHoldThem_data();
    void framesTakeTheLongFormWhenWideCannotHoldThem();
    void unwritableOutputs_data();
    void unwritableOutputs();
    void progressCountsAndStops_data();
    void progressCountsAndStops();

private:
    QString path(const QString &name) const { return folder.filePath(name); }

    // Shared by the cases that use path(), so each needs file names of its own. It is removed with
    // its contents when the test object goes.
    QTemporaryDir folder;
    // Built once and used by several cases, so a case must not change it; those needing other
    // content build their own recording.
    std::unique_ptr<MappingRawData> data;
};

void TestTables::initTestCase()
{
    // A failure here keeps Qt Test from running the other cases, which would have nowhere to
    // write.
    QVERIFY(folder.isValid());
    data = fixture();
}

void TestTables::kindsAndFormatsByName_data()
{
    QTest::addColumn<QString>("name");
    // An int rather than a Kind, so that -1 can stand for a name that gives no kind.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("format");
    QTest::newRow("agents") << "agents" << int(Kind::Agents) << "t.csv"
                            << int(TableWriter::Format::Csv);
    // Capitals in the suffix are accepted, and the dot in the folder's name must not confuse the
    // lookup. Kind names are stricter: "Agents" with a capital is unknown below.
    QTest::newRow("frames") << "frames" << int(Kind::Frames) << "dir.x/T.CSV.GZ"
                            << int(TableWriter::Format::CsvGz);
    QTest::newRow("all") << "all" << int(Kind::All) << "t.sqlite"
                         << int(TableWriter::Format::Sqlite);
    QTest::newRow("unknown kind, plain gzip")
        << "Agents" << -1 << "t.gz" << int(TableWriter::Format::Unknown);
    QTest::newRow("no kind, csv in the folder only")
        << "" << -1 << "t.csv/x" << int(TableWriter::Format::Unknown);
}

void TestTables::kindsAndFormatsByName()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, fileName);
    QFETCH(int, format);
    const std::optional<Kind> named = TableWriter::kindNamed(name);
    QCOMPARE(named ? int(*named) : -1, kind);
    QCOMPARE(int(TableWriter::formatFor(fileName)), format);
}

void TestTables::tables_data()
{
    QTest::addColumn<Kind>("kind");
    // The row's tag becomes part of the file names in tables(), so it must not contain a slash.
    QTest::newRow("agents: strongest emotion, empty without one") << Kind::Agents;
    QTest::newRow("emotions: each in file order") << Kind::Emotions;
    QTest::newRow("goals: one row per goal") << Kind::Goals;
    QTest::newRow("beliefs: one row per belief") << Kind::Beliefs;
    QTest::newRow("frames: counts of the strongest, means of the present") << Kind::Frames;
}

void TestTables::tables()
{
    QFETCH(Kind, kind);
    TableWriter writer(*data, QStringLiteral("run.xml"));
    QCOMPARE(writer.csv(kind), expectedCsv(kind));
    // Joining with plain commas equals the header line because none of the fixture's column names
    // needs quoting.
    QCOMPARE(writer.columns(kind).join(','),
             QString::fromUtf8(expectedCsv(kind).split('\n').first()));

    const QString plain = path(QStringLiteral("%1.csv").arg(QTest::currentDataTag()));
    QVERIFY2(writer.write(kind, plain), qPrintable(writer.errorString()));
    QCOMPARE(readFile(plain), expectedCsv(kind));

    const QString compressed = path(QStringLiteral("%1.csv.gz").arg(QTest::currentDataTag()));
    QVERIFY2(writer.write(kind, compressed), qPrintable(writer.errorString()));
    const QByteArray gzip = readFile(compressed);
    // These two bytes open every gzip file, so text written uncompressed under a .gz name would be
    // caught here.
    QVERIFY(gzip.startsWith("\x1f\x8b"));
    QCOMPARE(gunzip(gzip), expectedCsv(kind));
}

void TestTables::databaseHoldsEveryTable()
{
    const QString fileName = path(QStringLiteral("run.sqlite"));
    TableWriter writer(*data, folder.filePath(QStringLiteral("run.xml")));
    // Whatever kind is asked for, every table goes in.
    QVERIFY2(writer.write(Kind::Goals, fileName), qPrintable(writer.errorString()));

    {
        const QStringList tables{"agents", "emotions", "goals", "beliefs", "frames"};
        for (const QString &table : tables) {
            // The tables in the database carry the same names as the kinds. Each name listed must
            // be one that kindNamed knows, as the optional is dereferenced unchecked.
            const Kind kind = *TableWriter::kindNamed(table);
            QCOMPARE(readTable(fileName, table), readCsv(QString::fromUtf8(expectedCsv(kind))));
        }

        // The cell comparison above cannot tell NULL from empty text, because a null QString
        // equals an empty one. The storage types can: "b" has no emotion in frame 0, so strongest
        // and intensity must be real NULLs.
        QCOMPARE(firstRow(fileName,
                          "SELECT typeof(frame), typeof(time), typeof(agent), typeof(x), "
                          "typeof(strongest), typeof(intensity) FROM agents WHERE agent = 'b' "
                          "ORDER BY frame"),
                 (QStringList{"integer", "real", "text", "real", "null", "null"}));

        QCOMPARE(readTable(fileName, QStringLiteral("recording")),
                 (QList<QStringList>{{"key", "value"},
                                     {"file", folder.filePath(QStringLiteral("run.xml"))},
                                     {"lower_left_x", "0"},
                                     {"lower_left_y", "-5"},
                                     {"upper_right_x", "100"},
                                     {"upper_right_y", "50.5"},
                                     {"time_units", "seg"},
                                     {"ellipse_size", "12"},
                                     {"background", "/maps/bg.png"}}));

        // Lists each index as table(columns), so one over two columns would show as t(a,b). The
        // rows come sorted by index name, and mid(1) drops the header row that queryDatabase puts
        // first.
        QStringList indexed;
        for (const QStringList &row :
             queryDatabase(fileName, "SELECT m.tbl_name || '(' || group_concat(i.name) || ')' "
                                     "FROM sqlite_master AS m, pragma_index_info(m.name) AS i "
                                     "WHERE m.type = 'index' GROUP BY m.name ORDER BY m.name")
                 .mid(1))
            indexed << row.value(0);
        QCOMPARE(indexed,
                 (QStringList{"agents(agent)", "agents(frame)", "beliefs(agent)", "beliefs(frame)",
                              "emotions(agent)", "emotions(frame)", "frames(frame)", "goals(agent)",
                              "goals(frame)", "recording(key)"}));
    }
    // The folder is shared, so only names containing the database's are looked at. A journal or
    // part file left beside it would show up as a second entry.
    QCOMPARE(entries(folder.path()).filter(QStringLiteral("run.sqlite")),
             QStringList{"run.sqlite"});
}

void TestTables::textsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("comma") << "left, right";
    QTest::newRow("quotes") << "say \"hi\" \"\"twice\"\"";
    QTest::newRow("line breaks") << "one\ntwo\r\nthree\r";
    QTest::newRow("non-ASCII") << "Grüße, 東京 🙂";
    // Would do harm if texts were pasted into the SQL instead of being kept as values; the goals
    // table is read back afterwards.
    QTest::newRow("a dot and a semicolon") << "a.b; DROP TABLE goals";
    QTest::newRow("spaces and a lone quote") << "  \" ";
    QTest::newRow("empty") << "";
}

// Uses one text as agent id, goal and emotion name, so it passes through cells and through column
// names, in CSV and in the database alike.
void TestTables::textsRoundTrip()
{
    QFETCH(QString, text);
    MappingRawData recording(QPointF(0, 0), QPointF(1, 1));
    auto *frame = new Frame(0);
    frame->addAgent(agent(0, text, {0, 0}, {{"calm", 1}}, {text}, {}));
    Agent *named = agent(1, QStringLiteral("n"), {0, 0}, {});
    named->addEmotion(new Emotion(text, 0.5));
    frame->addAgent(named);
    recording.addFrame(frame);
    TableWriter writer(recording, QStringLiteral("texts.xml"));

    const QList<QStringList> goals = readCsv(QString::fromUtf8(writer.csv(Kind::Goals)));
    QCOMPARE(goals,
             (QList<QStringList>{{"frame", "time", "agent", "goal"}, {"0", "0", text, text}}));
    const QList<QStringList> frames = readCsv(QString::fromUtf8(writer.csv(Kind::Frames)));
    // mid(3) skips frame, time and agents. The first agent's calm comes before the text, which the
    // second agent brings in as an emotion.
    QCOMPARE(frames.value(0).mid(3),
             (QStringList{"count:calm", "mean:calm", "count:" + text, "mean:" + text}));

    const QString fileName = path(QStringLiteral("texts-%1.sqlite").arg(QTest::currentDataTag()));
    QVERIFY2(writer.write(Kind::All, fileName), qPrintable(writer.errorString()));
    QCOMPARE(readTable(fileName, QStringLiteral("goals")), goals);
    QCOMPARE(readTable(fileName, QStringLiteral("frames")), frames);
    // Empty text and NULL read back as equal strings, so the types are checked to show that the
    // texts were stored as text.
    QCOMPARE(firstRow(fileName, "SELECT typeof(agent), typeof(goal) FROM goals"),
             (QStringList{"text", "text"}));
}

void TestTables::numbersAreShortestAndExact()
{
    // Covers the ends of the double range: 5e-324 is the smallest positive value and
    // 1.7976931348623157e308 the largest. 1.0 / 3 needs many digits, and -0.0 must keep its sign.
    const QList<double> values{
        0.1, 1.0 / 3, -2.5e-300, 123456789012345680.0, 5e-324, 1.7976931348623157e308, -0.0, 100};
    MappingRawData recording(QPointF(0, 0), QPointF(1, 1));
    for (double value : values) {
        auto *frame = new Frame(value);
        // The same value goes into time, x and intensity, and its negative into y, so one row
        // checks four cells: columns 1, 3, 6 and 4.
        frame->addAgent(agent(0, QStringLiteral("a"), {value, -value}, {{"e", value}}));
        recording.addFrame(frame);
    }
    TableWriter writer(recording, QStringLiteral("numbers.xml"));
    const QList<QStringList> rows = readCsv(QString::fromUtf8(writer.csv(Kind::Agents)));
    QCOMPARE(rows.size(), values.size() + 1);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double value = values.at(i);
        const QString shortest = QString::number(value, 'g', QLocale::FloatingPointShortest);
        QCOMPARE(rows.at(i + 1).at(1), shortest);
        QCOMPARE(rows.at(i + 1).at(3), shortest);
        QCOMPARE(rows.at(i + 1).at(6), shortest);
        QCOMPARE(rows.at(i + 1).at(4),
                 QString::number(-value, 'g', QLocale::FloatingPointShortest));
        bool ok = false;
        QCOMPARE(rows.at(i + 1).at(1).toDouble(&ok), value);
        QVERIFY(ok);
    }
}

void TestTables::largeTablesAreWrittenInPieces()
{
    // Several megabytes of text: more than one piece reaches the file and
    // zlib.
    MappingRawData recording(QPointF(0, 0), QPointF(1, 1));
    const int agents = 5000;
    for (int f = 0; f < 20; ++f) {
        auto *frame = new Frame(f * 0.25);
        for (int a = 0; a < agents; ++a)
            frame->addAgent(agent(a, QStringLiteral("agent %1").arg(a), {a * 0.001, f * 0.1},
                                  {{"hope", a / double(agents)}}));
        recording.addFrame(frame);
    }
    TableWriter writer(recording, QStringLiteral("large.xml"));
    const QByteArray whole = writer.csv(Kind::Agents);
    // 20 frames of 5000 agents make 100000 rows, and the header line makes 100001 line ends.
    QCOMPARE(whole.count('\n'), 20 * agents + 1);
    // The last row by hand: time 19 * 0.25 = 4.75, x 4999 * 0.001 = 4.999, intensity 4999 / 5000 =
    // 0.9998; 19 * 0.1 is not quite 1.9 as a double, hence the long y. It shows that the final
    // piece was flushed.
    QVERIFY(whole.endsWith("19,4.75,agent 4999,4.999,1.9000000000000001,hope,0.9998\n"));
    QVERIFY(writer.write(Kind::Agents, path(QStringLiteral("large.csv"))));
    QCOMPARE(readFile(path(QStringLiteral("large.csv"))), whole);
    QVERIFY(writer.write(Kind::Agents, path(QStringLiteral("large.csv.gz"))));
    QCOMPARE(gunzip(readFile(path(QStringLiteral("large.csv.gz")))), whole);
}

void TestTables::writersRunAtOnce()
{
    // Each writer has its own database connection and its own data.
    bool written[2] = {false, false};
    QString errors[2];
    // Runs on both threads, each touching only its own slot of the two arrays. Results are stored
    // and checked after the join, because QVERIFY in here would merely return from the lambda.
    const auto write = [&](int i) {
        const std::unique_ptr<MappingRawData> own = fixture();
        TableWriter writer(*own, QStringLiteral("run.xml"));
        // Later rounds replace the file of the round before. Stopping at the first failure keeps
        // its error message from being overwritten by another write.
        for (int round = 0; round < 5; ++round) {
            written[i] = writer.write(Kind::All, path(QStringLiteral("at-once-%1.sqlite").arg(i)));
            if (!written[i])
                break;
        }
        errors[i] = writer.errorString();
    };
    std::thread other(write, 1);
    write(0);
    // Must come before the checks: they read what the other thread wrote, and a failing QVERIFY
    // returns, which would destroy a thread still joinable and end the program.
    other.join();
    QVERIFY2(written[0], qPrintable(errors[0]));
    QVERIFY2(written[1], qPrintable(errors[1]));
    QCOMPARE(readFile(path(QStringLiteral("at-once-0.sqlite"))).size(),
             readFile(path(QStringLiteral("at-once-1.sqlite"))).size());
}

void TestTables::replacesOnlyWhenComplete()
{
    QTemporaryDir own;
    const QString fileName = own.filePath(QStringLiteral("t.csv"));
    {
        // The block closes the file, so its content is on disk before the writer looks at it.
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    TableWriter writer(*data, QStringLiteral("run.xml"));
    // Refused before anything is written: the old file stays as it was.
    QVERIFY(!writer.write(Kind::All, fileName));
    QCOMPARE(readFile(fileName), QByteArray("old\n"));
    QVERIFY2(writer.write(Kind::Beliefs, fileName), qPrintable(writer.errorString()));
    QCOMPARE(readFile(fileName), expectedCsv(Kind::Beliefs));
    QCOMPARE(entries(own.path()), QStringList{"t.csv"});
    // The permissions of any new file, not the private ones of the part.
    QFile fresh(own.filePath(QStringLiteral("fresh")));
    // Created after the folder has been listed, or it would count as a leftover. It takes its
    // permissions from the process's umask, which gives the value to compare with.
    QVERIFY(fresh.open(QIODevice::WriteOnly));
    QCOMPARE(QFileInfo(fileName).permissions(), fresh.permissions());
}

void TestTables::aFailedDatabaseLeavesTheOldFile()
{
    // A file that may not grow past 64 KB: the database fails half-way.
    MappingRawData recording(QPointF(0, 0), QPointF(1, 1));
    for (int f = 0; f < 4; ++f) {
        auto *frame = new Frame(f);
        for (int a = 0; a < 2000; ++a)
            frame->addAgent(agent(a, QStringLiteral("agent %1").arg(a), {0, 0}, {{"fear", 1}}));
        recording.addFrame(frame);
    }
    QTemporaryDir own;
    const QString fileName = own.filePath(QStringLiteral("t.sqlite"));
    {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    TableWriter writer(recording, QStringLiteral("run.xml"));
    // The limit holds for the whole process, so the old values are kept to be put back after the
    // write.
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again without privileges.
    small.rlim_cur = 64 * 1024;
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write call fails with an error that the writer can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit and the signal handler are restored: a
    // failing QVERIFY returns at once and would leave both in force for the cases that follow.
    const bool written = writer.write(Kind::All, fileName);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    QVERIFY(!written);
    QVERIFY2(writer.errorString().contains(fileName), qPrintable(writer.errorString()));
    QCOMPARE(readFile(fileName), QByteArray("old"));
    QCOMPARE(entries(own.path()), QStringList{"t.sqlite"});
}

void TestTables::framesTakeTheLongFormWhenWideCannotHoldThem_data()
{
    QTest::addColumn<QStringList>("emotions");
    QTest::addColumn<bool>("wide");
    // SQLite compares column names without regard to case, but for ASCII letters only. So
    // count:fear and count:FEAR would clash, while the two accented letters in the next row remain
    // different columns.
    QTest::newRow("names alike but for case") << QStringList{"fear", "FEAR", "calm"} << false;
    QTest::newRow("names alike but for a non-ASCII letter's case")
        << QStringList{"\u00e9", "\u00c9"} << true;
    QStringList many;
    for (int i = 0; i < 999; ++i)
        many << QStringLiteral("e%1").arg(i);
    // The wide form has three fixed columns and two per emotion: 3 + 2 * 999 = 2001, one more than
    // SQLite's default limit of 2000. With 998 emotions it is 1999, which fits.
    QTest::newRow("999 emotions: more columns than SQLite holds") << many << false;
    // The row above already holds its own copy of the list, so shortening it here does not alter
    // that row.
    many.removeLast();
    QTest::newRow("998 emotions: as many columns as SQLite holds") << many << true;
}

void TestTables::framesTakeTheLongFormWhenWideCannotHoldThem()
{
    QFETCH(QStringList, emotions);
    QFETCH(bool, wide);
    // Two frames: "a" holds every emotion, the first strongest, then only
    // the last one.
    MappingRawData recording(QPointF(0, 0), QPointF(1, 1));
    auto *first = new Frame(0);
    Agent *all = agent(0, QStringLiteral("a"), {0, 0}, {});
    // The first emotion alone gets 1.0, so it is the strongest of "a" and has a count of 1; the
    // others have 0 and a mean of 0.5.
    for (qsizetype i = 0; i < emotions.size(); ++i)
        all->addEmotion(new Emotion(emotions.at(i), i == 0 ? 1.0 : 0.5));
    first->addAgent(all);
    recording.addFrame(first);
    auto *second = new Frame(0.5);
    Agent *one = agent(0, QStringLiteral("a"), {0, 0}, {});
    one->addEmotion(new Emotion(emotions.last(), 0.25));
    second->addAgent(one);
    recording.addFrame(second);

    // The number of emotions and the form make the name differ for each row, since the folder is
    // shared.
    const QString fileName =
        path(QStringLiteral("%1-%2.sqlite").arg(emotions.size()).arg(int(wide)));
    TableWriter writer(recording, QStringLiteral("many.xml"));
    QVERIFY2(writer.write(Kind::All, fileName), qPrintable(writer.errorString()));
    // Every other table as the CSV has it.
    QCOMPARE(readTable(fileName, QStringLiteral("emotions")),
             readCsv(QString::fromUtf8(writer.csv(Kind::Emotions))));
    const QList<QStringList> frames = readTable(fileName, QStringLiteral("frames"));
    // The CSV keeps the wide form for any set of emotions, so it serves as the reference only when
    // the database is wide as well.
    if (wide) {
        QCOMPARE(frames, readCsv(QString::fromUtf8(writer.csv(Kind::Frames))));
        return;
    }
    // The long form has one row per frame and emotion present in that frame. The second frame
    // holds just the last emotion, so it adds a single row instead of zeros for the rest.
    QList<QStringList> expected{{"frame", "time", "emotion", "count", "mean"}};
    for (qsizetype i = 0; i < emotions.size(); ++i)
        expected << QStringList{"0", "0", emotions.at(i), i == 0 ? "1" : "0", i == 0 ? "1" : "0.5"};
    expected << QStringList{"1", "0.5", emotions.last(), "1", "0.25"};
    QCOMPARE(frames, expected);
    QCOMPARE(firstRow(fileName, "SELECT typeof(frame), typeof(time), typeof(emotion), "
                                "typeof(count), typeof(mean) FROM frames"),
             (QStringList{"integer", "real", "text", "integer", "real"}));
}

void TestTables::unwritableOutputs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Kind>("kind");
    // A part of the error message that tells this failure from others; the full file name is
    // expected in each message as well.
    QTest::addColumn<QString>("message");
    QTest::newRow("a folder") << "folder.csv" << Kind::Agents << "folder";
    QTest::newRow("a database that is a folder") << "folder.sqlite" << Kind::All << "folder";
    QTest::newRow("in a missing folder") << "missing/t.csv.gz" << Kind::Frames << "";
    QTest::newRow("in a missing folder, database") << "missing/t.sqlite" << Kind::All << "";
    QTest::newRow("unknown format") << "t.xlsx" << Kind::Agents << ".sqlite";
    // A single CSV file cannot hold all tables, so the message has to point to the .sqlite format.
    QTest::newRow("every table into CSV") << "t.csv" << Kind::All << ".sqlite";
}

void TestTables::unwritableOutputs()
{
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    QFETCH(QString, message);
    QTemporaryDir own;
    QVERIFY(QDir(own.path()).mkdir(QStringLiteral("folder.csv")));
    QVERIFY(QDir(own.path()).mkdir(QStringLiteral("folder.sqlite")));
    // entries() lists files and not folders, so the two folders made above do not appear; a part
    // file left by the failed write would.
    const QStringList before = entries(own.path());
    const QString fileName = own.filePath(name);
    TableWriter writer(*data, QStringLiteral("run.xml"));
    QVERIFY(!writer.write(kind, fileName));
    QVERIFY2(writer.errorString().contains(fileName), qPrintable(writer.errorString()));
    QVERIFY2(writer.errorString().contains(message), qPrintable(writer.errorString()));
    QCOMPARE(entries(own.path()), before);
    // The folder in the way must not have been written into either.
    QCOMPARE(entries(own.filePath(QStringLiteral("folder.csv"))), QStringList());
}

void TestTables::progressCountsAndStops_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("total");
    // The step at which the callback asks to stop. Steps count from 1, so 0 never matches and the
    // write runs to its end.
    QTest::addColumn<int>("stopAt");
    // One step per frame, then one per index of a database.
    QTest::newRow("CSV to the end") << "t.csv" << Kind::Emotions << 3 << 0;
    // Three frames and nine indexes, two each on agents, emotions, goals and beliefs and one on
    // frames, make 12. The index on the recording table's key is not counted.
    QTest::newRow("database to the end") << "t.sqlite" << Kind::All << 12 << 0;
    QTest::newRow("CSV stopped") << "t.csv" << Kind::Agents << 3 << 2;
    QTest::newRow("gzip stopped at once") << "t.csv.gz" << Kind::Frames << 3 << 1;
    QTest::newRow("database stopped in its rows") << "t.sqlite" << Kind::All << 12 << 2;
    // Steps 1 to 3 are the frames, so 5 stops at the second index. The total is 12 for Goals too,
    // since a database takes in every table whatever kind is asked for.
    QTest::newRow("database stopped in its indexes") << "t.sqlite" << Kind::Goals << 12 << 5;
}

void TestTables::progressCountsAndStops()
{
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    QFETCH(int, total);
    QFETCH(int, stopAt);
    QTemporaryDir own;
    const QString fileName = own.filePath(name);
    {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    TableWriter writer(*data, QStringLiteral("run.xml"));
    QList<qint64> steps;
    QList<qint64> totals;
    writer.setProgress([&](qint64 done, qint64 of) {
        steps << done;
        totals << of;
        // Returning false asks the writer to stop.
        return done != stopAt;
    });
    const bool written = writer.write(kind, fileName);
    QCOMPARE(written, stopAt == 0);
    QCOMPARE(writer.wasCancelled(), stopAt != 0);
    // Stopping is not an error: the message stays empty, and wasCancelled() is what tells a
    // stopped write from a failed one.
    QCOMPARE(writer.errorString(), QString());
    QList<qint64> expected;
    // The step that asks to stop is itself reported and nothing after it: stopping at 2 gives 1,
    // 2.
    for (int step = 1; step <= (stopAt ? stopAt : total); ++step)
        expected << step;
    QCOMPARE(steps, expected);
    QCOMPARE(totals, QList<qint64>(expected.size(), total));
    // A stopped write leaves the old file as it was and nothing beside it.
    if (!written)
        QCOMPARE(readFile(fileName), QByteArray("old"));
    else if (name.endsWith(QLatin1String(".csv")))
        QCOMPARE(readFile(fileName), expectedCsv(kind));
    QCOMPARE(entries(own.path()), QStringList{name});
    // Text in memory reports nothing.
    steps.clear();
    // The callback is still set at this point, so the cleared list would show any call that csv()
    // made.
    QCOMPARE(writer.csv(Kind::Agents), expectedCsv(Kind::Agents));
    QCOMPARE(steps, QList<qint64>());
}

// The class is defined in a .cpp file, so the code moc generates for its Q_OBJECT has to be
// included below, after the definition.
QTEST_MAIN(TestTables)
#include "test_tables.moc"
