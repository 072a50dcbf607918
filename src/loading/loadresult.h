#ifndef LOADRESULT_H
#define LOADRESULT_H

#include "contentproblem.h"
#include "loadproblem.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class MappingRawData;

// What one whole load came to. The model is there only when the recording
// can be shown (it has at least one frame); it may still come with the
// builder's content problems, and the caller decides what to do with those.
struct LoadResult
{
    QString fileName;
    std::unique_ptr<MappingRawData> model;
    QList<ContentProblem> contentProblems;
    std::optional<LoadProblem> problem;
    // Where each frame of the model begins in the file, in bytes.
    std::vector<qint64> frameOffsets;
    bool cancelled = false;

    // Loaded without any problem, content problem or cancel.
    bool isClean() const { return model && contentProblems.isEmpty() && !problem && !cancelled; }
    // The content problems as the user reads them, one line each.
    QString errorsText() const { return ContentProblem::listText(contentProblems); }
};

#endif
