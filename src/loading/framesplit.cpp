/*
 * Finds the byte offsets where a recording can be cut just before a frame, and the texts that
 * complete each part. An expat run over the prolog comes first: its callbacks share one scan state
 * and stop the parser at the first frame, or as soon as something rules a split out. Then evenly
 * spaced targets are moved forward to the next frame start by searching raw bytes, without
 * parsing. When the prolog gives no usable frame, the list of starts stays empty.
 */
#include "framesplit.h"

#include "singlebyteencoding.h"

#include <QIODevice>

#include <expat.h>

#include <cstring>

namespace {

// A prolog longer than this is read on one core: every part would read it again.
constexpr qint64 longestProlog = 1 << 20;

struct PrologScan
{
    XML_Parser parser = nullptr;
    // Qualified names of the elements open now, root first. Its size is the depth: 0 when the root
    // starts, 1 for the root's children, 2 for frames.
    std::vector<QByteArray> open;
    bool unsafe = false;
    bool areaSeen = false;
    bool areaClosed = false;
    bool frameSetSeen = false;
    bool inFrameSet = false;
    qint64 firstFrame = -1;

    void stop(bool safe)
    {
        unsafe = unsafe || !safe;
        XML_StopParser(parser, XML_FALSE);
    }
};

QByteArray localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return QByteArray(colon ? colon + 1 : name);
}

void XMLCALL started(void *data, const XML_Char *name, const XML_Char **)
{
    auto *scan = static_cast<PrologScan *>(data);
    const QByteArray local = localName(name);
    const std::size_t depth = scan->open.size();
    if (depth == 2 && scan->inFrameSet && local == "f") {
        // Nothing is pushed for the frame, so open still holds just the root and the frame set,
        // from which readProlog() builds the closing tags.
        scan->firstFrame = qint64(XML_GetCurrentByteIndex(scan->parser));
        scan->stop(true);
        return;
    }
    if (depth == 1 && local == "geographic_bonduaries" && !scan->areaSeen)
        scan->areaSeen = true;
    if (depth == 1 && local == "frame_set" && !scan->frameSetSeen) {
        scan->frameSetSeen = true;
        // The area read after the frame set asks for a second pass.
        if (!scan->areaClosed) {
            scan->stop(false);
            return;
        }
        scan->inFrameSet = true;
    }
    scan->open.emplace_back(name);
}

void XMLCALL ended(void *data, const XML_Char *)
{
    auto *scan = static_cast<PrologScan *>(data);
    if (scan->open.empty())
        return;
    scan->open.pop_back();
    if (scan->open.size() == 1 && scan->areaSeen)
        scan->areaClosed = true;
    // A frame set without frames: nothing to split.
    if (scan->inFrameSet && scan->open.size() == 1)
        scan->stop(false);
}

void XMLCALL entityDeclared(void *data, const XML_Char *, int parameter, const XML_Char *value,
                            int length, const XML_Char *, const XML_Char *, const XML_Char *,
                            const XML_Char *)
{
    // An entity that may stand for markup could hide a frame or a cut.
    auto *scan = static_cast<PrologScan *>(data);
    if (parameter || !value || std::memchr(value, '<', std::size_t(length)))
        scan->stop(false);
}

} // namespace

FrameSplit FrameSplit::of(QIODevice &file, qint64 size, int parts)
{
    FrameSplit split;
    split.total = size;
    const qint64 first = split.readProlog(file, size);
    if (first < 0)
        return split;
    split.starts.push_back(first);
    const qint64 frames = size - first;
    for (int part = 1; part < parts; ++part) {
        const qint64 target = first + frames * part / parts;
        // A long frame can push a cut past later targets. With first 100, size 1000 and 3 parts
        // the targets are 400 and 700; if the first cut lands at 750, 700 is skipped and two parts
        // remain. This also keeps the starts strictly increasing.
        if (target <= split.starts.back())
            continue;
        const qint64 found = nextFrameStart(file, target);
        if (found < 0 || found >= size)
            break;
        split.starts.push_back(found);
    }
    return split;
}

qint64 FrameSplit::nextFrameStart(QIODevice &file, qint64 offset)
{
    constexpr qint64 window = 1 << 16;
    // Read with the two bytes before the next window, so that a start that
    // straddles two windows is found.
    for (qint64 at = offset;; at += window) {
        if (!file.seek(at))
            return -1;
        const QByteArray bytes = file.read(window + 2);
        if (bytes.size() < 3)
            return -1;
        // A '<' in the two extra bytes is left to the next window.
        const qint64 searched = qMin<qint64>(window, bytes.size());
        for (qint64 i = bytes.indexOf('<'); i >= 0 && i < searched; i = bytes.indexOf('<', i + 1)) {
            if (isFrameStart(bytes.constData(), bytes.size(), i))
                return at + i;
        }
    }
}

qint64 FrameSplit::partEnd(std::size_t part) const
{
    return part + 1 < starts.size() ? starts[part + 1] : total;
}

qint64 FrameSplit::readProlog(QIODevice &file, qint64 size)
{
    if (!file.seek(0))
        return -1;
    const QByteArray bytes = file.read(qMin(size, longestProlog));
    PrologScan scan;
    scan.parser = XML_ParserCreate(nullptr);
    XML_SetUserData(scan.parser, &scan);
    XML_SetElementHandler(scan.parser, started, ended);
    XML_SetEntityDeclHandler(scan.parser, entityDeclared);
    XML_SetParamEntityParsing(scan.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    SingleByteEncoding::install(scan.parser);
    constexpr qint64 piece = 1 << 14;
    for (qint64 done = 0; done < bytes.size() && scan.firstFrame < 0 && !scan.unsafe;) {
        const qint64 length = qMin<qint64>(piece, bytes.size() - done);
        // A stop from a callback makes XML_Parse report an error, so this break is also the normal
        // way out; the outcome is read from scan, not from the status.
        if (XML_Parse(scan.parser, bytes.constData() + done, int(length), XML_FALSE) !=
            XML_STATUS_OK)
            break;
        done += length;
    }
    XML_ParserFree(scan.parser);
    // The byte check also refuses a first frame with a namespace prefix, which localName() lets
    // through but the raw search for cuts would not find.
    if (scan.unsafe || scan.firstFrame < 0 || scan.open.size() != 2 ||
        !isFrameStart(bytes.constData(), bytes.size(), scan.firstFrame))
        return -1;
    head = bytes.left(scan.firstFrame);
    // Left without '>', since XML allows white space before it in a closing tag.
    setEnd = "</" + scan.open[1];
    close = setEnd + "></" + scan.open[0] + ">";
    return scan.firstFrame;
}

bool FrameSplit::isFrameStart(const char *bytes, qint64 size, qint64 at)
{
    // The third byte tells a frame from a longer name: "<f>" and "<f t" pass, "<frame_set" does
    // not.
    if (at + 2 >= size || bytes[at] != '<' || bytes[at + 1] != 'f')
        return false;
    const char next = bytes[at + 2];
    return next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '>' ||
           next == '/';
}
