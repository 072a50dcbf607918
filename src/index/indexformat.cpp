/*
 * Turns an IndexContent into one string of little-endian bytes and back. A fixed header holds the
 * recording's identity, the body's length and two checksums; the body is a row of tagged sections,
 * each with its own length. Writer appends fields and Reader takes them in the same order, so a
 * change to one side needs the same change to the other, and a new version so that older files are
 * refused. Decoding checks header, length and checksum before it parses anything, then holds the
 * sections against one another: the frame and row counts read early are what later sections must
 * match.
 */
#include "indexformat.h"

#include <QtEndian>

#include <zlib.h>

#include <cstring>
#include <limits>
#include <type_traits>

namespace {

constexpr char magic[8] = {'\x89', 'O', 'R', 'V', 'I', 'D', 'X', '\n'};

// The sections in the order they are written and read.
enum Section : quint32
{
    // These numbers are stored as the sections' tags, so moving or inserting one changes the
    // format.
    Recording = 1,
    Frames,
    Arrays,
    Aggregates,
    Ids,
    Lists,
    Problems
};

// Where each field of the header lies.
constexpr qsizetype versionAt = 8;
// Four fields of 8 bytes each, which end where the body's length starts: 16 + 32 = 48.
constexpr qsizetype identityAt = 16;
constexpr qsizetype bodyLengthAt = 48;
constexpr qsizetype bodyChecksumAt = 56;
// The header's checksum covers the 60 bytes before it, the body's length and checksum among them.
constexpr qsizetype headerChecksumAt = 60;

// The inner call, without a buffer, gives zlib's starting value, and the outer one carries it over
// the bytes. crc32_z() takes its length as a size_t, where crc32() takes a narrower type.
quint32 checksum(QByteArrayView bytes)
{
    return quint32(crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes.data()),
                           std::size_t(bytes.size())));
}

// The unsigned number of the same width, in which a value is stored.
template <typename T>
using Stored = std::conditional_t<
    sizeof(T) == 2, quint16,
    std::conditional_t<sizeof(T) == 4, quint32, std::conditional_t<sizeof(T) == 8, quint64, void>>>;

// Copies the value's bits into an unsigned number before ordering its bytes, so doubles and floats
// keep their exact bits: 1.0f is stored as 00 00 80 3f. The target needs no alignment. A type that
// is not 2, 4 or 8 bytes wide does not compile, as Stored is then void.
template <typename T> void store(char *out, T value)
{
    Stored<T> bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, out);
}

// The reverse of store(); the caller must have made sure that sizeof(T) bytes are there.
template <typename T> T load(const char *in)
{
    const Stored<T> bits = qFromLittleEndian<Stored<T>>(in);
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Appends values one after another without padding. Texts, lists of texts and arrays carry their
// count in front, which is how Reader knows where they end.
class Writer
{
public:
    template <typename T> void put(T value)
    {
        // Kept as a position, not a pointer, since resize() may move the bytes.
        const qsizetype at = bytes.size();
        bytes.resize(at + qsizetype(sizeof(T)));
        store(bytes.data() + at, value);
    }
    void put(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // The length counts UTF-8 bytes, not characters: a lone é is stored as 2 and then two
        // bytes.
        put(quint32(utf8.size()));
        bytes.append(utf8);
    }
    void put(const QStringList &texts)
    {
        put(quint32(texts.size()));
        for (const QString &text : texts)
            put(text);
    }
    void put(const QColor &color) { put(quint64(color.rgba64())); }
    // The count, then each value.
    template <typename T> void putArray(const T *values, std::size_t count)
    {
        put(quint64(count));
        const qsizetype at = bytes.size();
        // Grown once for the whole array, then filled in place.
        bytes.resize(at + qsizetype(count * sizeof(T)));
        char *out = bytes.data() + at;
        for (std::size_t i = 0; i < count; ++i, out += sizeof(T))
            store(out, values[i]);
    }
    template <typename T> void putArray(const std::vector<T> &values)
    {
        putArray(values.data(), values.size());
    }
    // The width of std::size_t depends on the platform, so these are stored as 64 bits;
    // Reader::sizes() reads them back.
    void putArray(const std::vector<std::size_t> &values)
    {
        put(quint64(values.size()));
        for (std::size_t value : values)
            put(quint64(value));
    }
    // Writes the tag and an empty length that end() fills in. There is one sectionStart, so a
    // section must be ended before the next begins.
    void begin(Section section)
    {
        put(quint32(section));
        put(quint64(0));
        sectionStart = bytes.size();
    }
    // The length lies in the 8 bytes before the content. A section begun at byte 64 has its tag at
    // 64, its length at 68 and its content from 76; if the bytes then end at 96, 20 is stored at
    // 68.
    void end() { store(bytes.data() + sectionStart - 8, quint64(bytes.size() - sectionStart)); }

    QByteArray bytes;

private:
    qsizetype sectionStart = 0;
};

// Reads from bytes that may be anything: a read past the end, or a count
// larger than the bytes left could hold, fails the reader for good and
// gives empty values.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : bytes(bytes) {}

    bool failed() const { return broken; }
    // Whole and read to the end.
    bool done() const { return !broken && at == bytes.size(); }

    // Gives zero once the reader has failed, so callers can read several fields in a row and ask
    // done() or fits() afterwards.
    template <typename T> T get()
    {
        if (!has(sizeof(T)))
            return T();
        const T value = load<T>(bytes.data() + at);
        at += qsizetype(sizeof(T));
        return value;
    }
    QString text()
    {
        const quint32 length = get<quint32>();
        if (!has(length))
            return QString();
        const QString value = QString::fromUtf8(bytes.data() + at, qsizetype(length));
        at += qsizetype(length);
        return value;
    }
    QStringList texts()
    {
        const quint32 count = get<quint32>();
        QStringList values;
        // Every text takes at least its length.
        if (!fits(count, sizeof(quint32)))
            return values;
        values.reserve(qsizetype(count));
        // Stops at the first text that does not fit instead of adding empty ones up to the count.
        for (quint32 i = 0; i < count && !broken; ++i)
            values << text();
        return values;
    }
    QColor color() { return QColor::fromRgba64(QRgba64::fromRgba64(get<quint64>())); }
    template <typename T> std::vector<T> array()
    {
        const quint64 count = get<quint64>();
        std::vector<T> values;
        if (!fits(count, sizeof(T)))
            return values;
        // Memory is taken only after fits(), so a damaged count cannot ask for more items than the
        // bytes left could hold.
        values.resize(std::size_t(count));
        const char *in = bytes.data() + at;
        for (std::size_t i = 0; i < values.size(); ++i, in += sizeof(T))
            values[i] = load<T>(in);
        at += qsizetype(count * sizeof(T));
        return values;
    }
    std::vector<std::size_t> sizes()
    {
        const std::vector<quint64> stored = array<quint64>();
        std::vector<std::size_t> values;
        values.reserve(stored.size());
        for (quint64 value : stored) {
            // Can be true only where std::size_t is narrower than 64 bits; the cut value is still
            // added, but the reader has failed by then.
            if (value > std::numeric_limits<std::size_t>::max())
                broken = true;
            values.push_back(std::size_t(value));
        }
        return values;
    }
    // A count that many items of at least that many bytes each could fill;
    // fails the reader when they could not.
    bool fits(quint64 count, std::size_t itemBytes)
    {
        // Divides rather than multiplies, as count * itemBytes could overflow. With 100 bytes left
        // and 4 bytes an item, 25 items pass and 26 fail.
        if (broken || count > quint64(bytes.size() - at) / itemBytes)
            broken = true;
        return !broken;
    }
    // The next section's content, which must be the one expected.
    Reader section(Section expected)
    {
        const quint32 tag = get<quint32>();
        const quint64 length = get<quint64>();
        // A wrong tag fails only the reader given back, not this one, so callers must check the
        // section they got.
        if (tag != expected || !fits(length, 1))
            return failedReader();
        // The inner reader ends with the section, so a bad count inside it cannot run on into the
        // next one. This reader steps over the whole section at once, however much of it the inner
        // one reads.
        Reader inner(bytes.sliced(at, qsizetype(length)));
        at += qsizetype(length);
        return inner;
    }

private:
    // A reader that has failed from the start: it yields empty values and its done() is false, so
    // a section's reader function refuses it as it would damaged content.
    static Reader failedReader()
    {
        Reader reader{QByteArrayView()};
        reader.broken = true;
        return reader;
    }
    bool has(quint64 length)
    {
        // The position never passes the end, so the difference is not negative. The flag is never
        // cleared again.
        if (broken || length > quint64(bytes.size() - at))
            broken = true;
        return !broken;
    }

    // Only a view: the bytes belong to the caller and must outlive this reader and the section
    // readers cut from it.
    QByteArrayView bytes;
    qsizetype at = 0;
    bool broken = false;
};

void writeRecording(Writer &out, const IndexContent &content)
{
    out.begin(Recording);
    out.put(content.recording);
    out.put(content.lowerLeft.x());
    out.put(content.lowerLeft.y());
    out.put(content.upperRight.x());
    out.put(content.upperRight.y());
    out.put(content.backgroundImage);
    out.put(content.agentEllipseSize);
    // By name, so that the same recording always gives the same bytes.
    QStringList names = content.colorTable.keys();
    // A QHash gives its keys in no fixed order. The colours follow in the order of the sorted
    // names, without repeating them.
    names.sort();
    out.put(names);
    for (const QString &name : std::as_const(names))
        out.put(content.colorTable.value(name));
    out.put(quint32(content.emotionColors.size()));
    for (const QColor &color : content.emotionColors)
        out.put(color);
    out.end();
}

bool readRecording(Reader in, IndexContent &content)
{
    content.recording = in.text();
    // Each number is read in a statement of its own, because the order in which a call's arguments
    // are evaluated is not fixed.
    const double left = in.get<double>();
    const double bottom = in.get<double>();
    content.lowerLeft = QPointF(left, bottom);
    const double right = in.get<double>();
    const double top = in.get<double>();
    content.upperRight = QPointF(right, top);
    content.backgroundImage = in.text();
    content.agentEllipseSize = in.get<double>();
    const QStringList names = in.texts();
    // Each name needs a colour of 8 bytes. This also ends the read here if anything before it
    // failed.
    if (!in.fits(quint64(names.size()), sizeof(quint64)))
        return false;
    for (const QString &name : names)
        content.colorTable.insert(name, in.color());
    const quint32 colors = in.get<quint32>();
    if (!in.fits(colors, sizeof(quint64)))
        return false;
    for (quint32 i = 0; i < colors; ++i)
        content.emotionColors << in.color();
    // Bytes left over in the section refuse it just as missing ones do.
    return in.done();
}

// Stores the rows column by column, each column with its own count, so that the reader takes each
// one back as a plain array.
void writeArrays(Writer &out, const FrameArrays &arrays)
{
    out.begin(Arrays);
    out.put(arrays.emotionNames());
    out.putArray(arrays.frameStarts());
    const FrameArrays::Rows rows = arrays.allRows();
    out.putArray(rows.numbers, rows.count);
    out.putArray(rows.x, rows.count);
    out.putArray(rows.y, rows.count);
    out.putArray(rows.emotion, rows.count);
    out.putArray(rows.intensity, rows.count);
    out.end();
}

// Needs the number of frames from the section before, and refuses arrays whose starts are not one
// more than that.
bool readArrays(Reader in, FrameArrays &arrays, std::size_t frames)
{
    FrameArrays::Columns columns;
    columns.names = in.texts();
    columns.starts = in.sizes();
    columns.numbers = in.array<std::int32_t>();
    columns.x = in.array<float>();
    columns.y = in.array<float>();
    columns.emotion = in.array<std::uint16_t>();
    columns.intensity = in.array<float>();
    if (!in.done() || columns.starts.size() != frames + 1)
        return false;
    // Taken before the columns are moved away, to compare with what the finished arrays report.
    const std::size_t rows = columns.numbers.size();
    arrays = FrameArrays(std::move(columns));
    return std::size_t(arrays.frameCount()) == frames && arrays.rowCount() == rows;
}

// Cells are written field by field, so no padding of the struct gets into the file.
void writeAggregates(Writer &out, const FrameAggregates &aggregates)
{
    const FrameAggregates::Parts parts = aggregates.parts();
    out.begin(Aggregates);
    out.put(parts.names);
    out.putArray(parts.agentCounts);
    out.putArray(parts.noneCounts);
    out.putArray(parts.cellStart);
    out.put(quint64(parts.cells.size()));
    for (const FrameAggregates::Cell &cell : parts.cells) {
        out.put(qint32(cell.emotion));
        out.put(qint32(cell.strongest));
        out.put(qint32(cell.holders));
        out.put(qint32(cell.count));
        out.put(cell.sum);
    }
    out.end();
}

bool readAggregates(Reader in, FrameAggregates &aggregates, std::size_t frames)
{
    FrameAggregates::Parts parts;
    parts.names = in.texts();
    parts.agentCounts = in.array<int>();
    parts.noneCounts = in.array<int>();
    parts.cellStart = in.sizes();
    const quint64 cells = in.get<quint64>();
    // A stored cell takes 4 * 4 + 8 = 24 bytes, whatever the size of the struct in memory.
    constexpr std::size_t cellBytes = 4 * sizeof(qint32) + sizeof(double);
    if (!in.fits(cells, cellBytes))
        return false;
    parts.cells.resize(std::size_t(cells));
    for (FrameAggregates::Cell &cell : parts.cells) {
        cell.emotion = in.get<qint32>();
        cell.strongest = in.get<qint32>();
        cell.holders = in.get<qint32>();
        cell.count = in.get<qint32>();
        cell.sum = in.get<double>();
    }
    if (!in.done() || parts.agentCounts.size() != frames)
        return false;
    // Taken before the move, like the row count in readArrays(): the built object must report the
    // same names and frames as were read.
    const qsizetype names = parts.names.size();
    aggregates = FrameAggregates(std::move(parts));
    return std::size_t(aggregates.frameCount()) == frames && aggregates.emotions().size() == names;
}

// With goals a, b and beliefs a, the texts are a, b and the list is stored as 2, 0, 1 and then 1,
// 0: a count and places for the goals, then the same for the beliefs.
void writeLists(Writer &out, const IndexContent &content)
{
    // Each text once; the lists name texts by their place.
    QStringList texts;
    QHash<QString, quint32> places;
    const auto place = [&](const QString &text) {
        auto found = places.constFind(text);
        if (found == places.constEnd()) {
            found = places.insert(text, quint32(texts.size()));
            texts << text;
        }
        return *found;
    };
    // The lists go to a buffer of their own, since the texts that must stand before them are
    // complete only when every list has been walked.
    Writer lists;
    const auto putList = [&](const QStringList &list) {
        lists.put(quint32(list.size()));
        for (const QString &text : list)
            lists.put(place(text));
    };
    for (const Agent::Lists &list : content.lists) {
        putList(list.goals);
        putList(list.beliefs);
    }
    out.begin(Lists);
    out.put(texts);
    out.put(quint32(content.lists.size()));
    out.bytes.append(lists.bytes);
    out.putArray(content.rowLists);
    out.end();
}

// Must run after readArrays(), as it compares the number of row entries with the arrays' row
// count.
bool readLists(Reader in, IndexContent &content)
{
    const QStringList texts = in.texts();
    const auto getList = [&](QStringList &list) {
        const quint32 count = in.get<quint32>();
        if (!in.fits(count, sizeof(quint32)))
            return false;
        list.reserve(qsizetype(count));
        for (quint32 i = 0; i < count; ++i) {
            const quint32 place = in.get<quint32>();
            // With three texts the places 0 to 2 are valid. A failed read gives 0, which may pass
            // here; in.done() below still refuses the section.
            if (place >= quint32(texts.size()))
                return false;
            list << texts.at(qsizetype(place));
        }
        return true;
    };
    const quint32 count = in.get<quint32>();
    // Every list takes at least its two counts.
    if (!in.fits(count, 2 * sizeof(quint32)))
        return false;
    content.lists.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        Agent::Lists lists;
        if (!getList(lists.goals) || !getList(lists.beliefs))
            return false;
        content.lists << std::move(lists);
    }
    content.rowLists = in.array<std::uint32_t>();
    if (!in.done() || content.rowLists.size() != content.arrays.rowCount())
        return false;
    for (std::uint32_t list : content.rowLists) {
        // 0 means no list and count names the last one, so with two lists 0, 1 and 2 pass and 3
        // does not.
        if (list > count)
            return false;
    }
    return true;
}

void writeProblems(Writer &out, const QList<ContentProblem> &problems)
{
    out.begin(Problems);
    out.put(quint32(problems.size()));
    for (const ContentProblem &problem : problems) {
        out.put(problem.text);
        out.put(problem.time);
        out.put(problem.agent);
    }
    out.end();
}

// The problems read before a failure stay in the list; decode() then drops the whole content.
bool readProblems(Reader in, QList<ContentProblem> &problems)
{
    const quint32 count = in.get<quint32>();
    // Every problem takes at least two lengths and a time.
    if (!in.fits(count, 2 * sizeof(quint32) + sizeof(double)))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        ContentProblem problem;
        problem.text = in.text();
        problem.time = in.get<double>();
        problem.agent = in.text();
        problems << problem;
    }
    return in.done();
}

// Frame offsets lie in the file, in file order.
bool offsetsFit(const std::vector<qint64> &offsets, qint64 fileSize)
{
    // Starting from 0 also refuses negative offsets. Equal neighbours pass, and so does an empty
    // list.
    qint64 last = 0;
    for (qint64 offset : offsets) {
        if (offset < last || offset >= fileSize)
            return false;
        last = offset;
    }
    return true;
}

// Every row's agent has an id.
bool numbersFit(const FrameArrays &arrays, qsizetype ids)
{
    const FrameArrays::Rows rows = arrays.allRows();
    for (std::size_t i = 0; i < rows.count; ++i) {
        if (rows.numbers[i] < 0 || rows.numbers[i] >= ids)
            return false;
    }
    return true;
}

// Gives the empty result together with its reason, which is left out when the caller passed no
// place for it.
std::optional<IndexContent> refuse(QString *why, const char *reason)
{
    if (why)
        *why = QString::fromLatin1(reason);
    return std::nullopt;
}

} // namespace

// Writes the header with empty places for length and checksums, then the sections in the order
// decode() reads them, and fills the places in once the body is complete.
QByteArray IndexFormat::encode(const IndexContent &content)
{
    Writer out;
    out.bytes.reserve(headerSize + qsizetype(content.arrays.rowCount() * 26));
    out.bytes.append(magic, sizeof magic);
    out.put(version);
    // Fills bytes 12 to 15, so that the identity starts at 16.
    out.put(quint32(0));
    out.put(content.identity.size);
    out.put(content.identity.modified);
    out.put(content.identity.changed);
    out.put(content.identity.inode);
    // The body's length and checksum, then the header's, filled in last.
    out.put(quint64(0));
    out.put(quint32(0));
    out.put(quint32(0));

    writeRecording(out, content);
    out.begin(Frames);
    out.putArray(content.times);
    out.putArray(content.offsets);
    out.end();
    writeArrays(out, content.arrays);
    writeAggregates(out, content.aggregates);
    out.begin(Ids);
    out.put(content.ids);
    out.end();
    writeLists(out, content);
    writeProblems(out, content.problems);

    QByteArray &bytes = out.bytes;
    // A view into the bytes, so nothing may be appended from here on; the stores below only
    // overwrite header fields outside it.
    const QByteArrayView body = QByteArrayView(bytes).sliced(headerSize);
    store(bytes.data() + bodyLengthAt, quint64(body.size()));
    store(bytes.data() + bodyChecksumAt, checksum(body));
    // Must come last: this checksum covers the body's length and checksum stored just before.
    store(bytes.data() + headerChecksumAt, checksum(QByteArrayView(bytes).first(headerChecksumAt)));
    return bytes;
}

// Needs only the first headerSize bytes, so a caller can compare the identity with the file's
// present one without loading the body.
std::optional<FileIdentity> IndexFormat::identityIn(QByteArrayView header, QString *why)
{
    const auto refused = [why](const char *reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    // The size is checked first, as every later read of the header relies on it.
    if (header.size() < headerSize || std::memcmp(header.data(), magic, sizeof magic) != 0)
        return refused("not an index");
    // Checked before the version, so a damaged version number is reported as damage and not as
    // another version.
    if (load<quint32>(header.data() + headerChecksumAt) != checksum(header.first(headerChecksumAt)))
        return refused("the header is damaged");
    if (load<quint32>(header.data() + versionAt) != version)
        return refused("made by another version");
    Reader in(header.sliced(identityAt));
    FileIdentity identity;
    identity.size = in.get<qint64>();
    identity.modified = in.get<qint64>();
    identity.changed = in.get<qint64>();
    identity.inode = in.get<quint64>();
    return identity;
}

// Gives the whole content or nothing: the first check that fails ends it with a reason. The
// identity comes from the index itself; whether the recording still matches it is left to the
// caller.
std::optional<IndexContent> IndexFormat::decode(QByteArrayView bytes, QString *why)
{
    const std::optional<FileIdentity> identity = identityIn(bytes, why);
    if (!identity)
        return std::nullopt;
    // Cannot run past the end, as identityIn() has refused anything shorter than the header.
    const QByteArrayView body = bytes.sliced(headerSize);
    if (load<quint64>(bytes.data() + bodyLengthAt) != quint64(body.size()))
        return refuse(why, "cut short or too long");
    if (load<quint32>(bytes.data() + bodyChecksumAt) != checksum(body))
        return refuse(why, "the body is damaged");

    IndexContent content;
    content.identity = *identity;
    Reader in(body);
    if (!readRecording(in.section(Recording), content))
        return refuse(why, "the recording's section does not fit");
    Reader frames = in.section(Frames);
    content.times = frames.array<double>();
    content.offsets = frames.array<qint64>();
    // The number of times sets the frame count that the offsets, the arrays and the aggregates
    // must all agree with.
    const std::size_t frameCount = content.times.size();
    if (!frames.done() || content.offsets.size() != frameCount ||
        !offsetsFit(content.offsets, identity->size))
        return refuse(why, "the frames' section does not fit");
    if (!readArrays(in.section(Arrays), content.arrays, frameCount))
        return refuse(why, "the arrays' section does not fit");
    if (!readAggregates(in.section(Aggregates), content.aggregates, frameCount) ||
        content.emotionColors.size() != content.aggregates.emotions().size())
        return refuse(why, "the aggregates' section does not fit");
    Reader ids = in.section(Ids);
    content.ids = ids.texts();
    // Agent numbers can be checked only now, as the arrays come before the ids in the file.
    if (!ids.done() || !numbersFit(content.arrays, content.ids.size()))
        return refuse(why, "the ids' section does not fit");
    if (!readLists(in.section(Lists), content))
        return refuse(why, "the lists' section does not fit");
    // The outer reader must be at its end too, so bytes after the last section refuse the index.
    if (!readProblems(in.section(Problems), content.problems) || !in.done())
        return refuse(why, "the problems' section does not fit");
    return content;
}
