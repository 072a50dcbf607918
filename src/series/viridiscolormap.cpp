/*
 * Turns numbers into colours by looking them up in a table that is computed once, on first use.
 * The overload with a range reduces its value to a fraction and passes it to the other overload.
 * That one clamps the fraction and rounds it to the nearest table entry, so both treat NaN and
 * values out of range alike.
 */
#include "viridiscolormap.h"

#include <algorithm>
#include <cmath>

QRgb ViridisColorMap::at(double fraction)
{
    // Checked first, because std::clamp passes NaN through and rounding it gives no usable index.
    if (std::isnan(fraction))
        return qRgba(0, 0, 0, 0);
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    return table()[std::size_t(std::lround(clamped * (Steps - 1)))];
}

QRgb ViridisColorMap::at(double value, double low, double high)
{
    if (std::isnan(value))
        return at(value);
    const double width = high - low;
    // With a range of 10..30, 15 gives 0.25, then 63.75, so entry 64.
    return at(width > 0 ? (value - low) / width : 0.0);
}

const std::array<QRgb, ViridisColorMap::Steps> &ViridisColorMap::table()
{
    // A polynomial fit of the published scale, within about two hundredths
    // of it per channel; the table makes a colour one lookup.
    static const std::array<QRgb, Steps> colors = [] {
        static constexpr double coefficients[3][7] = {
            {0.2777273272234177, 0.1050930431085774, -0.3308618287255563, -4.634230498983486,
             6.228269936347081, 4.776384997670288, -5.435455855934631},
            {0.005407344544966578, 1.404613529898575, 0.214847559468213, -5.799100973351585,
             14.17993336680509, -13.74514537774601, 4.645852612178535},
            {0.3340998053353061, 1.384590162594685, 0.09509516302823659, -19.33244095627987,
             56.69055260068105, -65.35303263337234, 26.3124352495832}};
        std::array<QRgb, Steps> built{};
        for (int step = 0; step < Steps; ++step) {
            const double t = double(step) / (Steps - 1);
            int channel[3];
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                // Horner's rule: the highest power goes in first, so the rows run from the
                // constant upwards.
                for (int power = 6; power >= 0; --power)
                    sum = sum * t + coefficients[c][power];
                channel[c] = int(std::lround(std::clamp(sum, 0.0, 1.0) * 255));
            }
            built[std::size_t(step)] = qRgb(channel[0], channel[1], channel[2]);
        }
        return built;
    }();
    return colors;
}
