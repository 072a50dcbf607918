#ifndef WINDOWPLOTS_H
#define WINDOWPLOTS_H

#include "agentgroup.h"
#include "orvellemainwindow.h"

// The window's plot buttons, as a table of cases names them.
enum class PlotKind
{
    Emotions,
    Goals,
    Beliefs,
    Shares,
    GroupAverage,
    GroupShares,
    Average
};

// Presses the plot button of kind for the agent selected in the window;
// the group plots plot group.
inline void plotInWindow(OrvelleMainWindow &window, PlotKind kind, const AgentGroup &group)
{
    switch (kind) {
    case PlotKind::Emotions:
        window.plotEmotions();
        break;
    case PlotKind::Goals:
        window.plotGoals();
        break;
    case PlotKind::Beliefs:
        window.plotBeliefs();
        break;
    case PlotKind::Shares:
        window.plotShares();
        break;
    case PlotKind::GroupAverage:
        window.plotGroupAverage(group);
        break;
    case PlotKind::GroupShares:
        window.plotGroupShares(group);
        break;
    case PlotKind::Average:
        window.plotAllEmotions();
        break;
    }
}

#endif
