#ifndef RENDERCOMMAND_H
#define RENDERCOMMAND_H

#include "heatmaplayer.h"
#include "renderoptions.h"

#include <QString>

#include <memory>

class MappingRawData;

// Carries out an orvelle-render command on its recordings one after the
// other in this process (runs side by side and --jobs have runners of their
// own, which load through this class): loads each recording once as the
// window does, makes every task's file from that one load with the window's
// own map and plot code, and says what went wrong on standard error. run()
// returns the exit status.
class RenderCommand
{
public:
    explicit RenderCommand(const RenderOptions &options);
    ~RenderCommand();

    int run();

    // The recording as the window would open it; null, after saying why on
    // standard error, when the window would not. With partial, a file whose
    // root has not closed yet, as while it is written, gives the frames it
    // holds complete.
    static std::unique_ptr<MappingRawData> load(const QString &input, bool partial);
    // One line on standard error, prefixed with the program's name.
    static void say(const QString &message);
    // Whether the recording holds every emotion named; when not, says which
    // one it lacks and lists its own.
    static bool holdsEmotions(const MappingRawData &data, const QStringList &names,
                              const QString &input);
    // The heat map a task asks of a recording: of the frame shownFrame, or
    // with -1 of every frame from --from to --to.
    static HeatMapLayer::Settings heatMapSettings(const RenderOptions::Step &step,
                                                  const MappingRawData &data, int shownFrame);

private:
    // Every task on one recording; label prefixes its progress.
    int runFile(const QString &file, const QString &label);
    // Every task on each recording in turn, in this process.
    int runEach();
    int runStep(const RenderOptions::Step &step, const QString &label);
    int picture(const RenderOptions::Step &step, const QString &output);
    int video(const RenderOptions::Step &step, const QString &output, const QString &label);
    int plot(const RenderOptions::Step &step, const QString &output);
    int table(const RenderOptions::Step &step, const QString &output);
    int heatMap(const RenderOptions::Step &step, const QString &output);

    // The time moved into the recording's span; says so when it moves.
    qreal clampedTime(qreal time, const QString &option) const;

    RenderOptions options;
    QString input;
    std::unique_ptr<MappingRawData> model;
};

#endif
