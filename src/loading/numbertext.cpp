#include "numbertext.h"

#include <charconv>
#include <system_error>

namespace NumberText {

double toDouble(QStringView text)
{
    // Plain decimals ("12", "-0.25", "3e-5") are converted directly; anything
    // else (spaces, a sign "+", "nan", "inf", overflow, junk) is left to Qt, so
    // the result never differs from Qt's own conversion.
    constexpr qsizetype maximumLength = 64;
    const qsizetype length = text.size();
    if (length > 0 && length <= maximumLength) {
        char buffer[maximumLength];
        bool plain = true;
        for (qsizetype i = 0; i < length && plain; ++i) {
            const char16_t c = text[i].unicode();
            plain = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'e' || c == u'E';
            buffer[i] = char(c);
        }
        if (plain && buffer[0] != '.' && !(buffer[0] == '-' && length > 1 && buffer[1] == '.')) {
            double value = 0;
            const auto [end, error] = std::from_chars(buffer, buffer + length, value);
            if (error == std::errc() && end == buffer + length)
                return value;
        }
    }
    return text.toDouble();
}

} // namespace NumberText
