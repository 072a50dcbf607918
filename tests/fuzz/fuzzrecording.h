// Turns fuzzer bytes into a recording the loader accepts, shared by the
// targets that drive what is built from a loaded recording.
#ifndef FUZZRECORDING_H
#define FUZZRECORDING_H

#include "recordingwriter.h"

#include <QByteArray>
#include <QString>
#include <QTextStream>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace fuzzrecording {

// A forward-only cursor over a buffer it does not own, which must outlive it. Reading past the end
// gives zeros instead of failing, so a recording can be finished from any input, even an empty
// one.
class Bytes
{
public:
    Bytes(const uint8_t *data, size_t size) : data(data), size(size) {}
    bool empty() const { return position >= size; }
    unsigned next() { return position < size ? data[position++] : 0; }
    // Takes one byte, so the result never exceeds 255 whatever the limit: byte 150 gives 49 for a
    // limit of 101. A limit of 0 returns 0 and takes no byte.
    unsigned below(unsigned limit) { return limit ? next() % limit : 0; }

    // Mostly ordinary values, with the extremes a recording can hold.
    double number(double scale)
    {
        // Six of the twelve values reach the default branch. Once the bytes run out the draw is 0,
        // so each further number is NaN.
        switch (below(12)) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return std::numeric_limits<double>::infinity();
        case 2:
            return -std::numeric_limits<double>::infinity();
        case 3:
            return -double(next()) * scale / 16;
        case 4:
            return 1e7 * next();
        case 5:
            return 0;
        default:
            // Two bytes make a 16-bit fraction of scale, from 0 up to but not including it. Two
            // bytes of 128 give 32896, which at scale 200 is about 100.39.
            return double((next() << 8) | next()) * scale / 65536;
        }
    }

private:
    const uint8_t *data;
    size_t size;
    size_t position = 0;
};

inline QString text(double value)
{
    // Seventeen significant digits are enough to read the same double back.
    return QString::number(value, 'g', 17);
}

inline const char *const emotionNames[] = {"happy",   "fear",    "hope",
                                           "curious", "unhappy", "relieved"};
// These and the emotion names go into XML attributes unescaped, so an entry must not hold a quote,
// an ampersand or a less-than sign.
inline const char *const descriptions[] = {"eat", "flee", "rest", "food is near", "danger", ""};

inline QByteArray recording(Bytes &bytes)
{
    QString xml;
    QTextStream out(&xml);
    // Read in the order the bytes are taken, whatever the order of the text.
    const QString lowerLeftX = text(bytes.number(10));
    const QString lowerLeftY = text(bytes.number(10));
    const QString upperRightX = text(bytes.number(200));
    const QString upperRightY = text(bytes.number(200));
    QString extra;
    if (bytes.below(2))
        extra += "<agent_ellipse_size>" + text(1 + bytes.below(30)) + "</agent_ellipse_size>";
    const unsigned red = bytes.next();
    const unsigned green = bytes.next();
    const unsigned blue = bytes.next();
    extra += QStringLiteral("<agent_colors><e name=\"curious\" r=\"%1\" g=\"%2\" b=\"%3\"/>"
                            "</agent_colors>")
                 .arg(red)
                 .arg(green)
                 .arg(blue);
    out << RecordingWriter::compactStart("<x>" + lowerLeftX + "</x><y>" + lowerLeftY + "</y>",
                                         "<x>" + upperRightX + "</x><y>" + upperRightY + "</y>",
                                         extra);
    // At least one frame is written, even when no bytes are left.
    const unsigned frames = 1 + bytes.below(40);
    double time = 0;
    for (unsigned f = 0; f < frames; ++f) {
        // Usually the time advances by 0 to 2 in halves, so equal times can follow each other. A
        // zero draw jumps anywhere, backwards included, and after a NaN the sums stay NaN until
        // the next jump.
        time = bytes.below(8) ? time + 0.5 * bytes.below(5) : bytes.number(100);
        out << "<f t=\"" << text(time) << "\">";
        const unsigned agents = bytes.below(8);
        for (unsigned a = 0; a < agents; ++a) {
            // Operands of << are evaluated left to right since C++17, so number, x and y take
            // their bytes in the order of the text. Numbers run from 0 to 9 and may repeat within
            // a frame.
            out << "<a n=\"" << bytes.below(10) << "\" c=\"" << text(bytes.number(200)) << ' '
                << text(bytes.number(200)) << "\"><el>";
            // The count is drawn once, before the loop. The same emotion can be drawn twice for
            // one agent.
            for (unsigned e = bytes.below(4); e > 0; --e)
                out << "<e n=\"" << emotionNames[bytes.below(6)] << "\" i=\""
                    << text(bytes.below(101) / 100.0) << "\"/>";
            out << "</el><gl>";
            for (unsigned g = bytes.below(3); g > 0; --g)
                out << "<g d=\"" << descriptions[bytes.below(6)] << "\"/>";
            out << "</gl><bl>";
            for (unsigned b = bytes.below(3); b > 0; --b)
                out << "<b d=\"" << descriptions[bytes.below(6)] << "\"/>";
            out << "</bl></a>";
        }
        out << "</f>";
    }
    out << RecordingWriter::compactEnd();
    out.flush();
    return xml.toUtf8();
}

} // namespace fuzzrecording

#endif
