#ifndef INDEXFORMAT_H
#define INDEXFORMAT_H

#include "fileidentity.h"
#include "indexcontent.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The bytes of a recording's index. A header of headerSize bytes: a magic
// number, the format's version, the identity of the recording's file, the
// length of the body, the body's checksum and the header's own (CRC-32).
// The body: sections in a fixed order (recording, frames, arrays,
// aggregates, ids, lists, problems), each a tag, its length and its
// content. Numbers are little-endian; texts are UTF-8 after their length.
//
// An index is read from bytes that may be anything: every length is checked
// against the bytes left before anything is allocated, and what the
// sections say must fit together, or the index is refused with the reason.
class IndexFormat
{
public:
    static constexpr quint32 version = 1;
    static constexpr qsizetype headerSize = 64;

    static QByteArray encode(const IndexContent &content);
    // The identity of the file that an index was made from, from the first
    // headerSize bytes; none, with the reason, when they are not the header
    // of an index of this version.
    static std::optional<FileIdentity> identityIn(QByteArrayView header, QString *why = nullptr);
    // The whole index; none, with the reason, when it is not one of this
    // version, damaged, cut short or does not fit together.
    static std::optional<IndexContent> decode(QByteArrayView bytes, QString *why = nullptr);
};

#endif
