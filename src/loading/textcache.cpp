/*
 * Turns UTF-8 into QStrings, either through a table that keeps one text per slot or straight into
 * a caller's string. A colliding text simply replaces the slot's earlier one.
 */
#include "textcache.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>

// The reference lasts only until another text lands in the same slot, so copy what must be kept.
const QString &TextCache::get(const char *utf8)
{
    if (!utf8)
        return null;
    const qsizetype length = qsizetype(std::strlen(utf8));
    if (length == 0)
        return empty;
    const QByteArrayView bytes(utf8, length);
    Entry &entry = entries[slot(bytes)];
    // Compared here rather than through QByteArrayView's out-of-line
    // comparison: this runs for nearly every element of a recording.
    if (entry.key.size() != length ||
        std::memcmp(entry.key.constData(), utf8, size_t(length)) != 0) {
        // The key is never shared, so resizing keeps its storage.
        entry.key.resize(length);
        std::memcpy(entry.key.data(), utf8, size_t(length));
        entry.text = fromUtf8(bytes);
    }
    return entry.text;
}

QString TextCache::fromUtf8(QByteArrayView utf8)
{
    // Only a text that starts with the mark's bytes needs the slower way.
    if (utf8.size() < 3 || uchar(utf8[0]) != 0xEF || uchar(utf8[1]) != 0xBB ||
        uchar(utf8[2]) != 0xBF)
        return QString::fromUtf8(utf8);
    // QString::fromUtf8() would drop a leading mark; this flag keeps it as U+FEFF.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

void TextCache::assign(QString &target, const char *utf8)
{
    if (!utf8) {
        target = QString();
        return;
    }
    qsizetype length = 0;
    bool ascii = true;
    for (; utf8[length]; ++length)
        ascii = ascii && uchar(utf8[length]) < 0x80;
    if (!ascii) {
        target = fromUtf8(QByteArrayView(utf8, length));
        return;
    }
    // In ASCII each byte is one UTF-16 unit, so the byte count is the final length.
    target.resize(length);
    char16_t *out = reinterpret_cast<char16_t *>(target.data());
    for (qsizetype i = 0; i < length; ++i)
        out[i] = char16_t(uchar(utf8[i]));
}

std::size_t TextCache::slot(QByteArrayView bytes) const
{
    const qsizetype length = bytes.size();
    std::uint64_t first = 0, last = 0;
    if (length >= 8) {
        std::memcpy(&first, bytes.data(), 8);
        // From 8 to 15 bytes the two reads overlap; beyond 16 the middle is not hashed, and get()
        // tells such texts apart by comparing them whole.
        std::memcpy(&last, bytes.data() + length - 8, 8);
    } else {
        for (qsizetype i = 0; i < length; ++i)
            first |= std::uint64_t(uchar(bytes[i])) << (8 * i);
    }
    constexpr std::uint64_t odd = 0x9E3779B97F4A7C15u;
    std::uint64_t hash = (first * odd) ^ (last * (odd + 2)) ^ std::uint64_t(length);
    hash *= odd;
    // The shift leaves 12 bits, 0 to 4095, so slots past 4096 would stay unused.
    return std::size_t(hash >> 52) % entries.size();
}
