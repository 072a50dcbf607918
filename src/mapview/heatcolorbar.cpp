/*
 * Draws a label, a colour strip and three numbers into a rectangle of whatever painter it is
 * given. The widget's own paint event goes through the same public method as other callers, so
 * both look alike. The width calculation repeats the paddings and number format of the drawing,
 * and the two have to be changed together.
 */
#include "heatcolorbar.h"

#include "viridiscolormap.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal Padding = 6;
constexpr qreal BarWidth = 14;

} // namespace

HeatColorBar::HeatColorBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("heatColorBar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void HeatColorBar::setScale(double newLow, double newHigh, const QString &newLabel)
{
    low = newLow;
    high = newHigh;
    label = newLabel;
    // The width hint depends on the label and the numbers, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void HeatColorBar::paint(QPainter *painter, const QRectF &target) const
{
    painter->save();
    painter->setClipRect(target);
    const QFontMetricsF metrics(painter->font());
    const qreal line = metrics.height();
    painter->setPen(Qt::black);
    const QRectF labelRect(target.left() + Padding, target.top() + Padding,
                           target.width() - 2 * Padding, 2 * line);
    painter->drawText(labelRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label);

    const qreal top = labelRect.bottom() + line / 2;
    const qreal bottom = target.bottom() - Padding - line / 2;
    // A target too low for a bar still gets its label.
    if (bottom > top) {
        // One pixel per colour step, filled upside down so that the highest value ends up on top;
        // stretching it smoothly blends the steps.
        QImage strip(1, ViridisColorMap::Steps, QImage::Format_RGB32);
        for (int step = 0; step < ViridisColorMap::Steps; ++step)
            strip.setPixel(0, ViridisColorMap::Steps - 1 - step,
                           ViridisColorMap::at(double(step) / (ViridisColorMap::Steps - 1)));
        const QRectF bar(target.left() + Padding, top, BarWidth, bottom - top);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(bar, strip);
        painter->setPen(Qt::darkGray);
        painter->drawRect(bar);
        painter->setPen(Qt::black);
        const qreal textLeft = bar.right() + Padding / 2;
        const qreal textWidth = target.right() - textLeft;
        const double values[] = {high, (low + high) / 2, low};
        const qreal ys[] = {top, (top + bottom) / 2, bottom};
        for (int i = 0; i < 3; ++i)
            painter->drawText(QRectF(textLeft, ys[i] - line / 2, textWidth, line),
                              Qt::AlignLeft | Qt::AlignVCenter, numberText(values[i]));
    }
    painter->restore();
}

qreal HeatColorBar::paintedWidth(const QFont &font) const
{
    const QFontMetricsF metrics(font);
    qreal numbers = 0;
    // The middle value is measured too, as it can be the longest: 0 and 0.25 have 0.125 between
    // them.
    for (double value : {low, high, (low + high) / 2})
        numbers = std::max(numbers, metrics.horizontalAdvance(numberText(value)));
    // Numbers 30 wide make this 6 + 14 + 3 + 30 + 6 = 59, and a long label can then widen the
    // result to 118 at most.
    const qreal bar = Padding + BarWidth + Padding / 2 + numbers + Padding;
    // The label may wrap onto a second line rather than widen the bar much.
    return std::max(bar, std::min(metrics.horizontalAdvance(label) + 2 * Padding, 2 * bar));
}

QSize HeatColorBar::sizeHint() const
{
    return QSize(int(std::ceil(paintedWidth(font()))), 120);
}

void HeatColorBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, rect());
}

QString HeatColorBar::numberText(double value) const
{
    // Three significant digits; from 1000 on this turns to exponents, so 1234 reads 1.23e+03.
    return QString::number(value, 'g', 3);
}
