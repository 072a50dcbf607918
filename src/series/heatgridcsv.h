#ifndef HEATGRIDCSV_H
#define HEATGRIDCSV_H

#include <QByteArray>
#include <QString>

class HeatGrid;

// A heat grid as comma-separated values: the header "i,j,value", then every
// cell once, row after row from the bottom (j) and within a row from the
// left (i), both counted from 0. The value is empty where the cell has none
// and otherwise in the shortest form that reads back as the same double.
class HeatGridCsv
{
public:
    // The header alone for an invalid grid.
    static QByteArray toCsv(const HeatGrid &grid);
    // False with a one-line reason in *error when the grid is invalid or the
    // file could not be written; a file is written whole or not at all.
    static bool write(const QString &fileName, const HeatGrid &grid, QString *error = nullptr);
};

#endif
