#ifndef TEXTCACHE_H
#define TEXTCACHE_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstddef>

// Converts the texts that repeat all through a recording (agent ids, emotion
// names, goals, beliefs) once: a text met again shares the first copy, which
// costs no allocation here and none in the builder's own text sharing.
class TextCache
{
public:
    // Valid until the next call; null for a null pointer.
    const QString &get(const char *utf8);

    // The text of UTF-8 bytes with every character they hold. Qt's own
    // conversion drops a U+FEFF at the start, which would make the ids
    // "\ufeffA" and "A" one agent; the file's byte-order mark is expat's
    // business and never reaches a text.
    static QString fromUtf8(QByteArrayView utf8);
    // The same into the string's own buffer when the text is ASCII and
    // nobody else holds the buffer, so a text read for every agent costs no
    // allocation.
    static void assign(QString &target, const char *utf8);

private:
    struct Entry
    {
        QByteArray key;
        QString text;
    };

    // Hashes only the length and the first and last eight bytes: a byte by
    // byte hash of every text cost more than the rest of the cache. Texts
    // that differ only in the middle share a slot, which costs a conversion
    // each time they alternate, never a wrong text.
    std::size_t slot(QByteArrayView bytes) const;

    std::array<Entry, 4096> entries;
    const QString null;
    const QString empty = QLatin1String("");
};

#endif
