#ifndef PIXELDIFFERENCE_H
#define PIXELDIFFERENCE_H

#include <QImage>
#include <QRgb>

#include <algorithm>
#include <cstdlib>

// Largest difference of any channel, alpha included, between two pictures
// of the same size and 32-bit format.
inline int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(
                    largest, std::abs(int((p[x] >> shift) & 0xff) - int((q[x] >> shift) & 0xff)));
        }
    }
    return largest;
}

#endif
