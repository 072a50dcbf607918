/*
 * Shows the runs of a study as bands that grow while the runs are being summarised. A finished run
 * or a new measure leads to refresh(), which computes the bands, passes them to the plot and
 * rebuilds the emotion list, ending in showChosen(). Ticking an emotion or changing the difference
 * needs only that last step, as the bands stay the same. Conditions and emotions are passed to the
 * plot as indices, so the boxes and the list must keep the order of the data behind them.
 */
#include "studywindow.h"

#include "studyplot.h"
#include "studyrunreader.h"
#include "studysummariser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Bands are made again at most this often while runs are read.
constexpr int refreshMilliseconds = 150;

} // namespace

StudyWindow::StudyWindow(const Study &study, QWidget *parent)
    : QWidget(parent), study(study), conditionOf(study.conditionOfRuns()),
      reader(new StudySummariser(study.files(), StudyRunReader::reader(), 0, this)),
      studyPlot(new StudyPlot(this)), measure(new QComboBox(this)), emotions(new QListWidget(this)),
      runsShown(new QCheckBox(tr("&Runs"), this)),
      difference(new QCheckBox(tr("&Difference"), this)), conditionA(new QComboBox(this)),
      conditionB(new QComboBox(this)), progress(new QProgressBar(this)),
      progressLabel(new QLabel(this)), cancel(new QPushButton(tr("Cancel"), this)),
      refreshSoon(new QTimer(this))
{
    // With a parent, a QWidget would otherwise be drawn inside it instead of as a window of its
    // own.
    setWindowFlag(Qt::Window);
    setWindowTitle(tr("Study: %1 - Orvelle").arg(study.getName()));
    for (const Study::Condition &condition : study.getConditions())
        conditionNames << condition.name;

    // chosenMeasure() goes by position, so Shares must stay at index 0 and Average at 1.
    measure->addItem(tr("Shares"));
    measure->addItem(tr("Average"));
    measure->setToolTip(tr("Shares: the share of agents whose strongest emotion each is. "
                           "Average: the mean intensity over the agents that have it."));
    runsShown->setChecked(true);
    runsShown->setToolTip(tr("Each run as a faint line; a click on one opens it beside the "
                             "others at that time."));
    conditionA->addItems(conditionNames);
    conditionB->addItems(conditionNames);
    // The difference starts as first minus second condition; with a single condition both boxes
    // show the same one and are disabled below.
    conditionB->setCurrentIndex(conditionNames.size() > 1 ? 1 : 0);
    difference->setToolTip(tr("The mean of the first condition minus that of the second, with "
                              "Welch's 95 % interval."));
    const bool several = conditionNames.size() > 1;
    // The casts give the braced list one element type, which the loop needs to deduce it from a
    // check box and two combo boxes.
    for (QWidget *control : {static_cast<QWidget *>(difference), static_cast<QWidget *>(conditionA),
                             static_cast<QWidget *>(conditionB)})
        control->setEnabled(several);
    emotions->setMaximumWidth(180);
    progress->setRange(0, int(study.runCount()));
    progress->setTextVisible(false);
    progress->setMaximumWidth(240);

    auto *controls = new QHBoxLayout;
    controls->addWidget(new QLabel(tr("Measure"), this));
    controls->addWidget(measure);
    controls->addWidget(runsShown);
    controls->addSpacing(16);
    controls->addWidget(difference);
    controls->addWidget(conditionA);
    controls->addWidget(new QLabel(QStringLiteral("\u2212"), this));
    controls->addWidget(conditionB);
    controls->addStretch();
    auto *middle = new QHBoxLayout;
    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(tr("Emotions"), this));
    side->addWidget(emotions);
    middle->addLayout(side);
    middle->addWidget(studyPlot, 1);
    auto *status = new QHBoxLayout;
    status->addWidget(progress);
    status->addWidget(progressLabel, 1);
    status->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(middle, 1);
    layout->addLayout(status);
    studyPlot->setTitle(tr("Study: %1").arg(study.getName()));
    resize(1000, 640);

    refreshSoon->setSingleShot(true);
    refreshSoon->setInterval(refreshMilliseconds);
    connect(refreshSoon, &QTimer::timeout, this, &StudyWindow::refresh);
    connect(reader, &StudySummariser::runDone, this, [this] {
        showProgress();
        // A running timer is not restarted: if runs finished every 50 ms, restarting would put off
        // the refresh until they stopped, while this way it comes about 150 ms after the first of
        // them.
        if (!refreshSoon->isActive())
            refreshSoon->start();
    });
    connect(reader, &StudySummariser::finished, this, [this] {
        // The refresh that follows covers all the summaries, so a pending one would only repeat
        // the work.
        refreshSoon->stop();
        refresh();
        showProgress();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // The refresh timer is left alone here, so runs summarised just before the click can still
        // reach the plot.
        reader->cancel();
        showProgress();
    });
    connect(measure, qOverload<int>(&QComboBox::currentIndexChanged), this, &StudyWindow::refresh);
    connect(emotions, &QListWidget::itemChanged, this, &StudyWindow::showChosen);
    connect(runsShown, &QCheckBox::toggled, studyPlot, &StudyPlot::setRunsShown);
    for (QComboBox *box : {conditionA, conditionB})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &StudyWindow::showChosen);
    connect(difference, &QCheckBox::toggled, this, &StudyWindow::showChosen);
    // The plot gives a run's index, which is looked up in the study's file list; value() yields an
    // empty name for an index out of range. this->study is the window's own copy, as the bare name
    // would mean the constructor's parameter.
    connect(studyPlot, &StudyPlot::runClicked, this, [this](int run, double time) {
        emit runRequested(this->study.files().value(run), time);
    });
    showProgress();
    // Started last, once every signal is connected and the first progress text is set.
    reader->start();
}

StudyWindow::~StudyWindow() = default;

// doneCount() includes runs that failed, so those with a problem are subtracted to get the runs
// really read. With 6 of 10 done and 1 of them failed, the text says "6 of 10" while reading but
// "5 of 10 runs read" after a cancel. Cancelled is tested first and so wins over finished.
QString StudyWindow::progressText() const
{
    int unread = 0;
    for (qsizetype i = 0; i < reader->runCount(); ++i)
        unread += reader->problem(i).isEmpty() ? 0 : 1;
    const qsizetype read = reader->doneCount() - unread;
    QString text =
        reader->isCancelled()
            ? tr("Cancelled: %1 of %2 runs read").arg(read).arg(reader->runCount())
        : reader->isFinished()
            ? tr("%1 runs read").arg(read)
            : tr("Reading runs: %1 of %2").arg(reader->doneCount()).arg(reader->runCount());
    if (unread == 1)
        text += tr("; 1 run could not be read and is left out");
    else if (unread > 1)
        text += tr("; %1 runs could not be read and are left out").arg(unread);
    return text;
}

void StudyWindow::refresh()
{
    shownBands =
        StudyBands::compute(conditionNames, conditionOf, reader->summaries(), chosenMeasure());
    studyPlot->setStudy(shownBands, reader->summaries(), conditionOf);
    showEmotions();
}

void StudyWindow::showEmotions()
{
    // Filling the list would otherwise emit itemChanged for each item and run showChosen() on a
    // half-built list. The block lasts to the end of the method, hence the direct call there.
    const QSignalBlocker quiet(emotions);
    QStringList checked;
    for (int i = 0; i < emotions->count(); ++i) {
        // Ticks are kept by name, because an emotion's row can shift when new ones join.
        if (emotions->item(i)->checkState() == Qt::Checked)
            checked << emotions->item(i)->text();
    }
    // Must be read before clear(). It is true until a refresh has found some emotion, so a user
    // who unticks everything does not get the first one ticked again.
    const bool first = emotions->count() == 0;
    emotions->clear();
    for (const QString &name : shownBands.getEmotions()) {
        // Given the list as parent, the item is added at once, so count() is already 1 when the
        // first emotion is tested below.
        auto *item = new QListWidgetItem(name, emotions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The first emotion is drawn until others are chosen.
        const bool on = checked.contains(name) || (first && emotions->count() == 1);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    showChosen();
}

void StudyWindow::showChosen()
{
    // Rows were filled in the order of shownBands.getEmotions(), so a row number is also the
    // emotion's index there.
    QList<int> chosen;
    for (int i = 0; i < emotions->count(); ++i) {
        if (emotions->item(i)->checkState() == Qt::Checked)
            chosen << i;
    }
    studyPlot->setEmotions(chosen);
    // The box indices are condition indices, as both boxes were filled from conditionNames; -1 for
    // both stands for no difference.
    if (difference->isChecked())
        studyPlot->setDifference(conditionA->currentIndex(), conditionB->currentIndex());
    else
        studyPlot->setDifference(-1, -1);
}

void StudyWindow::showProgress()
{
    progress->setValue(int(reader->doneCount()));
    const bool reading = !reader->isFinished() && !reader->isCancelled();
    progress->setVisible(reading);
    cancel->setVisible(reading);
    progressLabel->setText(progressText());
    QStringList problems;
    for (qsizetype i = 0; i < reader->runCount(); ++i) {
        if (!reader->problem(i).isEmpty())
            problems << reader->problem(i);
    }
    // One line for each failed run; without any, the empty text removes the tool tip.
    progressLabel->setToolTip(problems.join(QLatin1Char('\n')));
}

RunSummary::Measure StudyWindow::chosenMeasure() const
{
    return measure->currentIndex() == 1 ? RunSummary::Measure::Average
                                        : RunSummary::Measure::Shares;
}
