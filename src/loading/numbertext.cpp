#include "numbertext.h"

#include <QString>

#include <charconv>
#include <system_error>

namespace NumberText {

namespace {

bool isPlainCharacter(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'e' || c == u'E';
}

// Plain decimals ("12", "-0.25", "3e-5") are converted directly; anything else
// (spaces, a sign "+", "nan", "inf", overflow, junk) is refused here and left
// to Qt, so the result never differs from Qt's own conversion.
bool readPlain(const char *text, qsizetype length, double &value)
{
    if (length == 0 || text[0] == '.' || (text[0] == '-' && length > 1 && text[1] == '.'))
        return false;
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
    bool plain = utf8.size() <= 64;
    for (qsizetype i = 0; i < utf8.size() && plain; ++i)
        plain = isPlainCharacter(char16_t(uchar(utf8[i])));
    double value = 0;
    if (plain && readPlain(utf8.data(), utf8.size(), value))
        return value;
    return QString::fromUtf8(utf8).toDouble();
}

} // namespace NumberText
