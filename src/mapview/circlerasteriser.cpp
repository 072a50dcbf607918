#include "circlerasteriser.h"

#include <QPainter>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CIRCLERASTERISER_AVX2
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

// Sub-pixel offsets per axis a circle's picture is drawn at: a circle lands
// within a sixteenth of a pixel of where a drawn ellipse would be.
constexpr int Phases = 8;
// Circles this small on the device are skipped where a later one lands on
// exactly the same place: only their rims would differ. Below the lower
// bound a circle is all rim, and skipping would show.
constexpr qreal SkipCoveredFrom = 2;
constexpr qreal SkipCoveredBelow = 8;
// From this many circles on, the second core takes its share of the work:
// below it, handing the work over costs more than it saves.
constexpr std::size_t TwoThreadsFrom = 4000;
// The work is cut in this many parts; each core takes the next part left
// until none is, so a busy second core costs no waiting.
constexpr int Parts = 4;

// Each channel of a premultiplied colour times a coverage, rounded the way
// the painter rounds.
inline QRgb multiplied(QRgb color, uint coverage)
{
    uint t = (color & 0xff00ff) * coverage;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    uint u = ((color >> 8) & 0xff00ff) * coverage;
    u = u + ((u >> 8) & 0xff00ff) + 0x800080;
    u &= 0xff00ff00;
    return u | t;
}

#if defined(CIRCLERASTERISER_AVX2)
// Each 16-bit lane times a coverage, rounded as multiplied() rounds.
__attribute__((target("avx2"))) inline __m256i multipliedLanes8(__m256i lanes, __m256i coverage)
{
    __m256i t = _mm256_mullo_epi16(lanes, coverage);
    t = _mm256_add_epi16(t, _mm256_srli_epi16(t, 8));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_set1_epi16(0x80)), 8);
}

// Two pixels in 16-bit lanes per half (four in all) laid under by a colour
// through their coverages.
__attribute__((target("avx2"))) inline __m256i layUnder8(__m256i colour, __m256i coverages,
                                                         __m256i under)
{
    const __m256i source = multipliedLanes8(colour, coverages);
    const __m256i alpha = _mm256_shufflehi_epi16(
        _mm256_shufflelo_epi16(under, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_add_epi16(
        under, multipliedLanes8(source, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha)));
}

// Lays a premultiplied colour through a row's coverages under the pixels
// from begin up to end, to the bit as laying pixel by pixel does, eight at a
// time from a multiple of eight: the picture of a circle is wider to a
// multiple of eight, with no coverage there, so what lies beside stays as it
// is. Sets the bits of the pixels opaque afterwards; x is the row's first
// column on the bits.
__attribute__((target("avx2"))) void layRowEight(QRgb *line, const uchar *coverage, int begin,
                                                 int end, QRgb color, std::uint64_t *done, int x)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(color)), zero);
    const __m256i alphaMask = _mm256_set1_epi32(int(0xff000000u));
    for (int column = begin & ~7; column < end; column += 8) {
        // Each coverage in both 16-bit halves of a 32-bit lane, then twice
        // over for the four channels, laid out as the pixels unpack.
        __m256i spread = _mm256_cvtepu8_epi32(
            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(coverage + column)));
        spread = _mm256_or_si256(spread, _mm256_slli_epi32(spread, 16));
        __m256i *pixels = reinterpret_cast<__m256i *>(line + column);
        const __m256i below = _mm256_loadu_si256(pixels);
        const __m256i laid =
            _mm256_packus_epi16(layUnder8(colour, _mm256_unpacklo_epi32(spread, spread),
                                          _mm256_unpacklo_epi8(below, zero)),
                                layUnder8(colour, _mm256_unpackhi_epi32(spread, spread),
                                          _mm256_unpackhi_epi8(below, zero)));
        _mm256_storeu_si256(pixels, laid);
        const std::uint64_t opaqueNow = std::uint64_t(_mm256_movemask_ps(
            _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(laid, alphaMask), alphaMask))));
        const int at = x + column;
        done[at >> 6] |= opaqueNow << (at & 63);
        if ((at & 63) > 56)
            done[(at >> 6) + 1] |= opaqueNow >> (64 - (at & 63));
    }
}

// Whether this processor lays eight pixels at a time; asked once.
bool hasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

// Whether the bits from begin up to end are all set.
inline bool allSet(const std::uint64_t *bits, int begin, int end)
{
    const int first = begin >> 6;
    const int last = (end - 1) >> 6;
    const std::uint64_t head = ~std::uint64_t(0) << (begin & 63);
    const std::uint64_t tail = ~std::uint64_t(0) >> (63 - ((end - 1) & 63));
    if (first == last)
        return (bits[first] & head & tail) == (head & tail);
    if ((bits[first] & head) != head || (bits[last] & tail) != tail)
        return false;
    for (int word = first + 1; word < last; ++word) {
        if (bits[word] != ~std::uint64_t(0))
            return false;
    }
    return true;
}

// Sets the bits from begin up to end.
inline void setBits(std::uint64_t *bits, int begin, int end)
{
    if (begin >= end)
        return;
    const int first = begin >> 6;
    const int last = (end - 1) >> 6;
    const std::uint64_t head = ~std::uint64_t(0) << (begin & 63);
    const std::uint64_t tail = ~std::uint64_t(0) >> (63 - ((end - 1) & 63));
    if (first == last) {
        bits[first] |= head & tail;
        return;
    }
    bits[first] |= head;
    for (int word = first + 1; word < last; ++word)
        bits[word] = ~std::uint64_t(0);
    bits[last] |= tail;
}

} // namespace

CircleRasteriser::CircleRasteriser()
{
    helper.setMaxThreadCount(1);
    helper.setExpiryTimeout(-1);
}

CircleRasteriser::~CircleRasteriser() = default;

void CircleRasteriser::lay(QImage &frame, const QPoint &topLeft, const std::vector<Circle> &circles,
                           qreal diameter, qreal scale, const QPointF &offset)
{
    const qreal deviceDiameter = diameter * scale;
    if (frame.isNull() || frame.format() != QImage::Format_ARGB32_Premultiplied ||
        !(deviceDiameter > 0) || deviceDiameter > largestDiameter)
        return;
    if (deviceDiameter != spriteDiameter) {
        masks.assign(std::size_t(Phases * Phases), QImage());
        spans.assign(std::size_t(Phases * Phases), {});
        spriteDiameter = deviceDiameter;
    }
    const QRect clip(topLeft, frame.size());
    const int extent = int(std::ceil(deviceDiameter)) + 2;
    // Circles whose corner lies up to a circle's width before the picture
    // still reach into it.
    const QRect reach = clip.adjusted(-extent, -extent, 0, 0);

    const bool skipCovered =
        skippingCovered && deviceDiameter >= SkipCoveredFrom && deviceDiameter < SkipCoveredBelow;
    if (skipCovered)
        covered.assign(std::size_t(reach.width()) * std::size_t(reach.height()), 0);
    struct Place
    {
        int x;
        int y;
        int phaseX;
        int phaseY;
    };
    auto placeOf = [&](const Circle &circle, Place &place) {
        const qreal x = circle.x * scale + offset.x();
        const qreal y = circle.y * scale + offset.y();
        if (!(x >= reach.left() && x < reach.right() + 1 && y >= reach.top() &&
              y < reach.bottom() + 1))
            return false;
        // Within the reach, so within an int; whole pixels down, eighths to
        // the nearest.
        place.x = int(x);
        place.x -= place.x > x ? 1 : 0;
        place.y = int(y);
        place.y -= place.y > y ? 1 : 0;
        place.phaseX = int((x - place.x) * Phases + 0.5);
        place.phaseY = int((y - place.y) * Phases + 0.5);
        if (place.phaseX == Phases) {
            place.phaseX = 0;
            ++place.x;
        }
        if (place.phaseY == Phases) {
            place.phaseY = 0;
            ++place.y;
        }
        return place.x <= reach.right() && place.y <= reach.bottom();
    };

    // Walking from the top down, a circle whose place a later one already
    // took is hidden under it.
    std::vector<char> skipped;
    if (skipCovered) {
        skipped.assign(circles.size(), 0);
        for (std::size_t i = circles.size(); i-- > 0;) {
            Place place;
            if (qAlpha(circles[i].color) == 0 || !placeOf(circles[i], place))
                continue;
            std::uint64_t &taken =
                covered[std::size_t(place.y - reach.top()) * std::size_t(reach.width()) +
                        std::size_t(place.x - reach.left())];
            const std::uint64_t bit = std::uint64_t(1) << (place.phaseX * Phases + place.phaseY);
            if (taken & bit)
                skipped[i] = 1;
            else if (qAlpha(circles[i].color) == 255)
                taken |= bit;
        }
    }

    // Where each circle lands and which picture of it, worked out once for
    // both halves of the frame.
    if (masks.front().isNull()) {
        for (int phase = 0; phase < Phases * Phases; ++phase)
            mask(deviceDiameter, phase);
    }
    const qsizetype stride = masks.front().bytesPerLine();
    std::array<const uchar *, Phases * Phases> coverages;
    for (std::size_t phase = 0; phase < coverages.size(); ++phase)
        coverages[phase] = masks[phase].constBits();
    const int width = clip.width();
    const int height = clip.height();
    // Circles that lie across no side of the frame are checked against what
    // is opaque a whole row at a time.
    const bool narrow = extent <= 64;
    stamps.resize(circles.size());
    auto place = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const Circle &circle = circles[i];
            Stamp &stamp = stamps[i];
            Place place;
            if (qAlpha(circle.color) == 0 || (skipCovered && skipped[i]) ||
                !placeOf(circle, place)) {
                stamp.coverage = nullptr;
                continue;
            }
            const std::size_t phase = std::size_t(place.phaseX * Phases + place.phaseY);
            stamp.x = place.x - clip.left();
            stamp.y = place.y - clip.top();
            stamp.coverage = coverages[phase];
            stamp.spans = spans[phase].data();
            stamp.color = qPremultiply(circle.color);
            stamp.inside = narrow && stamp.x >= 0 && stamp.x + ((extent + 7) & ~7) <= width;
        }
    };
    const bool twoThreads = circles.size() >= TwoThreadsFrom && height >= Parts;
    if (twoThreads) {
        share([&](int part) {
            place(circles.size() * std::size_t(part) / Parts,
                  circles.size() * std::size_t(part + 1) / Parts);
        });
    } else {
        place(0, circles.size());
    }

    uchar *bits = frame.bits();
    const qsizetype bytesPerLine = frame.bytesPerLine();
    // One bit per pixel of the frame: set once it is opaque, when nothing
    // below can show through any more. A word more per row lets a narrow
    // circle read two words wherever it lies.
    const std::size_t words = std::size_t(width + 63) / 64 + 1;
    opaque.assign(words * std::size_t(height), 0);
    // What the picture shows already lies above every circle.
    for (int row = 0; row < height; ++row) {
        const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(row));
        std::uint64_t *done = opaque.data() + std::size_t(row) * words;
        for (int column = 0; column < width; ++column) {
            if (qAlpha(line[column]) == 255)
                done[column >> 6] |= std::uint64_t(1) << (column & 63);
        }
    }
    // Lays every circle under those above it, from the topmost down, over
    // the rows from top to bottom. Laying under gives what laying over in
    // order gives, but for rounding, and lets the circles hidden by those
    // above be skipped.
#if defined(CIRCLERASTERISER_AVX2)
    const bool eightAtATime = hasAvx2();
#endif
    auto fill = [&](int top, int bottom) {
        for (auto stamp = stamps.rbegin(); stamp != stamps.rend(); ++stamp) {
            if (!stamp->coverage)
                continue;
            const int firstRow = std::max(0, top - stamp->y);
            const int endRow = std::min(extent, bottom - stamp->y);
            const int firstColumn = std::max(0, -stamp->x);
            const int endColumn = std::min(extent, width - stamp->x);
            // Where the circle's first row lies among the opaque bits.
            const std::uint64_t *corner = opaque.data() +
                                          std::ptrdiff_t(stamp->y) * std::ptrdiff_t(words) +
                                          (stamp->inside ? stamp->x >> 6 : 0);
            const int shift = stamp->x & 63;
            for (int row = firstRow; row < endRow; ++row) {
                const RowSpan &span = stamp->spans[row];
                int begin = span.begin;
                int end = span.end;
                if (stamp->inside) {
                    // The row's bits from the circle's first column on.
                    const std::uint64_t *word =
                        corner + std::ptrdiff_t(row) * std::ptrdiff_t(words);
                    const std::uint64_t here =
                        (word[0] >> shift) | ((word[1] << 1) << (63 - shift));
                    if ((here & span.columns) == span.columns)
                        continue;
                } else {
                    begin = std::max(begin, firstColumn);
                    end = std::min(end, endColumn);
                    if (begin >= end || allSet(corner + std::ptrdiff_t(row) * std::ptrdiff_t(words),
                                               stamp->x + begin, stamp->x + end))
                        continue;
                }
                std::uint64_t *done = opaque.data() + std::size_t(stamp->y + row) * words;
                const uchar *coverage = stamp->coverage + row * stride;
                auto *line =
                    reinterpret_cast<QRgb *>(bits + (stamp->y + row) * bytesPerLine) + stamp->x;
#if defined(CIRCLERASTERISER_AVX2)
                if (stamp->inside && eightAtATime) {
                    layRowEight(line, coverage, begin, end, stamp->color, done, stamp->x);
                    continue;
                }
#endif
                // The rim is laid pixel by pixel; the inside, fully
                // covered, makes every pixel it reaches opaque when the
                // colour is.
                const int innerBegin =
                    std::clamp(int(span.innerBegin), begin, std::max(begin, end));
                const int innerEnd =
                    std::clamp(int(span.innerEnd), innerBegin, std::max(innerBegin, end));
                auto layRim = [&](int from, int to) {
                    for (int column = from; column < to; ++column) {
                        const uint c = coverage[column];
                        const QRgb below = line[column];
                        const uint room = 255 - qAlpha(below);
                        if (c == 0 || room == 0)
                            continue;
                        const QRgb source = multiplied(stamp->color, c);
                        const QRgb laid = below == 0 ? source : below + multiplied(source, room);
                        line[column] = laid;
                        if (qAlpha(laid) == 255) {
                            const int x = stamp->x + column;
                            done[x >> 6] |= std::uint64_t(1) << (x & 63);
                        }
                    }
                };
                layRim(begin, innerBegin);
                if (qAlpha(stamp->color) == 255) {
                    for (int column = innerBegin; column < innerEnd; ++column)
                        line[column] += multiplied(stamp->color, 255 - qAlpha(line[column]));
                    setBits(done, stamp->x + innerBegin, stamp->x + innerEnd);
                } else {
                    layRim(innerBegin, innerEnd);
                }
                layRim(innerEnd, end);
            }
        }
    };
    if (twoThreads) {
        share([&](int part) { fill(height * part / Parts, height * (part + 1) / Parts); });
    } else {
        fill(0, height);
    }
}

void CircleRasteriser::share(const std::function<void(int)> &work)
{
    std::unique_lock<std::mutex> lock(sharing.mutex);
    sharing.work = &work;
    sharing.next = 0;
    sharing.open = true;
    // At most one helper waits to start: one that starts late finds the
    // work taken or closed and leaves.
    if (!sharing.asked) {
        sharing.asked = true;
        helper.start([this] { help(); });
    }
    while (sharing.next < Parts) {
        const int part = sharing.next++;
        lock.unlock();
        work(part);
        lock.lock();
    }
    sharing.open = false;
    sharing.finished.wait(lock, [this] { return sharing.helping == 0; });
}

void CircleRasteriser::help()
{
    std::unique_lock<std::mutex> lock(sharing.mutex);
    sharing.asked = false;
    if (!sharing.open)
        return;
    ++sharing.helping;
    while (sharing.next < Parts) {
        const int part = sharing.next++;
        lock.unlock();
        (*sharing.work)(part);
        lock.lock();
    }
    --sharing.helping;
    sharing.finished.notify_one();
}

std::size_t CircleRasteriser::cachedSprites() const
{
    return std::size_t(std::count_if(masks.begin(), masks.end(),
                                     [](const QImage &picture) { return !picture.isNull(); }));
}

const QImage &CircleRasteriser::mask(qreal deviceDiameter, int phase)
{
    // The circle's coverage at this offset is drawn once per size.
    QImage &picture = masks[std::size_t(phase)];
    if (picture.isNull()) {
        const int extent = int(std::ceil(deviceDiameter)) + 2;
        // Wider to a multiple of eight, for laying eight pixels at a time.
        picture = QImage((extent + 7) & ~7, extent, QImage::Format_Alpha8);
        picture.fill(0);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(qreal(phase / Phases) / Phases, qreal(phase % Phases) / Phases,
                                   deviceDiameter, deviceDiameter));
        painter.end();
        // Per row: where the coverage starts and ends, and where it is full.
        std::vector<RowSpan> &rows = spans[std::size_t(phase)];
        rows.assign(std::size_t(extent), RowSpan());
        for (int y = 0; y < extent; ++y) {
            const uchar *line = picture.constScanLine(y);
            RowSpan &span = rows[std::size_t(y)];
            int first = extent;
            int last = -1;
            int fullFirst = extent;
            int fullLast = -1;
            for (int x = 0; x < extent; ++x) {
                if (line[x] != 0) {
                    first = std::min(first, x);
                    last = x;
                }
                if (line[x] == 255) {
                    fullFirst = std::min(fullFirst, x);
                    fullLast = x;
                }
            }
            span.begin = std::int16_t(last < 0 ? 0 : first);
            span.end = std::int16_t(last + 1);
            span.innerBegin = std::int16_t(fullLast < 0 ? span.begin : fullFirst);
            span.innerEnd = std::int16_t(fullLast < 0 ? span.begin : fullLast + 1);
            for (int x = span.begin; x < span.end && x < 64; ++x)
                span.columns |= std::uint64_t(1) << x;
        }
    }
    return picture;
}
