// Feeds arbitrary bytes to the index reader, as they are and with their
// checksums made right so that the sections behind them are reached too.
// What the reader accepts must be safe to walk as the views will, and must
// write back to bytes that read the same. The bytes also go through the
// cache, as the index file of a recording.
#include "indexformat.h"
#include "recordingindex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

quint32 crc(const char *data, qsizetype length)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(data), std::size_t(length)));
}

QByteArray resealed(QByteArray bytes)
{
    const qsizetype header = IndexFormat::headerSize;
    if (bytes.size() < header)
        return bytes;
    qToLittleEndian(quint64(bytes.size() - header), bytes.data() + 48);
    qToLittleEndian(crc(bytes.constData() + header, bytes.size() - header), bytes.data() + 56);
    qToLittleEndian(crc(bytes.constData(), 60), bytes.data() + 60);
    return bytes;
}

void walk(const IndexContent &content)
{
    const FrameArrays &arrays = content.arrays;
    const FrameAggregates &aggregates = content.aggregates;
    if (arrays.frameCount() != int(content.times.size()) ||
        aggregates.frameCount() != qsizetype(content.times.size()) ||
        content.rowLists.size() != arrays.rowCount())
        abort();
    std::size_t row = 0;
    for (int f = 0; f < arrays.frameCount(); ++f) {
        const FrameArrays::Rows rows = arrays.frame(f);
        for (std::size_t r = 0; r < rows.count; ++r, ++row) {
            (void)content.ids.at(rows.numbers[r]);
            if (rows.emotion[r] != FrameArrays::NoEmotion)
                (void)arrays.emotionNames().at(rows.emotion[r]);
            if (const std::uint32_t list = content.rowLists[row])
                (void)content.lists.at(qsizetype(list) - 1).goals.size();
        }
        for (qsizetype e = 0; e < aggregates.emotions().size(); ++e) {
            (void)aggregates.mean(f, e);
            (void)content.emotionColors.at(e).isValid();
        }
    }
}

void check(QByteArrayView bytes)
{
    const std::optional<IndexContent> content = IndexFormat::decode(bytes);
    if (!content)
        return;
    walk(*content);
    const QByteArray written = IndexFormat::encode(*content);
    const std::optional<IndexContent> again = IndexFormat::decode(written);
    if (!again || IndexFormat::encode(*again) != written)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(bytes);
    check(resealed(bytes));

    static QTemporaryDir dir;
    static const QString recording = [] {
        const QString path = dir.filePath(QStringLiteral("run.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            abort();
        file.write("<orvelle/>");
        return path;
    }();
    RecordingIndex index(dir.filePath(QStringLiteral("cache")));
    QFile file(index.indexPath(recording));
    if (!QDir().mkpath(index.folder()) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    file.write(bytes);
    file.close();
    if (index.read(recording) && index.status() != RecordingIndex::Status::Usable)
        abort();
    return 0;
}
