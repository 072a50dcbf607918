#include "agentcolors.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Lightness steps a colour keeps, as it stores it.
constexpr int Steps = USHRT_MAX + 1;
// Tables kept at most, 256 kB each; colours of emotions past them are
// worked out each time.
constexpr std::size_t MaxTables = 32;

} // namespace

AgentColors::AgentColors()
{
    setBases({});
}

void AgentColors::setBases(const std::vector<QColor> &colors)
{
    const bool same = colors.size() + 1 == bases.size() &&
                      std::equal(colors.begin(), colors.end(), bases.begin(),
                                 [](const QColor &a, const Base &b) { return a == b.color; });
    if (same)
        return;
    bases.clear();
    for (const QColor &color : colors)
        bases.push_back({color, color.hslHueF(), color.saturationF(), color.lightnessF()});
    const QColor black(Qt::black);
    bases.push_back({black, black.hslHueF(), black.saturationF(), black.lightnessF()});
    tables.clear();
    tables.resize(bases.size() * 2);
    madeTables = 0;
}

QRgb AgentColors::color(std::uint16_t emotion, float intensity, bool dimmed)
{
    // An agent without emotions is drawn from black: a grey that darkens as
    // the intensity rises.
    std::size_t base = bases.size() - 1;
    double strength = 0;
    if (emotion < base) {
        strength = std::isnan(intensity) ? 0 : double(intensity);
        base = emotion;
    }
    // A weak emotion is drawn lighter; intensity 1 keeps the base lightness.
    const double weight = 0.7 * strength + 0.3;
    const float lightness = float(std::clamp(bases[base].lightness + (1 - weight) * 0.5, 0.0, 1.0));
    // The step the colour keeps of the lightness, rounded as it rounds it.
    const int step = qRound(lightness * float(USHRT_MAX));
    std::unique_ptr<QRgb[]> &table = tables[base * 2 + (dimmed ? 1 : 0)];
    if (!table) {
        if (madeTables == MaxTables)
            return compute(base, lightness, dimmed);
        table = std::make_unique<QRgb[]>(Steps);
        ++madeTables;
    }
    QRgb &known = table[step];
    if (known == 0)
        known = compute(base, lightness, dimmed);
    return known;
}

std::size_t AgentColors::tableCount() const
{
    return madeTables;
}

QRgb AgentColors::compute(std::size_t base, float lightness, bool dimmed) const
{
    // A faded agent keeps its hue but lets the map show through.
    const float alpha = dimmed ? 0.15f : 1.0f;
    return QColor::fromHslF(bases[base].hue, bases[base].saturation, lightness, alpha).rgba();
}
