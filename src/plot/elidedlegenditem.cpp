#include "elidedlegenditem.h"

#include <algorithm>

namespace {

const QChar ellipsis(0x2026);

// Never between the two halves of a character outside the basic plane.
int wholeCharacters(const QString &text, int count)
{
    if (count > 0 && count < text.size() && text.at(count - 1).isHighSurrogate())
        --count;
    return count;
}

} // namespace

ElidedLegendItem::ElidedLegendItem(QCPLegend *legend, QCPAbstractPlottable *plottable)
    : QCPPlottableLegendItem(legend, plottable)
{
}

void ElidedLegendItem::setMaximumTextWidth(int width)
{
    shownKnown = shownKnown && width == maximumTextWidth;
    maximumTextWidth = width;
}

void ElidedLegendItem::setSharedParts(int head, int tail)
{
    shownKnown = shownKnown && head == sharedHead && tail == sharedTail;
    sharedHead = head;
    sharedTail = tail;
}

QString ElidedLegendItem::shownText() const
{
    const QFont font = getFont();
    if (!shownKnown || shownName != mPlottable->name() || shownFont != font) {
        shownName = mPlottable->name();
        shownFont = font;
        shown = elide(shownName, sharedHead, sharedTail, QFontMetrics(font),
                      std::max(maximumTextWidth, 1));
        shownKnown = true;
    }
    return shown;
}

QString ElidedLegendItem::elide(const QString &name, int head, int tail,
                                const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    head = wholeCharacters(name, std::clamp(head, 0, int(name.size())));
    tail = std::clamp(tail, 0, int(name.size()) - head);
    const QString core = name.mid(head, name.size() - head - tail);
    // The text with kept letters of the shared parts around the whole rest:
    // the first few from the head, where a name is recognised, the others
    // from head and tail by turns. A mark stands where letters are left out,
    // but for a tail left out whole after a shortened head: one mark says
    // that the name is cut.
    auto keeping = [&](int kept) {
        constexpr int headFirst = 3;
        int fromHead =
            std::min(head, kept <= headFirst ? kept : headFirst + (kept - headFirst + 1) / 2);
        const int fromTail = std::min(tail, kept - fromHead);
        fromHead = wholeCharacters(name, std::min(head, kept - fromTail));
        int tailStart = int(name.size()) - fromTail;
        if (tailStart < name.size() && name.at(tailStart).isLowSurrogate())
            ++tailStart;
        QString text = name.left(fromHead);
        if (fromHead < head)
            text += ellipsis;
        text += core;
        if (fromTail < tail && (fromTail > 0 || fromHead == head))
            text += ellipsis;
        return text + name.mid(tailStart);
    };
    // The most letters of the shared parts that fit, found by halving. When
    // the names share a part, the rest is what tells them apart: it stays
    // whole, even past the width.
    if (head + tail > 0 || metrics.horizontalAdvance(keeping(0)) <= width) {
        int low = 0;
        int high = head + tail - 1;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (metrics.horizontalAdvance(keeping(middle)) <= width)
                low = middle;
            else
                high = middle - 1;
        }
        return keeping(low);
    }
    // A name that shares nothing with the others loses its middle, keeping
    // its last few letters and as many of its first as there is width for;
    // its start, where it is recognised, keeps most of the width, or all.
    int last = std::min<int>(4, int(core.size()) / 3);
    if (last > 0 && core.at(core.size() - last).isLowSurrogate())
        --last;
    const QString end = core.right(last);
    auto cut = [&](int first) { return core.left(wholeCharacters(core, first)) + ellipsis + end; };
    const QString endless = metrics.elidedText(core, Qt::ElideRight, std::max(width, 1));
    if (metrics.horizontalAdvance(cut(0)) > width)
        return endless;
    int low = 0;
    int high = int(core.size()) - last - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(cut(middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    if (3 * metrics.horizontalAdvance(core.left(low)) < 2 * width)
        return endless;
    return cut(low);
}

void ElidedLegendItem::draw(QCPPainter *painter)
{
    // The entry draws and measures its plottable's name; for that moment
    // the name is the elided one.
    const QString name = mPlottable->name();
    const QString text = shownText();
    mPlottable->setName(text);
    QCPPlottableLegendItem::draw(painter);
    mPlottable->setName(name);
}

QSize ElidedLegendItem::minimumOuterSizeHint() const
{
    const QString name = mPlottable->name();
    const QString text = shownText();
    mPlottable->setName(text);
    const QSize size = QCPPlottableLegendItem::minimumOuterSizeHint();
    mPlottable->setName(name);
    return size;
}
