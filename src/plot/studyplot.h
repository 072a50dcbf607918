#ifndef STUDYPLOT_H
#define STUDYPLOT_H

#include "runsummary.h"
#include "studybands.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class QCPAxisRect;
class QCPGraph;
class QCPItemStraightLine;
class QCPTextElement;
class QCustomPlot;
class QMouseEvent;
class QPainter;

// A study drawn over time: for each condition and chosen emotion a band,
// the mean as a line and its 95 % interval shaded in the condition's
// colour; each run of the study as a faint line of its condition's colour
// (switchable); below, when two conditions are chosen, the difference of
// their means with Welch's interval; a line at the clock's time. Emotions
// differ by line style. The same drawing goes to the screen and to
// pictures.
class StudyPlot : public QWidget
{
    Q_OBJECT

public:
    explicit StudyPlot(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // The bands, and the runs they were made of: run i is summaries[i] of
    // condition conditionOf[i]; an empty summary draws no line.
    void setStudy(const StudyBands &bands, const QList<RunSummary> &summaries,
                  const QList<int> &conditionOf);
    // Indexes into the bands' emotions; those out of range are ignored.
    void setEmotions(const QList<int> &emotions);
    void setRunsShown(bool shown);
    // Mean of condition a minus mean of condition b; -1 for either hides it.
    void setDifference(int a, int b);

    // The colour every view of a study gives a condition.
    static QColor conditionColor(int condition);

    // What is drawn now, for tests and the window's texts.
    int bandCount() const { return bands; }
    int runLineCount() const { return int(runGraphs.size()); }
    bool showsDifference() const { return differenceRect != nullptr; }
    // Not a number before the clock has a time.
    double shownTime() const { return time; }
    // The plot drawn into the rectangle (0, 0, size) of the painter, at
    // least as large as its texts need.
    void draw(QPainter &painter, const QSize &size);
    // The pixel where a run's line passes at a time, in this widget; for
    // tests that click one. Null point when the run has no line there.
    QPoint runPoint(int run, double time) const;

signals:
    // The user clicked a run's line: the run's index and the time there.
    void runClicked(int run, double time);

public slots:
    // Moves the line at the clock's time.
    void showTime(double time);

private:
    // Draws everything again from what it was given.
    void rebuild();
    void addBand(int condition, int emotion, int styleIndex);
    void addRunLines(int emotion);
    void addDifference(int emotion, int styleIndex);
    QCPGraph *newGraph(QCPAxisRect *rect, const QColor &color, Qt::PenStyle style, double width);
    void placeTimeLines();
    void released(QMouseEvent *event);

    QCustomPlot *plot;
    QCPTextElement *titleElement;
    QCPAxisRect *differenceRect = nullptr;
    QList<QPointer<QCPItemStraightLine>> timeLines;
    StudyBands study;
    QList<RunSummary> summaries;
    QList<int> conditionOf;
    QList<int> emotions{0};
    bool runsShown = true;
    int differenceA = -1;
    int differenceB = -1;
    double time;
    int bands = 0;
    // The runs' lines and which run each one draws.
    QList<QCPGraph *> runGraphs;
    QList<int> runOfGraph;
    // Where the last press was: a drag that pans is no click.
    QPointF pressedAt;
};

#endif
