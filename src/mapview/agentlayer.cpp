#include "agentlayer.h"

#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define AGENTLAYER_AVX2
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

// Sub-pixel offsets per axis a circle's picture is drawn at: a circle lands
// within a sixteenth of a pixel of where a drawn ellipse would be.
constexpr int Phases = 8;
// Larger circles are drawn as ellipses: few fit on the screen anyway.
constexpr qreal MaxSpriteDiameter = 96;
// At most this many grid cells along each axis.
constexpr int MaxCells = 256;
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

// From the painter's logical coordinates to the pixels of its device, left
// out where the device lies inside a window: the painter adds that itself.
QTransform toDevicePixels(const QPainter *painter)
{
    const qreal ratio = painter->device()->devicePixelRatio();
    return painter->combinedTransform() * QTransform::fromScale(ratio, ratio);
}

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

#if defined(AGENTLAYER_AVX2)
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

AgentLayer::AgentLayer(const QRectF &area, qreal diameter)
    : area(area), diameter(diameter),
      bounds(area.adjusted(-diameter, -diameter, diameter, diameter))
{
    setFlag(ItemUsesExtendedStyleOption);
    helper.setMaxThreadCount(1);
    helper.setExpiryTimeout(-1);
}

void AgentLayer::setSkippingCovered(bool on)
{
    skippingCovered = on;
    frameKept = false;
    update();
}

void AgentLayer::setCircles(std::vector<Circle> circles)
{
    this->circles = std::move(circles);
    gridReady = false;
    frameKept = false;
    // Circles outside the area still show around it, and what the view
    // repaints of the item must reach them.
    float left = float(area.left());
    float top = float(area.top());
    float right = float(area.right());
    float bottom = float(area.bottom());
    for (const Circle &circle : this->circles) {
        left = std::min(left, circle.x);
        top = std::min(top, circle.y);
        right = std::max(right, circle.x);
        bottom = std::max(bottom, circle.y);
    }
    const QRectF reach = QRectF(QPointF(left, top), QPointF(right, bottom))
                             .adjusted(-1, -1, diameter + 1, diameter + 1);
    if (reach != bounds) {
        prepareGeometryChange();
        bounds = reach;
    }
    update();
}

int AgentLayer::agentAt(const QPointF &scenePoint) const
{
    if (!std::isfinite(scenePoint.x()) || !std::isfinite(scenePoint.y()))
        return -1;
    if (!gridReady)
        buildGrid();
    const QPointF point = mapFromScene(scenePoint);
    // The highest index drawn last, so it is the one on top.
    std::int64_t best = -1;
    for (auto it = outside.rbegin(); it != outside.rend(); ++it) {
        if (hits(circles[*it], point)) {
            best = *it;
            break;
        }
    }
    const qreal column = std::floor((point.x() - area.left() + diameter) / cellSize);
    const qreal row = std::floor((point.y() - area.top() + diameter) / cellSize);
    if (column >= 0 && row >= 0 && column < columns && row < rows) {
        const std::size_t cell = std::size_t(row) * std::size_t(columns) + std::size_t(column);
        for (std::uint32_t i = cellStarts[cell + 1]; i > cellStarts[cell]; --i) {
            const std::uint32_t index = cellEntries[i - 1];
            if (std::int64_t(index) <= best)
                break;
            if (hits(circles[index], point)) {
                best = index;
                break;
            }
        }
    }
    return best < 0 ? -1 : circles[std::size_t(best)].number;
}

const AgentLayer::Circle *AgentLayer::circleOf(int number) const
{
    // An agent's number is its place in every frame that lists all agents.
    if (number >= 0 && std::size_t(number) < circles.size() && circles[number].number == number)
        return &circles[number];
    for (const Circle &circle : circles) {
        if (circle.number == number)
            return &circle;
    }
    return nullptr;
}

QRectF AgentLayer::boundingRect() const
{
    return bounds;
}

bool AgentLayer::contains(const QPointF &point) const
{
    return agentAt(mapToScene(point)) >= 0;
}

bool AgentLayer::collidesWithPath(const QPainterPath &path, Qt::ItemSelectionMode) const
{
    // The scene asks about a point as a tiny square at it.
    return contains(path.boundingRect().topLeft());
}

void AgentLayer::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (circles.empty() || !(diameter > 0))
        return;
    const QRectF exposed = option ? option->exposedRect : boundingRect();
    const QTransform toDevice = toDevicePixels(painter);
    const qreal deviceDiameter = diameter * toDevice.m11();
    const bool raster =
        painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster;
    if (raster && toDevice.type() <= QTransform::TxScale && toDevice.m11() == toDevice.m22() &&
        deviceDiameter <= MaxSpriteDiameter && deviceDiameter > 0)
        paintSprites(painter, exposed);
    else
        paintEllipses(painter, exposed);
}

void AgentLayer::paintEllipses(QPainter *painter, const QRectF &exposed) const
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF reach = exposed.adjusted(-diameter, -diameter, 0, 0);
    for (const Circle &circle : circles) {
        if (qAlpha(circle.color) == 0 || !reach.contains(circle.x, circle.y))
            continue;
        painter->setBrush(QColor::fromRgba(circle.color));
        painter->drawEllipse(QRectF(circle.x, circle.y, diameter, diameter));
    }
    painter->restore();
}

void AgentLayer::paintSprites(QPainter *painter, const QRectF &exposed)
{
    const QTransform toDevice = toDevicePixels(painter);
    const qreal scale = toDevice.m11();
    const qreal deviceDiameter = diameter * scale;
    if (deviceDiameter != spriteDiameter) {
        masks.assign(std::size_t(Phases * Phases), QImage());
        spans.assign(std::size_t(Phases * Phases), {});
        spriteDiameter = deviceDiameter;
    }
    // The part of the device to fill, in whole pixels; cut down before it
    // is rounded, as far circles reach far beyond what an int holds.
    const QRectF device(0, 0, painter->device()->width() * painter->device()->devicePixelRatio(),
                        painter->device()->height() * painter->device()->devicePixelRatio());
    const QRect shown = toDevice.mapRect(exposed).intersected(device).toAlignedRect();
    // All of the layer the device shows is laid at once and kept until the
    // circles or the view change: repainting a part of it, as when the
    // pointer moves over the map, takes that part from what is kept.
    const QRect clip = toDevice.mapRect(boundingRect()).intersected(device).toAlignedRect();
    const QRect part = shown.intersected(clip);
    if (part.isEmpty())
        return;
    if (!frameKept || keptTransform != toDevice || frame.size() != clip.size() ||
        keptCorner != clip.topLeft()) {
        layFrame(toDevice, clip);
        frameKept = true;
        keptTransform = toDevice;
        keptCorner = clip.topLeft();
    }

    painter->save();
    // Pixels of the device, whatever its ratio to logical pixels.
    const qreal ratio = painter->device()->devicePixelRatio();
    painter->setViewTransformEnabled(false);
    painter->setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter->drawImage(part.topLeft(), frame, part.translated(-clip.topLeft()));
    painter->restore();
}

void AgentLayer::layFrame(const QTransform &toDevice, const QRect &clip)
{
    const qreal scale = toDevice.m11();
    const qreal deviceDiameter = diameter * scale;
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
        const qreal x = circle.x * scale + toDevice.dx();
        const qreal y = circle.y * scale + toDevice.dy();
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

    if (frame.size() != clip.size())
        frame = QImage(clip.size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(0);
    uchar *bits = frame.bits();
    const qsizetype bytesPerLine = frame.bytesPerLine();
    // One bit per pixel of the frame: set once it is opaque, when nothing
    // below can show through any more. A word more per row lets a narrow
    // circle read two words wherever it lies.
    const std::size_t words = std::size_t(width + 63) / 64 + 1;
    opaque.assign(words * std::size_t(height), 0);
    // Lays every circle under those above it, from the topmost down, over
    // the rows from top to bottom. Laying under gives what laying over in
    // order gives, but for rounding, and lets the circles hidden by those
    // above be skipped.
#if defined(AGENTLAYER_AVX2)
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
#if defined(AGENTLAYER_AVX2)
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

void AgentLayer::share(const std::function<void(int)> &work)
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

void AgentLayer::help()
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

std::size_t AgentLayer::cachedSprites() const
{
    return std::size_t(std::count_if(masks.begin(), masks.end(),
                                     [](const QImage &picture) { return !picture.isNull(); }));
}

const QImage &AgentLayer::mask(qreal deviceDiameter, int phase)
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

void AgentLayer::buildGrid() const
{
    // Cells as large as a circle, so that one touches at most four, and no
    // more of them than a fixed number per axis.
    const QRectF reach = area.adjusted(-diameter, -diameter, diameter, diameter);
    cellSize = std::max({diameter, reach.width() / MaxCells, reach.height() / MaxCells, 1e-9});
    columns = std::clamp(int(std::ceil(reach.width() / cellSize)), 1, MaxCells + 1);
    rows = std::clamp(int(std::ceil(reach.height() / cellSize)), 1, MaxCells + 1);
    const std::size_t cells = std::size_t(columns) * std::size_t(rows);
    cellStarts.assign(cells + 1, 0);
    outside.clear();

    // Two passes: count per cell, then fill in drawing order.
    auto eachCell = [&](const Circle &circle, auto &&visit) {
        const qreal left = (circle.x - reach.left()) / cellSize;
        const qreal top = (circle.y - reach.top()) / cellSize;
        const qreal right = left + diameter / cellSize;
        const qreal bottom = top + diameter / cellSize;
        for (int row = int(top); row <= int(bottom) && row < rows; ++row) {
            for (int column = int(left); column <= int(right) && column < columns; ++column)
                visit(std::size_t(row) * std::size_t(columns) + std::size_t(column));
        }
    };
    auto inGrid = [&](const Circle &circle) {
        return circle.x >= reach.left() && circle.y >= reach.top() &&
               circle.x + diameter <= reach.right() && circle.y + diameter <= reach.bottom();
    };
    for (std::size_t i = 0; i < circles.size(); ++i) {
        const Circle &circle = circles[i];
        if (qAlpha(circle.color) == 0)
            continue;
        if (!inGrid(circle)) {
            outside.push_back(std::uint32_t(i));
            continue;
        }
        eachCell(circle, [&](std::size_t cell) { ++cellStarts[cell + 1]; });
    }
    for (std::size_t cell = 0; cell < cells; ++cell)
        cellStarts[cell + 1] += cellStarts[cell];
    cellEntries.assign(cellStarts[cells], 0);
    std::vector<std::uint32_t> filled(cellStarts.begin(), cellStarts.end() - 1);
    for (std::size_t i = 0; i < circles.size(); ++i) {
        const Circle &circle = circles[i];
        if (qAlpha(circle.color) == 0 || !inGrid(circle))
            continue;
        eachCell(circle, [&](std::size_t cell) { cellEntries[filled[cell]++] = std::uint32_t(i); });
    }
    gridReady = true;
}

bool AgentLayer::hits(const Circle &circle, const QPointF &point) const
{
    const qreal radius = diameter / 2;
    const qreal dx = point.x() - (circle.x + radius);
    const qreal dy = point.y() - (circle.y + radius);
    return dx * dx + dy * dy <= radius * radius;
}
