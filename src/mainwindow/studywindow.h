#ifndef STUDYWINDOW_H
#define STUDYWINDOW_H

#include "runsummary.h"
#include "study.h"
#include "studybands.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class StudyPlot;
class StudySummariser;

// A study in a window of its own, titled "Study: NAME - Orvelle": the bands
// of every condition for the chosen measure and emotions, each run as a
// faint line (switchable), the difference of two chosen conditions, and the
// progress of reading the runs, each band growing as its runs are
// summarised; Cancel keeps what is done. A click on a run's line asks for
// that run at that time.
class StudyWindow : public QWidget
{
    Q_OBJECT

public:
    // Starts reading the study's runs at once, on every core.
    explicit StudyWindow(const Study &study, QWidget *parent = nullptr);
    ~StudyWindow() override;

    const Study &getStudy() const { return study; }
    StudyPlot *plot() const { return studyPlot; }
    StudySummariser *summariser() const { return reader; }
    const StudyBands &bands() const { return shownBands; }
    QComboBox *measureBox() const { return measure; }
    QListWidget *emotionList() const { return emotions; }
    QCheckBox *runsBox() const { return runsShown; }
    QCheckBox *differenceBox() const { return difference; }
    QComboBox *differenceBoxA() const { return conditionA; }
    QComboBox *differenceBoxB() const { return conditionB; }
    QPushButton *cancelButton() const { return cancel; }
    // "Read N of M runs", and what could not be read.
    QString progressText() const;

signals:
    // The run of that file at that time, clicked on its line.
    void runRequested(const QString &file, double time);

private:
    // The bands made again from every run summarised so far.
    void refresh();
    // New emotions join the list; the checked ones are drawn.
    void showEmotions();
    void showChosen();
    void showProgress();
    RunSummary::Measure chosenMeasure() const;

    Study study;
    QList<int> conditionOf;
    QStringList conditionNames;
    StudySummariser *reader;
    StudyPlot *studyPlot;
    QComboBox *measure;
    QListWidget *emotions;
    QCheckBox *runsShown;
    QCheckBox *difference;
    QComboBox *conditionA;
    QComboBox *conditionB;
    QProgressBar *progress;
    QLabel *progressLabel;
    QPushButton *cancel;
    QTimer *refreshSoon;
    StudyBands shownBands;
};

#endif
