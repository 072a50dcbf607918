#ifndef SIDEBYSIDERENDER_H
#define SIDEBYSIDERENDER_H

#include "frametimeindex.h"
#include "renderoptions.h"

#include <QPainter>
#include <QSize>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class MappingRawData;
class SpacialAndTemporalMapWidget;

// Several recordings as runs side by side on one clock, as the window shows
// them: one picture or movie of every map, each at the asked size under its
// caption (laid out by SideBySidePicture, as the window's exports are),
// their heat maps, and the runs' average emotions or shares in one CSV.
// Every recording is
// loaded before anything is written; when one fails nothing is written.
class SideBySideRender
{
public:
    explicit SideBySideRender(const RenderOptions &options);
    ~SideBySideRender();
    SideBySideRender(const SideBySideRender &) = delete;
    SideBySideRender &operator=(const SideBySideRender &) = delete;

    // Loads the recordings, makes every task's file; the exit status.
    int run();

private:
    using Maps = std::vector<std::unique_ptr<SpacialAndTemporalMapWidget>>;

    int picture(const RenderOptions::Step &step);
    int video(const RenderOptions::Step &step);
    // Every run's heat map, on one colour scale unless each is to have its own.
    int heatMaps(const RenderOptions::Step &step);
    // The runs' averages or shares, of everyone or of the group, as one CSV.
    int plotData(const RenderOptions::Step &step);
    Maps makeMaps(const QSize &size) const;
    // Every map shows the frame its run shows at that time.
    void showTime(Maps &maps, double time) const;
    void draw(QPainter &painter, Maps &maps, const QSize &mapSize, bool legend) const;
    // The maps as drawn now, side by side, into the step's picture.
    int writePicture(const RenderOptions::Step &step, Maps &maps, const QSize &size) const;

    RenderOptions options;
    QStringList captions;
    std::vector<std::unique_ptr<MappingRawData>> models;
    std::vector<QVector<double>> frameTimes;
    std::vector<FrameTimeIndex> frameIndexes;
};

#endif
