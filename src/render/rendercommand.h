#ifndef RENDERCOMMAND_H
#define RENDERCOMMAND_H

#include "renderoptions.h"

#include <QString>

#include <memory>

class MappingRawData;

// Carries out one orvelle-render task: loads the recording as the window
// does, draws with the window's own map and plot code, writes the file and
// says what went wrong on standard error. run() returns the exit status.
class RenderCommand
{
public:
    explicit RenderCommand(const RenderOptions &options);
    ~RenderCommand();

    int run();

private:
    int check();
    int picture();
    int video();
    int plot();
    int table();
    int heatMap();

    // Loads the input; false (after saying why) when the window would not
    // open it.
    bool load();
    // The time moved into the recording's span; says so when it moves.
    qreal clampedTime(qreal time, const QString &option) const;
    // The number of the agent with that id; -1 when no frame lists it.
    int agentNumber(const QString &id) const;
    // One line on standard error, prefixed with the program's name.
    static void say(const QString &message);

    RenderOptions options;
    std::unique_ptr<MappingRawData> model;
};

#endif
