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
#include <memory>
#include <vector>

class AbstractMappingDataBuilder;

// Reads one emotion-map file and hands its content to a builder in document
// order. Structural problems stop the reading and are kept as a LoadProblem
// for the caller to show; content problems are left to the builder. The
// reader knows nothing of widgets, so it can run on any thread.
//
// The file is streamed through expat and never held whole. A builder that
// can discard what it was handed is built while the file is checked, in one
// pass: a broken file is then taken back out of it, so the caller sees the
// same result as if the file had been checked first. A builder that cannot
// discard gets a checked file: a checking pass comes first. Either way a
// second pass is made only for a frame set that stands before the area.
class XMLHandler : public QObject
{
    Q_OBJECT

public:
    // Told the bytes read so far and the file's size; returning false
    // cancels the read.
    using ProgressCallback = std::function<bool(qint64 bytesRead, qint64 totalBytes)>;

    explicit XMLHandler(const QString &fileName);
    ~XMLHandler() override;

    // False when reading stopped at a structural problem (see getProblem())
    // or was cancelled; true when the whole file was read.
    bool parse(AbstractMappingDataBuilder *builder);

    bool hasProblem() const;
    // The structural problem that stopped the last parse().
    const LoadProblem &getProblem() const;
    bool wasCancelled() const;

    // Where in the file each frame handed to the builder begins: the byte
    // offset of its start tag, in the order the frames were handed over.
    const std::vector<qint64> &getFrameOffsets() const { return frameOffsets; }

    // Called between buffers while reading, from the reading thread.
    void setProgressCallback(ProgressCallback callback);

    // Reading the file's bytes as they arrive, as from a file still being
    // written, with a builder that can discard: begin(), then feed() each
    // piece in order. The end of what was fed is not the end of the file, so
    // elements still open are no problem. Once the root element has closed
    // (isClosed()), finish() makes the checks of a whole file. feed() and
    // finish() return false on a structural problem (see getProblem()).
    void begin(AbstractMappingDataBuilder *builder);
    bool feed(const char *bytes, int length);
    // The bytes fed so far are all there is for now, as while a file being
    // written does not grow: a token that ended the last piece, which expat
    // holds back until more bytes come, is read now. False on a structural
    // problem.
    bool catchUp();
    bool isClosed() const;
    bool finish();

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
    class Pass;

    bool readFile();
    // The checks after the first pass, and the second pass when needed.
    bool afterFirstPass(const Pass &first);
    // Reads the first frame set from the start of the file, when it came
    // before the area; a file that cannot be read twice is a problem.
    bool readFrameSetAgain();
    // What is left to do once fed bytes were parsed.
    bool afterFed();
    bool fail(const QString &text, qint64 line = 0, qint64 column = 0);
    // False when the caller cancelled.
    bool reportProgress(qint64 done);
    void parseGeographicBoundaries(const Area &area);

    QFile file;
    AbstractMappingDataBuilder *builder = nullptr;
    bool building = false;
    bool problemFound = false;
    LoadProblem problem;
    bool cancelled = false;
    ProgressCallback progress;
    // Passes over the file so far, and how many are planned, for progress.
    int passesDone = 0;
    int passesPlanned = 1;
    qint64 lastReported = 0;
    std::vector<qint64> frameOffsets;
    // The pass that bytes are fed to, between begin() and finish().
    std::unique_ptr<Pass> fed;
};

#endif
