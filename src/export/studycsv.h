#ifndef STUDYCSV_H
#define STUDYCSV_H

#include <QByteArray>
#include <QString>

class StudyBands;

// A study's bands as one tidy table, a row per condition, time and emotion:
//   condition,time,emotion,n,mean,sd,ci_low,ci_high
// in the order of the bands, numbers in the shortest form that reads back
// as the same double, an empty cell where a number is missing (sd and the
// interval of a single run).
class StudyCsv
{
public:
    static QByteArray toCsv(const StudyBands &bands);
    // False with a one-line reason in *error when the file could not be
    // written; a file is written whole or not at all.
    static bool write(const QString &fileName, const StudyBands &bands, QString *error = nullptr);
};

#endif
