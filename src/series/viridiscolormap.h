#ifndef VIRIDISCOLORMAP_H
#define VIRIDISCOLORMAP_H

#include <QRgb>

#include <array>

// The viridis colour scale: from dark violet through blue and green to
// yellow, its lightness rising evenly, so that equal steps of a value look
// like equal steps of colour and the scale survives grey printing and the
// common kinds of colour blindness.
class ViridisColorMap
{
public:
    static constexpr int Steps = 256;

    // The colour of a fraction of the scale, clamped to 0..1; fully
    // transparent for a fraction that is not a number.
    static QRgb at(double fraction);
    // The same for a value between low and high; a range without width puts
    // every value at the low end.
    static QRgb at(double value, double low, double high);

private:
    static const std::array<QRgb, Steps> &table();
};

#endif
