#ifndef AGENTPANELLAYOUT_H
#define AGENTPANELLAYOUT_H

class QGroupBox;

namespace AgentPanelLayout {

// Puts the agent panel's widgets of the form into rows of a layout, so that
// no caption is clipped whatever the font: the id, the coordinates, then
// emotions, goals and beliefs, each caption with its buttons above its list.
// The rows scroll up and down when the panel is lower than they need.
void apply(QGroupBox *panel);

} // namespace AgentPanelLayout

#endif
