#ifndef AGENTCOLORS_H
#define AGENTCOLORS_H

#include <QColor>
#include <QRgb>

#include <cstdint>
#include <memory>
#include <vector>

// The colour of an agent's circle: its strongest emotion's colour, lighter
// for a weak emotion, and faint when dimmed. A colour keeps its lightness in
// 65,536 steps, so every emotion has at most that many colours per dimming;
// they are looked up by that step, which intensities of any precision share.
class AgentColors
{
public:
    AgentColors();

    // The colours of the emotions by index; an index past them is an agent
    // without emotions.
    void setBases(const std::vector<QColor> &bases);
    QRgb color(std::uint16_t emotion, float intensity, bool dimmed);
    // How many tables of colours are kept.
    std::size_t tableCount() const;

private:
    QRgb compute(std::size_t base, float lightness, bool dimmed) const;

    struct Base
    {
        QColor color;
        float hue = 0;
        float saturation = 0;
        double lightness = 0;
    };
    // The emotions, then black for agents without one.
    std::vector<Base> bases;
    // Per emotion and dimming: the colour at each lightness step, made as
    // first met (0 = not yet; no circle colour is fully transparent).
    std::vector<std::unique_ptr<QRgb[]>> tables;
    std::size_t madeTables = 0;
};

#endif
