#ifndef XMLHANDLER_H
#define XMLHANDLER_H

#include "loadproblem.h"

#include <QColor>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

class AbstractMappingDataBuilder;
class QXmlStreamReader;

// Reads one emotion-map file and hands its content to a builder in document
// order. Structural problems stop the reading and are kept as a LoadProblem
// for the caller to show; content problems are left to the builder. The
// reader knows nothing of widgets, so it can run on any thread.
//
// The file is streamed twice and never held whole: the first pass checks
// that it is well-formed and has the expected root, version and main
// elements (so nothing reaches the builder from a broken file) and keeps the
// small area element; the second pass hands the frames over one by one.
class XMLHandler : public QObject
{
public:
    // Told the bytes read so far and the file's size; returning false
    // cancels the read.
    using ProgressCallback = std::function<bool(qint64 bytesRead, qint64 totalBytes)>;

    explicit XMLHandler(const QString &fileName);

    // False when reading stopped at a structural problem (see getProblem())
    // or was cancelled; true when the whole file was read.
    bool parse(AbstractMappingDataBuilder *builder);

    bool hasProblem() const;
    // The structural problem that stopped the last parse().
    const LoadProblem &getProblem() const;
    bool wasCancelled() const;

    // Called now and then while reading, from the reading thread.
    void setProgressCallback(ProgressCallback callback);

private:
    struct Area
    {
        QString type;
        double lowerLeftX = 0, lowerLeftY = 0, upperRightX = 0, upperRightY = 0;
        bool hasBackground = false;
        QString background;
        bool hasEllipseSize = false;
        double ellipseSize = 0;
        QList<QPair<QString, QColor>> colors;
    };

    bool checkStructure(Area &area, bool &hasArea, bool &hasFrameSet);
    static void readArea(QXmlStreamReader &xml, Area &area);
    static void readCorner(QXmlStreamReader &xml, double &x, double &y);
    void stop(const QString &text, qint64 line = 0, qint64 column = 0);
    // Reports progress through a pass over the file that covers the given
    // share of the whole read; false when the caller cancelled.
    bool reportProgress(qint64 position, int pass);
    void parseGeographicBoundaries(const Area &area);
    bool parseFrameSet(QXmlStreamReader &xml);
    void parseAgent(QXmlStreamReader &xml);
    static QString readDescription(QXmlStreamReader &xml);

    QFile file;
    AbstractMappingDataBuilder *builder = nullptr;
    bool problemFound = false;
    LoadProblem problem;
    bool cancelled = false;
    ProgressCallback progress;
    qint64 lastReported = -1;
};

#endif
