// Reads the same bytes whole and fed in pieces of random sizes, as the
// follower and the progressive load feed them, with the reader catching up
// now and then as it does while a file does not grow; both must give the
// same model, content problems and structural problem. The sizes come from
// the bytes themselves, several splits each, so every input of the corpus
// is an input of this target too.
#include "loaddescription.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using loaddescription::describe;

QStringList whole(const QString &path)
{
    XMLHandler handler(path);
    MappingDataBuilder builder;
    const bool complete = handler.parse(&builder);
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
    return describe(complete, handler, builder, model.get());
}

// A small generator of its own, so that a split is the same on every run.
class Split
{
public:
    explicit Split(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15u + 1) {}

    std::uint64_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Mostly a few bytes, now and then a whole buffer of the reader's.
    int pieceSize()
    {
        switch (next() % 8) {
        case 0:
            return 1;
        case 1:
            return int(1 + next() % 65536);
        default:
            return int(1 + next() % 64);
        }
    }

private:
    std::uint64_t state;
};

QStringList inPieces(const QString &path, const QByteArray &bytes, std::uint64_t seed)
{
    XMLHandler handler(path);
    MappingDataBuilder builder;
    handler.begin(&builder);
    Split split(seed);
    bool fine = true;
    for (qsizetype at = 0; fine && at < bytes.size();) {
        const int length = int(std::min<qsizetype>(split.pieceSize(), bytes.size() - at));
        fine = handler.feed(bytes.constData() + at, length);
        at += length;
        if (fine && split.next() % 4 == 0)
            fine = handler.catchUp();
    }
    const bool complete = fine && handler.finish();
    std::unique_ptr<MappingRawData> model(builder.getMappingRawData());
    return describe(complete, handler, builder, model.get());
}

// Two readings agree in everything they read. Of two that failed, expat may
// word the problem by where its last piece ended (after the root element,
// "junk after document element" at its first byte or "not well-formed" at
// a later one): both must fail, with the same frames and content problems,
// but their words and places may differ.
bool sameReading(QStringList pieces, QStringList whole)
{
    const QString failed = QStringLiteral("0");
    if (pieces.value(0) == failed && whole.value(0) == failed &&
        pieces.value(1).startsWith(QLatin1String("Parse error")) &&
        whole.value(1).startsWith(QLatin1String("Parse error"))) {
        pieces.removeAt(1);
        whole.removeAt(1);
    }
    return pieces == whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.xml"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(bytes);
    }
    const QStringList expected = whole(path);
    const std::uint64_t seed = qHash(bytes);
    for (std::uint64_t split = 0; split < 3; ++split) {
        if (!sameReading(inPieces(path, bytes, seed + split), expected))
            abort();
    }
    return 0;
}
