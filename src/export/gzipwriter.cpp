/*
 * Feeds data through one zlib stream and passes the output to the device in blocks of up to 64
 * KiB. Both write() and finish() go through deflateInto() and differ in the flush mode; finish()
 * comes last, as it ends the stream.
 */
#include "gzipwriter.h"

#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// Window bits of 15, plus 16 for a gzip header and trailer instead of zlib's.
constexpr int gzipWindowBits = 15 + 16;
constexpr int memoryLevel = 8;
constexpr qsizetype chunkSize = 1 << 16;

} // namespace

struct GzipWriter::Stream
{
    // Zeroed because deflateInit2 reads the allocator fields, where null selects zlib's own.
    z_stream z{};
    bool ready = false;
    QByteArray out = QByteArray(chunkSize, Qt::Uninitialized);
};

GzipWriter::GzipWriter(QIODevice *device) : device(device), stream(std::make_unique<Stream>())
{
    stream->ready = deflateInit2(&stream->z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzipWindowBits,
                                 memoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
}

// Frees zlib's memory but writes nothing, so without finish() the output lacks its end.
GzipWriter::~GzipWriter()
{
    if (stream->ready)
        deflateEnd(&stream->z);
}

bool GzipWriter::write(const QByteArray &data)
{
    return deflateInto(data.constData(), data.size(), Z_NO_FLUSH);
}

bool GzipWriter::finish()
{
    return deflateInto(nullptr, 0, Z_FINISH);
}

bool GzipWriter::deflateInto(const char *data, qsizetype size, int flush)
{
    if (!stream->ready)
        return false;
    z_stream &z = stream->z;
    // zlib counts in 32 bits; larger pieces go through in several steps.
    qsizetype left = size;
    const char *next = data;
    // Runs at least once, since finish() brings no input but still needs deflate called.
    do {
        const uInt piece = uInt(std::min<qsizetype>(left, std::numeric_limits<uInt>::max()));
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(next));
        z.avail_in = piece;
        left -= piece;
        next += piece;
        // Only the last piece carries the caller's flush: 5,000,000,000 bytes go in as
        // 4,294,967,295 and then 705,032,705.
        const int step = left > 0 ? Z_NO_FLUSH : flush;
        int result = Z_OK;
        // A full output block means zlib may hold more, so it is called again until it leaves
        // room. Such a repeat may produce nothing and return Z_BUF_ERROR, which is no failure.
        do {
            z.next_out = reinterpret_cast<Bytef *>(stream->out.data());
            z.avail_out = uInt(chunkSize);
            result = deflate(&z, step);
            if (result == Z_STREAM_ERROR)
                return false;
            const qsizetype produced = chunkSize - z.avail_out;
            if (produced > 0 && device->write(stream->out.constData(), produced) != produced)
                return false;
        } while (z.avail_out == 0);
        if (step == Z_FINISH && result != Z_STREAM_END)
            return false;
    } while (left > 0);
    return true;
}
