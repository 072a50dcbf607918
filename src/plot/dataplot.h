#ifndef DATAPLOT_H
#define DATAPLOT_H

#include "legendfitter.h"
#include "plotseries.h"
#include "seriesoperations.h"
#include "seriesstore.h"

#include <QColor>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <QWidget>
#include <qcustomplot.h>

#include <memory>
#include <vector>

class HoverReadout;
class QComboBox;
class QLabel;
class QMouseEvent;
class RevealFront;
class RevealGraph;

// A window that plots series over time and reveals them in step with the
// map: every point whose time is at or before the map's current time is
// shown, and a vertical line marks that time. The time axis zooms with the
// wheel around the pointer and pans by dragging; a click asks the map to
// seek there; hovering reads off the nearest point; a right click on a
// legend entry removes its series.
class DataPlot : public QWidget
{
    Q_OBJECT

public:
    explicit DataPlot(const QString &title, QWidget *parent = nullptr);
    ~DataPlot() override;

    // The title in the plot and of the window.
    void setTitle(const QString &title);
    // Emotions and averages: lines through the points, a marker on each.
    void addPointSeries(const PlotSeries &series);
    // A series of the same name grown longer: its new points join it, in
    // its look. A series the window does not hold is added, unless the user
    // removed it.
    void extendPointSeries(const PlotSeries &series);
    // New points of the series, as a run grows: each joins the series of its
    // name, in its look. A name the window does not hold is added (on the
    // level given, when levels has one per series) unless the user removed
    // it. A time axis that showed every point goes on showing every point.
    void appendSeries(const QList<PlotSeries> &points, const QList<PlotLevel> &levels = {});
    // Goals and beliefs: a step line on the description's level, which the
    // y axis labels with the description.
    void addLineSeries(const PlotSeries &series, const PlotLevel &level);
    // Shares: areas stacked from 0 in the order given, each filled in its
    // colour. The series keep their own values for the data and the
    // readout; only the drawing is stacked.
    void addStackedSeries(const QList<PlotSeries> &series);
    // New points of the stacked areas, the same frames in each: an area the
    // points do not name takes 0 in them, and a new name is stacked on top.
    void appendStacked(const QList<PlotSeries> &points);
    // Shares again: the stacked areas made anew from these series, as when a
    // run that grows brings a name to put below the ones on top.
    void replaceStacked(const QList<PlotSeries> &series);
    // Takes every series out, to be filled anew from a run read again as a
    // new window would be; the window keeps its place, title and legend place.
    void clearSeries();
    // Says in the window that its series are still being worked out.
    void setWaiting(bool waiting);
    // Levels handed out so far, so that goals added later take new ones.
    int levelsInUse() const;
    // Every series the window holds (revealed or not), in legend order,
    // with the colour it is drawn in.
    QList<PlotSeries> allSeries() const;
    // Writes the whole plot, axes and legend uncut, at least at its size on
    // screen: SVG or PDF by the name's suffix, otherwise a picture in the
    // format of the suffix (PNG when there is none). The pointer's mark is
    // left out.
    bool saveTo(const QString &fileName);

signals:
    void seekRequested(qreal time);

public slots:
    // Shows every point whose time is at or before time and moves the time
    // line there.
    void showInd(qreal time);
    void exportToImage();
    // Writes every series the window holds as CSV, in a file asked for.
    void saveData();
    void showAllInds();
    // Shows the whole time span of every series and the full value range.
    void fit();
    void zoomIn();
    void zoomOut();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // How the series at the same index of the store is drawn.
    struct Drawn
    {
        RevealGraph *graph;
        // The markers as shapes, for vector pictures; on screen they are
        // drawn from a picture of the same shape.
        QCPScatterStyle marker;
    };

    bool writePicture(const QString &fileName);
    // Adds points to the series at index in the order given, drawn at DRAWN
    // (a stacked area's top) and reading OWN; true when everything must be
    // redrawn.
    bool appendPoints(int index, const QVector<double> &times, const QVector<double> &drawn,
                      const QVector<double> &own);
    // A graph and a legend entry for the store's series at index, the first
    // one not drawn yet.
    void drawSeries(int index);
    // Draws a stacked series as a filled area on the one below (none: down
    // to 0).
    void styleAsArea(int index, QCPGraph *below);
    // The time axis spans every point, the value axis stays.
    void fitTimes();
    void addSeries(const PlotSeries &series, SeriesStore::Kind kind, const PlotLevel &level);
    // True when the points drawn must be settled by redrawing everything.
    bool reveal(int index);
    // Redraws every layer, with every revealed point settled, once the
    // window is next drawn.
    void redrawAll();
    // Markers as shapes (vector pictures) or as pictures of them (screen).
    void useVectorMarkers(bool vector);
    void removeSeries(QCPGraph *graph);
    void updateAxes();
    void placeLegend(LegendFitter::Place place);
    // Fits the legend to its share of the plot, gives the level texts room,
    // and keeps the plot from getting smaller than its texts need.
    void fitLayout();
    // Asks for fitLayout(): at once for a few series, otherwise once before
    // the plot is next drawn.
    void layOutSoon();
    void clicked(QMouseEvent *event);
    void hovered(QMouseEvent *event);
    void pressed(QMouseEvent *event);
    void zoomBy(double factor);

    QCustomPlot *plot;
    QCPTextElement *titleElement;
    QCPLayer *frontLayer;
    RevealFront *front;
    QCPItemStraightLine *timeLine;
    QLabel *readout;
    QComboBox *legendPlace;
    QSharedPointer<QCPAxisTickerText> levelTicker;
    SeriesStore store;
    // Per series of the store, at its index.
    std::vector<Drawn> drawn;
    std::vector<QCPGraph *> graphs;
    std::unique_ptr<LegendFitter> legend;
    std::unique_ptr<HoverReadout> hover;
    bool layoutPending = true;
    qreal shownTime;
    QPoint pressPosition;
};

#endif
