/*
 * Starts the built program as a child process in a fresh temporary folder and compares its exit
 * status and both output streams with rows of a table. One test lays recordings into that folder
 * and keeps the display settings it inherits; the other leaves the folder empty and takes the
 * display variables away, so that a program needing a display would fail. Both point the settings
 * and runtime folders at the temporary folder. The test process has no windows of its own.
 */
#include "recordingwriter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real program's command line: what it prints and how it ends. Cases
// that end in a box need a user and are played in the end-to-end test.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the rows of the slot named the same plus "_data", so the two names
    // must change together.
    void statuses_data();
    void statuses();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
};

void TestCommandLine::statuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    // -1: still running after a while, so it got to its event loop.
    QTest::addColumn<int>("status");
    // Both texts are prefixes of what the stream must hold, so help may go on after its first
    // line; an empty text demands an empty stream.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("help") << QStringList{"--help"} << 0
                          << "Usage: " ORVELLE_PROGRAM " [options] [FILE...]"
                          << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "orvelle " ORVELLE_VERSION "\n"
                             << "";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 1 << ""
                                    << "orvelle: Unknown option 'frobnicate'.\n";
    // None of these files is in the folder, so the row passes only when the limit is reported
    // ahead of any failure to open one.
    QTest::newRow("five files") << QStringList{"a.xml", "b.xml", "c.xml", "d.xml", "e.xml"} << 1
                                << ""
                                << "orvelle: 4 recordings at most\n";
    QTest::newRow("file") << QStringList{"recordings/clean.xml"} << -1 << ""
                          << "";
    // After "--" every argument is a file, even one the toolkit would take.
    QTest::newRow("a file named like a toolkit option, with a value")
        << QStringList{"--", "-platform", "recordings/clean.xml"} << -1 << ""
        << "";
    // The option has to count as a file to make five. Were the toolkit to swallow "-reverse", four
    // would remain, and with "-stylesheet" and its value three, both within the limit.
    for (const char *option : {"-reverse", "-stylesheet"})
        QTest::newRow(qPrintable(QStringLiteral("%1 among five files").arg(option)))
            << QStringList{"--", option, "a.xml", "b.xml", "c.xml", "d.xml"} << 1 << ""
            << "orvelle: 4 recordings at most\n";
    QTest::newRow("no file, default file present") << QStringList{} << -1 << ""
                                                   << "";
}

void TestCommandLine::statuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // Declared before the process, so that a failed check, which returns early, destroys and
    // thereby kills the program before its folder is removed.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkpath("recordings"));
    // The second name is the default file for the row without arguments; the third lets
    // "-platform" open as a recording.
    for (const char *name : {"recordings/clean.xml", "emotional_map.xml", "-platform"}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RecordingWriter::grid(3, 2));
    }

    QProcess program;
    program.setWorkingDirectory(folder.path());
    // Nothing but the program's own words on its streams, and no settings
    // of the user's touched.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt warns on standard error when XDG_RUNTIME_DIR is unset, which would spoil the rows that
    // expect silence.
    environment.insert("XDG_RUNTIME_DIR", folder.path());
    environment.insert("XDG_CONFIG_HOME", folder.path());
    program.setProcessEnvironment(environment);
    program.start(ORVELLE_PROGRAM, arguments);
    QVERIFY(program.waitForStarted());
    // A false result means the time ran out. That is the wanted outcome for a negative status,
    // hence the short wait; the long one merely bounds a hang.
    const bool ended = program.waitForFinished(status < 0 ? 1500 : 15000);
    if (status < 0) {
        QVERIFY2(!ended, program.readAllStandardError().constData());
        // The program is gone before the folder is, and the return skips the stream comparisons
        // for these rows.
        program.kill();
        program.waitForFinished();
        return;
    }
    QVERIFY(ended);
    // An exit code has meaning only after a normal exit, so a crash is ruled out first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    const QString printed = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.startsWith(out), qPrintable(printed));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(err.isEmpty() ? errors.isEmpty() : errors.startsWith(err), qPrintable(errors));
}

void TestCommandLine::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Null: no DISPLAY at all.
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("out");

    const QString usage = QStringLiteral("Usage: " ORVELLE_PROGRAM " [options] [FILE...]\n");
    const QString version = QStringLiteral("orvelle " ORVELLE_VERSION "\n");
    QTest::newRow("--help, no display") << QStringList{"--help"} << QString() << usage;
    QTest::newRow("-h, no display") << QStringList{"-h"} << QString() << usage;
    QTest::newRow("--version, no display") << QStringList{"--version"} << QString() << version;
    // Nothing listens there.
    QTest::newRow("--help, bad display") << QStringList{"--help"} << ":987" << usage;
    QTest::newRow("--version, bad display") << QStringList{"--version"} << ":987" << version;
    QTest::newRow("--help with a file, bad display")
        << QStringList{"a.xml", "--help"} << "nowhere:0" << usage;
}

// The toolkit's own platform, as a user's shell leaves it: the program must
// print and end before it needs a display.
void TestCommandLine::answersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(QString, out);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess program;
    program.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited QT_QPA_PLATFORM could choose a platform that needs no display, and the test
    // would then prove nothing.
    for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
        environment.remove(name);
    // Null and empty differ here: a null text leaves DISPLAY removed.
    if (!display.isNull())
        environment.insert("DISPLAY", display);
    environment.insert("XDG_RUNTIME_DIR", folder.path());
    environment.insert("XDG_CONFIG_HOME", folder.path());
    program.setProcessEnvironment(environment);
    program.start(ORVELLE_PROGRAM, arguments);
    QVERIFY(program.waitForFinished(15000));
    // Read ahead of the exit code check, so that a failure there can show what the program
    // complained about.
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, qPrintable(errors));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    const QString printed = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(printed.startsWith(out), qPrintable(printed));
}

// Creates a QCoreApplication, so the test itself runs where there is no display.
QTEST_GUILESS_MAIN(TestCommandLine)

#include "test_commandline.moc"
