// The window's Export Table: each format as the command line writes it, the
// kind and file questions, Cancel, and a target that cannot be written.
#include "dialogprompts.h"
#include "exporttesthelpers.h"
#include "orvelleactions.h"
#include "orvellemainwindow.h"
#include "prompts.h"
#include "recordingwriter.h"
#include "tableexport.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Answers the kind question and the save dialog with prepared answers, and
// notes what was asked and warned.
class FakePrompts : public Prompts
{
public:
    // Every call is noted before it is answered, so a test can count the file questions even when
    // the answer is empty.
    QString saveFileName(QWidget *, const QString &caption, const QString &filter,
                         QString *selectedFilter, const QString &suggestedName) override
    {
        captions << caption;
        suggested << suggestedName;
        filters << filter;
        // The pointer is optional, so it is written only when given. An empty chosenFilter, the
        // default, reports no filter.
        if (selectedFilter)
            *selectedFilter = chosenFilter;
        // The default empty name stands for a save dialog that was dismissed; "no file" below
        // relies on that.
        return fileName;
    }
    // Only the text is kept. The tests count the entries, so an export that went well or was
    // cancelled must leave this list empty.
    void warn(QWidget *, const QString &, const QString &text) override { warnings << text; }
    // The answer is a position in items, or -1 for no choice. The caption goes into the same list
    // as the save dialog's, so a complete run of both questions leaves two entries there, the kind
    // question's first.
    int chooseItem(QWidget *, const QString &caption, const QString &label,
                   const QStringList &items) override
    {
        captions << caption;
        labels << label;
        choices << items;
        return kind;
    }

    // Index into TableWriter::kindNames(). The default of -1 gives up at the first question, so a
    // test that wants the file question has to set it.
    int kind = -1;
    QString fileName;
    QString chosenFilter;
    // One entry for each file question, so its size tells whether the export got that far.
    QStringList filters;
    QStringList captions;
    QStringList labels;
    QStringList suggested;
    // One list of items for each kind question.
    QList<QStringList> choices;
    QStringList warnings;
};

// Presses the export's Cancel once it has made progress.
class Canceller : public QObject
{
public:
    // Has to exist before the export starts: trigger() does not return until the export is over,
    // so the click can only come from a timer that fires while the export handles events.
    Canceller()
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                // The test has no pointer to the progress dialog, so it is searched for at each
                // timeout. The cast gives null for the other windows, and a value above 0 means
                // that writing has begun.
                auto *progress = qobject_cast<QProgressDialog *>(widget);
                // The load's progress has a Cancel too; it is not this one.
                if (!progress || progress->windowTitle() != QLatin1String("Export Table") ||
                    pressed || progress->value() <= 0)
                    continue;
                // Set before the click, so a timeout that fires while the click is still being
                // handled does not press again.
                pressed = true;
                progress->findChild<QPushButton *>()->click();
            }
        });
        timer.start(5);
    }
    // Lets the test tell a cancelled export from one that ended before the timer caught it.
    bool pressed = false;

private:
    QTimer timer;
};

// A missing or unreadable file gives the same empty result as an empty one. Callers have to check
// for emptiness before comparing, or two missing files would count as equal.
QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The exporting tests share one pattern: write a recording into a temporary folder of their own,
// prepare a FakePrompts, run exportFrom, then check what was asked and warned and which files the
// folder holds.
class TestTableExport : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each data row. The FakePrompts lives on the stack of the test that
    // installed it, so the pointer must not stay installed for the next one.
    void cleanup() { Prompts::install(nullptr); }
    void formatsEqualTheCommandLine_data();
    void formatsEqualTheCommandLine();
    void everyTableOffersOnlyADatabase();
    void questionsNameTheRunAndSuggestAFile_data();
    void questionsNameTheRunAndSuggestAFile();
    void unansweredQuestionsWriteNothing_data();
    void unansweredQuestionsWriteNothing();
    void cancelLeavesNoFile();
    void unwritableTargetIsReported_data();
    void unwritableTargetIsReported();
    void notWhileLoading();
    void dialogChoiceIsTheItemPicked_data();
    void dialogChoiceIsTheItemPicked();

private:
    // Exports from a window on recording through the File menu.
    static void exportFrom(const QString &recording, FakePrompts &prompts);
};

// The window lives only as long as this call, so the whole export has to be over when it returns.
// The callers look at the files and at prompts straight afterwards, without waiting.
void TestTableExport::exportFrom(const QString &recording, FakePrompts &prompts)
{
    OrvelleMainWindow window(recording);
    QVERIFY2(!window.startOutcome().failed, qPrintable(window.startOutcome().problem));
    // The window installs the desktop's dialogs; the test answers instead.
    Prompts::install(&prompts);
    QAction *action = window.getActions()->getExportTableAction();
    QVERIFY(action->isEnabled());
    // Runs the export directly, both questions included, so prompts has to be installed and filled
    // in before this line.
    action->trigger();
}

// The answer is what the save dialog returns and written is the file expected from it. They differ
// only where the answer has no suffix and the filter has to supply one.
void TestTableExport::formatsEqualTheCommandLine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");

    QTest::newRow("agents as CSV") << "agents"
                                   << "table.csv"
                                   << ""
                                   << "table.csv";
    QTest::newRow("emotions as gzip") << "emotions"
                                      << "table.csv.gz"
                                      << ""
                                      << "table.csv.gz";
    // The name "table" says nothing about the format, so the suffix comes from the filter's
    // pattern: *.csv.gz makes it table.csv.gz.
    QTest::newRow("frames, suffix from the filter") << "frames"
                                                    << "table"
                                                    << "Compressed CSV Files (*.csv.gz)"
                                                    << "table.csv.gz";
    QTest::newRow("goals into a database") << "goals"
                                           << "table.sqlite"
                                           << ""
                                           << "table.sqlite";
    QTest::newRow("every table") << "all"
                                 << "table.sqlite"
                                 << ""
                                 << "table.sqlite";
}

// Exports once through the window and once with the command line program from the same recording,
// then compares the two files byte for byte. This holds only while the gzip and SQLite output
// contain nothing that changes from run to run, such as a time of writing.
void TestTableExport::formatsEqualTheCommandLine()
{
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    QFETCH(QString, filter);
    QFETCH(QString, written);

    TemporaryFolder folder;
    // The recording holds what is awkward in a table: a comma and quotes inside a belief, a comma
    // in an agent's name, a letter outside ASCII, agents that come and go, and a last frame
    // without agents.
    const QString recording =
        folder.write(QStringLiteral("run.xml"),
                     RecordingWriter::fromFrameLines(
                         {QStringLiteral("0: a happy=0.2 fear=0.7 +find_food ~lake,_\"deep\" | "
                                         "b,1 sad=1"),
                          QStringLiteral("0.5: a happy=0.9 | zoë"), QStringLiteral("1.25:")}));
    FakePrompts prompts;
    // A name that is not in the list gives -1, which FakePrompts plays as a cancelled question;
    // the check for an empty table below would then fail.
    prompts.kind = int(TableWriter::kindNames().indexOf(kind));
    prompts.fileName = folder.path(answer);
    prompts.chosenFilter = filter;
    exportFrom(recording, prompts);
    QCOMPARE(prompts.warnings, QStringList());

    // The prefix keeps the two results apart in one folder, and the unchanged suffix asks the
    // program for the same format.
    const QString expected = folder.path(QStringLiteral("render-") + written);
    QProcess render;
    render.start(QStringLiteral(ORVELLE_RENDER),
                 {recording, QStringLiteral("--table"), kind, QStringLiteral("-o"), expected});
    // False after a minute, and also when the program could not be started, so the exit code is
    // read only from a finished run.
    QVERIFY(render.waitForFinished(60000));
    QCOMPARE(render.exitCode(), 0);
    const QByteArray table = contents(folder.path(written));
    // Without this check, two files that are both missing would compare as equal.
    QVERIFY(!table.isEmpty());
    QCOMPARE(table, contents(expected));
    // Nothing else is left beside them.
    QCOMPARE(
        entries(QFileInfo(recording).path()),
        QStringList({QStringLiteral("render-") + written, QStringLiteral("run.xml"), written}));
}

// A database is the only format that holds all tables, so with "all" the save dialog offers that
// filter alone. The answer "tables" has no suffix and chosenFilter is empty, yet the file has to
// become tables.sqlite.
void TestTableExport::everyTableOffersOnlyADatabase()
{
    TemporaryFolder folder;
    const QString recording = folder.write(
        QStringLiteral("run.xml"), RecordingWriter::fromFrameLines({QStringLiteral("0: a")}));
    FakePrompts prompts;
    prompts.kind = int(TableWriter::kindNames().indexOf(QStringLiteral("all")));
    prompts.fileName = folder.path(QStringLiteral("tables"));
    exportFrom(recording, prompts);
    QCOMPARE(prompts.choices.size(), 1);
    QCOMPARE(prompts.choices.first(), TableExport::kindLabels());
    QCOMPARE(prompts.filters, QStringList{QStringLiteral("SQLite Databases (*.sqlite)")});
    // The size of a missing file is 0, so this covers both that the file exists and that it has
    // content.
    QVERIFY(QFileInfo(folder.path(QStringLiteral("tables.sqlite"))).size() > 0);
}

// Only the last suffix of walk.2.xml is dropped, which leaves walk.2 as the base. A single table
// adds its kind, as in walk.2-agents.csv; all tables together add none.
void TestTableExport::questionsNameTheRunAndSuggestAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("suggested");
    QTest::newRow("agents") << "agents"
                            << "walk.2-agents.csv";
    QTest::newRow("frames") << "frames"
                            << "walk.2-frames.csv";
    QTest::newRow("every table") << "all"
                                 << "walk.2.sqlite";
}

// fileName stays empty, so the export stops at the save dialog, by which time both questions and
// the suggested name have been noted.
void TestTableExport::questionsNameTheRunAndSuggestAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, suggested);
    TemporaryFolder folder;
    const QString recording = folder.write(
        QStringLiteral("walk.2.xml"), RecordingWriter::fromFrameLines({QStringLiteral("0: a")}));
    FakePrompts prompts;
    prompts.kind = int(TableWriter::kindNames().indexOf(kind));
    exportFrom(recording, prompts);
    QCOMPARE(prompts.suggested, QStringList{suggested});
    QCOMPARE(prompts.captions.size(), 2);
    for (const QString &caption : std::as_const(prompts.captions))
        QCOMPARE(caption, QStringLiteral("Export Table of walk.2.xml"));
    // Only the beginning is compared, so the label may go on after the question.
    QVERIFY2(prompts.labels.first().startsWith(QStringLiteral("Which table of walk.2.xml?")),
             qPrintable(prompts.labels.first()));
}

// Kind -1 ends the export before the file question. Kind 0 is a valid choice and reaches it, where
// the empty fileName ends it.
void TestTableExport::unansweredQuestionsWriteNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fileAsked");
    QTest::newRow("no kind") << -1 << false;
    QTest::newRow("no file") << 0 << true;
}

void TestTableExport::unansweredQuestionsWriteNothing()
{
    QFETCH(int, kind);
    QFETCH(bool, fileAsked);
    TemporaryFolder folder;
    const QString recording = folder.write(
        QStringLiteral("run.xml"), RecordingWriter::fromFrameLines({QStringLiteral("0: a")}));
    FakePrompts prompts;
    prompts.kind = kind;
    exportFrom(recording, prompts);
    QCOMPARE(prompts.filters.size(), fileAsked ? 1 : 0);
    QCOMPARE(prompts.warnings, QStringList());
    QCOMPARE(entries(QFileInfo(recording).path()), QStringList{QStringLiteral("run.xml")});
}

// The recording has to be large enough for the export to outlast a few of the Canceller's 5 ms
// timeouts, or there is nothing left to cancel.
void TestTableExport::cancelLeavesNoFile()
{
    TemporaryFolder folder;
    const QString recording =
        folder.write(QStringLiteral("big.xml"), RecordingWriter::grid(2000, 40));
    FakePrompts prompts;
    prompts.kind = int(TableWriter::kindNames().indexOf(QStringLiteral("all")));
    prompts.fileName = folder.path(QStringLiteral("big.sqlite"));
    Canceller user;
    exportFrom(recording, prompts);
    // Checked first, so that an export too quick to be cancelled is not mistaken for one that left
    // its file behind.
    QVERIFY(user.pressed);
    // Cancel is the user's own choice, so it must not bring up a warning.
    QCOMPARE(prompts.warnings, QStringList());
    QCOMPARE(entries(QFileInfo(recording).path()), QStringList{QStringLiteral("big.xml")});
}

// Nobody can create files in /proc on Linux, not even root, so the first row also holds where
// tests run as root. One row asks for CSV and the other for a database, so both ways of writing
// have to report their failure.
void TestTableExport::unwritableTargetIsReported_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("a folder without write access") << "/proc/table.csv";
    QTest::newRow("a missing folder") << "missing/folder/table.sqlite";
}

void TestTableExport::unwritableTargetIsReported()
{
    QFETCH(QString, target);
    TemporaryFolder folder;
    const QString recording = folder.write(
        QStringLiteral("run.xml"), RecordingWriter::fromFrameLines({QStringLiteral("0: a")}));
    FakePrompts prompts;
    prompts.kind = 0;
    // A relative target is placed in the temporary folder, where its parent folders do not exist.
    prompts.fileName = QDir::isAbsolutePath(target) ? target : folder.path(target);
    exportFrom(recording, prompts);
    QCOMPARE(prompts.warnings.size(), 1);
    // The warning has to name the full path, so the user can see which file was meant.
    QVERIFY2(prompts.warnings.first().contains(prompts.fileName),
             qPrintable(prompts.warnings.first()));
    QCOMPARE(entries(QFileInfo(recording).path()), QStringList{QStringLiteral("run.xml")});
}

// Switches the loading state by hand instead of loading, which makes both changes of the action
// immediate and free of timing.
void TestTableExport::notWhileLoading()
{
    TemporaryFolder folder;
    const QString recording = folder.write(
        QStringLiteral("run.xml"), RecordingWriter::fromFrameLines({QStringLiteral("0: a")}));
    OrvelleMainWindow window(recording);
    OrvelleActions *actions = window.getActions();
    QVERIFY(actions->getExportTableAction()->isEnabled());
    // A load that ends could replace the run being written.
    actions->setLoading(true);
    QVERIFY(!actions->getExportTableAction()->isEnabled());
    actions->setLoading(false);
    QVERIFY(actions->getExportTableAction()->isEnabled());
}

// A picked of -1 leaves the dialog as it opened, so accepting it gives the first item. The last
// row picks the third item and then rejects, which has to give -1 and not 2.
void TestTableExport::dialogChoiceIsTheItemPicked_data()
{
    QTest::addColumn<int>("picked");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("chosen");
    QTest::newRow("the third") << 2 << true << 2;
    QTest::newRow("the first, as offered") << -1 << true << 0;
    QTest::newRow("cancelled") << 2 << false << -1;
}

// Tests the real dialog behind chooseItem. That call blocks until the dialog closes, so the timer
// plays the user from inside the dialog's own event loop.
void TestTableExport::dialogChoiceIsTheItemPicked()
{
    QFETCH(int, picked);
    QFETCH(bool, accepted);
    QFETCH(int, chosen);
    const QStringList items = TableExport::kindLabels();
    QStringList shown;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        // Null until the dialog is up; the next timeout then tries again.
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = dialog->comboBoxItems();
        if (picked >= 0)
            dialog->setTextValue(items.at(picked));
        if (accepted)
            dialog->accept();
        else
            dialog->reject();
    });
    user.start(10);
    QWidget parent;
    QCOMPARE(DialogPrompts::instance()->chooseItem(&parent, QStringLiteral("Export Table"),
                                                   QStringLiteral("Which?"), items),
             chosen);
    // Stays empty unless the dialog was really seen, so this also proves that the answer came from
    // it.
    QCOMPARE(shown, items);
}

ORVELLE_TEST_CLASS(TestTableExport)
#include "test_tableexport.moc"
