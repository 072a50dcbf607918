#ifndef GZIPWRITER_H
#define GZIPWRITER_H

#include <QByteArray>

#include <memory>

class QIODevice;

// Compresses what it is given into gzip format (through zlib) and writes it
// to an open device, in pieces, so a large table never sits in memory whole.
class GzipWriter
{
public:
    explicit GzipWriter(QIODevice *device);
    ~GzipWriter();
    GzipWriter(const GzipWriter &) = delete;
    GzipWriter &operator=(const GzipWriter &) = delete;

    // False when the device refused the compressed bytes.
    bool write(const QByteArray &data);
    // Writes what zlib still holds and the gzip trailer.
    bool finish();

private:
    struct Stream;

    bool deflateInto(const char *data, qsizetype size, int flush);

    QIODevice *device;
    std::unique_ptr<Stream> stream;
};

#endif
