/*
 * Checks how CSV text, folders and manifests become the conditions of a study, and which message
 * refuses bad input. Qt Test runs a test function once per row of the table its _data function
 * fills, so column names and types must agree between the two. The study tests write real files
 * into a TemporaryFolder, open them and compare strings, valid studies by way of describe(). The
 * macro on the last line registers the class with the shared test main.
 */
#include "test_study.h"

#include "csvreader.h"
#include "study.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include <QDir>
#include <QTest>

namespace {

// The same content for each recording, so that results differ only by file names, places and
// manifest rows.
const QByteArray recording("<orvelle/>");

// "condition: file file" per condition, files by name only.
QStringList describe(const Study &study)
{
    QStringList lines;
    for (const Study::Condition &condition : study.getConditions()) {
        QStringList names;
        for (const QString &file : condition.files)
            names << QFileInfo(file).fileName();
        lines << condition.name + QStringLiteral(": ") + names.join(QLatin1Char(' '));
    }
    return lines;
}

} // namespace

void TestStudy::csv_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("error");
    // The carriage returns must not stay in the fields, and "b.xml,1" counts as a row though no
    // line end follows it.
    QTest::newRow("plain, CRLF and a last line without its end")
        << QByteArray("file,rate\r\na.xml,0.5\r\nb.xml,1")
        << QList<QStringList>{{"file", "rate"}, {"a.xml", "0.5"}, {"b.xml", "1"}} << QString();
    // Inside quotes two quotes stand for one, so "say ""hi""" reads as say "hi"; commas and line
    // breaks there belong to the field.
    QTest::newRow("quotes, commas, doubled quotes and a line break in a field")
        << QByteArray("file,label\n\"a,1.xml\",\"say \"\"hi\"\"\"\nb.xml,\"two\nlines\"\n")
        << QList<QStringList>{{"file", "label"}, {"a,1.xml", "say \"hi\""}, {"b.xml", "two\nlines"}}
        << QString();
    // The literal is split after \xbf because a hex escape takes in every hex digit that follows,
    // and the f of "file" is one. The empty line gives no row, while "x.xml,," gives two empty
    // fields.
    QTest::newRow("empty fields and empty lines, a byte-order mark")
        << QByteArray("\xef\xbb\xbf"
                      "file,a,b\n\nx.xml,,\n")
        << QList<QStringList>{{"file", "a", "b"}, {"x.xml", "", ""}} << QString();
    QTest::newRow("a quote never closed")
        << QByteArray("file\n\"a.xml\nb.xml\n") << QList<QStringList>{}
        << QStringLiteral("line 2: a quoted field is never closed");
    QTest::newRow("text after a closing quote")
        << QByteArray("file\n\"a\"b.xml\n") << QList<QStringList>{}
        << QStringLiteral("line 2: text after a closing quote");
}

void TestStudy::csv()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, error);
    QList<QStringList> read;
    QString problem;
    QCOMPARE(CsvReader::parse(text, &read, &problem), error.isEmpty());
    QCOMPARE(problem, error);
    // On failure only the message is checked, not what parse() leaves in the rows.
    if (error.isEmpty())
        QCOMPARE(read, rows);
}

void TestStudy::folder()
{
    TemporaryFolder folder;
    // Written out of name order, r2 before r1 and b_high before a_low, so that the expected order
    // has to come from sorting.
    folder.write("runs/b_high/r2.xml", recording);
    folder.write("runs/b_high/r1.xml", recording);
    folder.write("runs/a_low/r3.xml", recording);
    folder.write("runs/own.xml", recording);
    folder.write("runs/notes.txt", "not a run");
    QDir(folder.path("runs")).mkpath("empty");
    folder.write("runs/other/readme.txt", "no recordings here");
    const Study study = Study::open(folder.path("runs"));
    QVERIFY2(study.isValid(), qPrintable(study.getError()));
    QCOMPARE(study.getName(), QStringLiteral("runs"));
    // The folder's own runs first, then the subfolders by name; those
    // without recordings are no condition.
    QCOMPARE(describe(study),
             (QStringList{"runs: own.xml", "a_low: r3.xml", "b_high: r1.xml r2.xml"}));
    // One condition index per run, in file order: own.xml is 0, r3.xml is 1, r1.xml and r2.xml are
    // both 2.
    QCOMPARE(study.conditionOfRuns(), (QList<int>{0, 1, 2, 2}));
    QCOMPARE(study.files().first(), folder.path("runs/own.xml"));
}

void TestStudy::manifest_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QStringList>("by");
    QTest::addColumn<QStringList>("conditions");
    // r1 and r4 agree in both parameters, r2 differs from them in exits only and r3 in panic only.
    // "1.0" must stay text to appear as panic=1.0.
    const QByteArray sweep("file,panic,exits\n"
                           "r1.xml,0.5,2\n"
                           "sub/r2.xml,0.5,4\n"
                           "r3.xml,1.0,2\n"
                           "r4.xml,0.5,2\n");
    QTest::newRow("every parameter column, values as written, first row first")
        << sweep << QStringList{}
        << QStringList{"panic=0.5, exits=2: r1.xml r4.xml", "panic=0.5, exits=4: r2.xml",
                       "panic=1.0, exits=2: r3.xml"};
    QTest::newRow("by one column")
        << sweep << QStringList{"panic"}
        << QStringList{"panic=0.5: r1.xml r2.xml r4.xml", "panic=1.0: r3.xml"};
    // The given order shapes the names only; conditions still follow their first rows, so r2's
    // comes before r3's.
    QTest::newRow("by two columns in the order given")
        << sweep << QStringList{"exits", "panic"}
        << QStringList{"exits=2, panic=0.5: r1.xml r4.xml", "exits=4, panic=0.5: r2.xml",
                       "exits=2, panic=1.0: r3.xml"};
    QTest::newRow("quotes and commas in values")
        << QByteArray("label,file\n\"calm, \"\"slow\"\"\",r1.xml\nfast,r2.xml\n") << QStringList{}
        << QStringList{"label=calm, \"slow\": r1.xml", "label=fast: r2.xml"};
    QTest::newRow("no parameter columns: one condition named after the manifest")
        << QByteArray("file\nr1.xml\nr2.xml\n") << QStringList{}
        << QStringList{"sweep: r1.xml r2.xml"};
}

void TestStudy::manifest()
{
    QFETCH(QByteArray, manifest);
    QFETCH(QStringList, by);
    QFETCH(QStringList, conditions);
    TemporaryFolder folder;
    for (const char *name : {"study/r1.xml", "study/sub/r2.xml", "study/r3.xml", "study/r4.xml"})
        folder.write(name, recording);
    // For the manifest that names r2.xml without its subfolder; the sweep names sub/r2.xml.
    folder.write("study/r2.xml", recording);
    // The working directory is the folder above study, so r1.xml is found only if names are
    // resolved from the manifest's own folder.
    const Study study = Study::open(folder.write("study/sweep.csv", manifest), by);
    QVERIFY2(study.isValid(), qPrintable(study.getError()));
    QCOMPARE(study.getName(), QStringLiteral("sweep"));
    QCOMPARE(describe(study), conditions);
}

void TestStudy::refused_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QStringList>("by");
    // "M" stands for the manifest's path, which is known only once refused() has written the file.
    QTest::addColumn<QString>("error");
    QTest::newRow("no file column") << QByteArray("path,rate\nr1.xml,1\n") << QStringList{}
                                    << QStringLiteral("M: no \"file\" column in the manifest");
    // The header counts as row 1, so the second recording is row 3.
    QTest::newRow("a missing file") << QByteArray("file\nr1.xml\ngone.xml\n") << QStringList{}
                                    << QStringLiteral("M: row 3: no file gone.xml");
    // Duplicates are recognised by the file meant, while the message quotes the name as written.
    QTest::newRow("a file given twice, however written")
        << QByteArray("file\nr1.xml\n./r1.xml\n") << QStringList{}
        << QStringLiteral("M: row 3: ./r1.xml is given twice");
    QTest::newRow("an unknown --by column")
        << QByteArray("file,rate\nr1.xml,1\n") << QStringList{"speed"}
        << QStringLiteral("M: no column \"speed\" in the manifest to group by");
    QTest::newRow("a row without its file") << QByteArray("file,rate\n,1\n") << QStringList{}
                                            << QStringLiteral("M: row 2 names no file");
    QTest::newRow("only a header") << QByteArray("file,rate\n") << QStringList{}
                                   << QStringLiteral("M: the manifest names no recordings");
    QTest::newRow("broken quoting") << QByteArray("file\n\"r1.xml\n") << QStringList{}
                                    << QStringLiteral("M: line 2: a quoted field is never closed");
}

void TestStudy::refused()
{
    QFETCH(QByteArray, manifest);
    QFETCH(QStringList, by);
    QFETCH(QString, error);
    TemporaryFolder folder;
    folder.write("r1.xml", recording);
    const QString path = folder.write("m.csv", manifest);
    const Study study = Study::open(path, by);
    QVERIFY(!study.isValid());
    QCOMPARE(study.getError(), QString(error).replace(QLatin1String("M:"), path + ':'));

    // path() creates nothing, so this folder does not exist.
    const Study empty = Study::open(folder.path("none"));
    QVERIFY(!empty.isValid());
    QDir(folder.path(".")).mkpath("nothing/sub");
    const Study nothing = Study::open(folder.path("nothing"));
    QCOMPARE(nothing.getError(),
             folder.path("nothing") +
                 QStringLiteral(": no recordings (*.xml) in the folder or its subfolders"));
}

ORVELLE_TEST_CLASS(TestStudy)
