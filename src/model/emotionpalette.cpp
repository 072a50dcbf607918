#include "emotionpalette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

struct Lab
{
    double l, a, b;
};

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double labCurve(double t)
{
    return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
}

Lab toLab(const QColor &color)
{
    const double r = linear(color.redF());
    const double g = linear(color.greenF());
    const double b = linear(color.blueF());
    // sRGB to XYZ under D65, each divided by the white point.
    const double x = labCurve((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047);
    const double y = labCurve(0.2126 * r + 0.7152 * g + 0.0722 * b);
    const double z = labCurve((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
    return Lab{116 * y - 16, 500 * (x - y), 200 * (y - z)};
}

// Saturation and lightness of the tiers: bright first, then dark, muted and
// deep. None is pale, since paleness means a weak emotion on the map.
struct Tier
{
    float saturation, lightness;
};
constexpr std::array<Tier, 4> tiers{
    {{0.85f, 0.45f}, {0.9f, 0.27f}, {0.45f, 0.55f}, {0.75f, 0.36f}}};
// Hues one tier holds before the next tier is opened: more hues than this
// come too close to tell apart, greens above all.
constexpr int huesPerTier = 10;
// Turns of the hue circle tried, within one hue step, to keep away from the
// colours in use.
constexpr int turnsTried = 24;

QList<QColor> spread(int count, double turn)
{
    const int tierCount = std::min<int>((count + huesPerTier - 1) / huesPerTier, tiers.size());
    const int perTier = (count + tierCount - 1) / tierCount;
    // Every hue differs: the tiers sit between each other's hues.
    const double step = 360.0 / perTier;
    QList<QColor> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int tier = i / perTier;
        const double hue = std::fmod(turn + (i % perTier + double(tier) / tierCount) * step, 360.0);
        result.append(
            QColor::fromHslF(float(hue / 360), tiers[tier].saturation, tiers[tier].lightness)
                .toRgb());
    }
    return result;
}

} // namespace

EmotionPalette::EmotionPalette(const QHash<QString, QColor> &table, const QStringList &names)
    : emotionNames(names)
{
    QList<QColor> inUse;
    QStringList lacking;
    for (const QString &name : names) {
        const QColor color = table.value(name);
        if (color.isValid())
            inUse.append(color);
        else
            lacking.append(name);
    }
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (it->isValid())
            colors.insert(it.key(), *it);
    }
    if (lacking.isEmpty())
        return;

    // The turn whose colours stay farthest from those in use; the first of
    // equals, so that the same names always get the same colours.
    const int tierCount =
        std::min<int>((int(lacking.size()) + huesPerTier - 1) / huesPerTier, tiers.size());
    const double step = 360.0 / ((lacking.size() + tierCount - 1) / tierCount);
    QList<QColor> best = spread(int(lacking.size()), 0);
    double bestDistance = -1;
    for (int t = 0; t < turnsTried && !inUse.isEmpty(); ++t) {
        const QList<QColor> candidate = spread(int(lacking.size()), step * t / turnsTried);
        double nearest = std::numeric_limits<double>::infinity();
        for (const QColor &color : candidate) {
            for (const QColor &used : std::as_const(inUse))
                nearest = std::min(nearest, difference(color, used));
        }
        if (nearest > bestDistance) {
            bestDistance = nearest;
            best = candidate;
        }
    }
    for (int i = 0; i < lacking.size(); ++i)
        colors.insert(lacking.at(i), best.at(i));
}

double EmotionPalette::difference(const QColor &a, const QColor &b)
{
    const Lab x = toLab(a.toRgb());
    const Lab y = toLab(b.toRgb());
    return std::hypot(x.l - y.l, x.a - y.a, x.b - y.b);
}
