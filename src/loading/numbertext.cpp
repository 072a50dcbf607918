#include "numbertext.h"

#include <QString>

#include <charconv>
#include <cstdint>
#include <system_error>

namespace NumberText {

namespace {

bool isPlainCharacter(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'e' || c == u'E';
}

// A decimal without exponent whose digits make an integer below 2^53, with
// at most 22 digits after the point: integer and power of ten are both exact
// doubles, so one division gives the correctly rounded value, as a full
// conversion would. Most numbers of a recording ("0.34", "12.5") are such.
bool readShortDecimal(const char *text, qsizetype length, double &value)
{
    const char *at = text;
    const char *end = text + length;
    const bool negative = at != end && *at == '-';
    if (negative)
        ++at;
    std::uint64_t digits = 0;
    int digitCount = 0;
    int fractionDigits = 0;
    bool point = false;
    if (at == end || *at < '0' || *at > '9')
        return false;
    for (; at != end; ++at) {
        if (*at >= '0' && *at <= '9') {
            if (++digitCount > 15)
                return false;
            digits = digits * 10 + std::uint64_t(*at - '0');
            fractionDigits += point;
        } else if (*at == '.' && !point && at + 1 != end) {
            point = true;
        } else {
            return false;
        }
    }
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    value = double(digits) / powers[fractionDigits];
    if (negative)
        value = -value;
    return true;
}

// Plain decimals ("12", "-0.25", "3e-5") are converted directly; anything else
// (spaces, a sign "+", "nan", "inf", overflow, junk) is refused here and left
// to Qt, so the result never differs from Qt's own conversion.
bool readPlain(const char *text, qsizetype length, double &value)
{
    if (length == 0 || text[0] == '.' || (text[0] == '-' && length > 1 && text[1] == '.'))
        return false;
    if (readShortDecimal(text, length, value))
        return true;
    const auto [end, error] = std::from_chars(text, text + length, value);
    return error == std::errc() && end == text + length;
}

} // namespace

double toDouble(QStringView text)
{
    constexpr qsizetype maximumLength = 64;
    const qsizetype length = text.size();
    if (length > 0 && length <= maximumLength) {
        char buffer[maximumLength];
        bool plain = true;
        for (qsizetype i = 0; i < length && plain; ++i) {
            const char16_t c = text[i].unicode();
            plain = isPlainCharacter(c);
            buffer[i] = char(c);
        }
        double value = 0;
        if (plain && readPlain(buffer, length, value))
            return value;
    }
    return text.toDouble();
}

double utf8ToDouble(QByteArrayView utf8)
{
    double value = 0;
    if (readShortDecimal(utf8.data(), utf8.size(), value))
        return value;
    bool plain = utf8.size() <= 64;
    for (qsizetype i = 0; i < utf8.size() && plain; ++i)
        plain = isPlainCharacter(char16_t(uchar(utf8[i])));
    if (plain && readPlain(utf8.data(), utf8.size(), value))
        return value;
    return QString::fromUtf8(utf8).toDouble();
}

} // namespace NumberText
