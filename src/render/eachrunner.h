#ifndef EACHRUNNER_H
#define EACHRUNNER_H

#include "renderoptions.h"

class RunManifest;

// Runs the tasks on the recordings in --jobs child orvelle-render processes
// at once, each taking its share of the files one after the other. The map
// draws through a widget, which lives on the one GUI thread; separate
// processes draw in parallel without sharing it. Children get an argument
// list, never a shell line, and print their own messages: a failed file is
// named and the others go on.
class EachRunner
{
public:
    // The children's manifests, if one is kept, go into manifest.
    EachRunner(const RenderOptions &options, RunManifest *manifest);

    // The exit status: the worst of the children's.
    int run();

private:
    RenderOptions options;
    RunManifest *manifest;
};

#endif
