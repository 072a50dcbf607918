#ifndef HEATGRID_H
#define HEATGRID_H

#include <QPointF>
#include <QString>

#include <vector>

class FrameArrays;
class GroupExpression;
class MappingRawData;

// One value per cell of a grid laid over the area, from the agents of a
// window of frames. The longer side of the area gets the number of cells
// asked for, the shorter side as many as keep the cells about square (at
// least one). An agent falls in the cell the map draws it over: column
// floor(x / extent × columns), row floor(y / extent × rows), with the far
// edges in the last column and row; agents outside the area count nowhere.
// Columns count from the left, rows from the bottom.
class HeatGrid
{
public:
    enum class Kind
    {
        // Agents per cell per frame, averaged over the window's frames; 0
        // where none falls.
        Density,
        // The mean intensity of one emotion over the cell's agent-frames
        // that have it; intensities that are not a number are left out.
        Emotion,
        // The share of the cell's agent-frames whose strongest emotion, the
        // one the map colours the agent by, is the one named.
        Strongest
    };
    struct Measure
    {
        Kind kind = Kind::Density;
        QString emotion;
    };

    static constexpr int DefaultCells = 40;
    static constexpr int MinimumCells = 5;
    static constexpr int MaximumCells = 400;

    // Reads "density", "emotion:NAME" or "strongest:NAME"; false with a
    // one-line reason in *error for anything else.
    static bool parseMeasure(const QString &text, Measure *measure, QString *error = nullptr);

    // An invalid grid without an error message.
    HeatGrid() = default;
    // Over the frames firstFrame to lastFrame, both included, counting only
    // the agents the group matches when one is given. Problems (an area
    // without extent, a window without frames, a cell count out of range)
    // give an invalid grid with the reason.
    static HeatGrid compute(const MappingRawData &data, const Measure &measure, int firstFrame,
                            int lastFrame, int cells = DefaultCells,
                            const GroupExpression *group = nullptr);
    // The same into this grid, keeping its memory: a layer that recomputes
    // its grid every frame then allocates nothing.
    void recompute(const MappingRawData &data, const Measure &measure, int firstFrame,
                   int lastFrame, int cells = DefaultCells, const GroupExpression *group = nullptr);

    bool isValid() const { return error.isEmpty() && columns > 0; }
    QString getError() const { return error; }
    int getColumns() const { return columns; }
    int getRows() const { return rows; }

    // Not a number where the cell has no value, and outside the grid.
    double valueAt(int column, int row) const;
    bool hasValue(int column, int row) const;
    // Row after row from the bottom, each from the left.
    const std::vector<double> &getValues() const { return values; }

    // False when the position lies outside the area (or the grid is invalid).
    bool cellOf(const QPointF &position, int *column, int *row) const;

private:
    // Adds the frames' rows up per cell, for density or the strongest
    // emotion over every agent.
    void addRows(const FrameArrays &arrays, const Measure &measure, int firstFrame, int lastFrame);
    // The sums made means, shares or agents per frame.
    void finish(const Measure &measure, int firstFrame, int lastFrame);
    void fail(const QString &reason);

    int columns = 0;
    int rows = 0;
    QPointF extent;
    std::vector<double> values;
    // The agent-frames per cell behind a mean or a share, kept between
    // computations for the same reason as the values.
    std::vector<int> counts;
    QString error;
};

#endif
