/*
 * Shows the emotions with their colours twice over: as a clickable list in the widget, and painted
 * into a rectangle of any painter. The names, colours, hidden flags and list rows share one index,
 * so they are replaced together in setEmotions. A click changes nothing here but only emits the
 * emotion's name; an entry looks hidden once setEmotionHidden is called. Both forms take their
 * swatches from the same function and their note from the same label.
 */
#include "maplegend.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int SwatchSize = 12;
constexpr qreal Padding = 6;

// A filled disc stands for a shown emotion, a ring in the same colour for a hidden one.
QPixmap swatch(const QColor &color, bool hidden)
{
    QPixmap pixmap(SwatchSize, SwatchSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hidden ? QPen(color, 2) : QPen(Qt::NoPen));
    painter.setBrush(hidden ? QBrush(Qt::NoBrush) : QBrush(color));
    // Inset by one pixel because the ring's pen is 2 wide and reaches one pixel beyond the
    // ellipse; without the inset its edge would be cut.
    painter.drawEllipse(QRectF(1, 1, SwatchSize - 2, SwatchSize - 2));
    return pixmap;
}

} // namespace

MapLegend::MapLegend(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mapLegend"));
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("legendList"));
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setToolTip(tr("Click an emotion to hide or show its agents"));
    note = new QLabel(tr("Lighter circle: weaker emotion"), this);
    note->setObjectName(QStringLiteral("legendNote"));
    note->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list, 1);
    layout->addWidget(note);
    setMaximumWidth(130);
    connect(list, &QListWidget::itemClicked, this, &MapLegend::itemClicked);
}

void MapLegend::setEmotions(const QStringList &emotionNames, const QList<QColor> &emotionColors)
{
    names = emotionNames;
    colors = emotionColors;
    // Every emotion starts as shown, so flags set before have to be set again after this call.
    hidden = QList<bool>(names.size(), false);
    list->clear();
    for (int i = 0; i < names.size(); ++i) {
        // Reading with value() lets a colour list shorter than the names pass: the missing entries
        // get a default colour.
        auto *item = new QListWidgetItem(QIcon(swatch(colors.value(i), false)), names.at(i));
        // The click handler reads the name from here, so it does not depend on the text on
        // display.
        item->setData(Qt::UserRole, names.at(i));
        item->setToolTip(names.at(i));
        list->addItem(item);
    }
}

void MapLegend::setEmotionHidden(const QString &name, bool isHidden)
{
    // An unknown name is ignored; of equal names only the first row changes.
    const int row = int(names.indexOf(name));
    if (row < 0)
        return;
    hidden[row] = isHidden;
    QListWidgetItem *item = list->item(row);
    item->setIcon(QIcon(swatch(colors.value(row), isHidden)));
    QFont font = item->font();
    font.setStrikeOut(isHidden);
    item->setFont(font);
    item->setForeground(isHidden ? palette().brush(QPalette::Disabled, QPalette::Text)
                                 : palette().brush(QPalette::Active, QPalette::Text));
}

void MapLegend::paint(QPainter *painter, const QRectF &target) const
{
    painter->save();
    painter->setClipRect(target);
    const QFontMetricsF metrics(painter->font());
    // Tall enough for the text and the swatch, whichever is higher, plus a gap of 2.
    const qreal line = std::max<qreal>(metrics.height(), SwatchSize) + 2;
    const qreal textLeft = target.left() + Padding + SwatchSize + Padding;
    const qreal textWidth = std::max<qreal>(target.right() - Padding - textLeft, 0);
    // The note is never cut: in a narrow legend it wraps onto more lines at
    // the bottom, and the entries fill what is above it.
    const qreal noteWidth = std::max<qreal>(target.width() - 2 * Padding, 1);
    const QRectF noteBounds = metrics.boundingRect(QRectF(0, 0, noteWidth, target.height()),
                                                   Qt::TextWordWrap, note->text());
    // The note gets at least one full line, even when its text measures less.
    const qreal noteHeight = std::max(noteBounds.height(), line);
    const qreal bottom = target.bottom() - Padding - noteHeight;
    qreal y = target.top() + Padding;
    // When not every entry fits, the last line above the note tells how many
    // are left out.
    const int room = std::max(int((bottom - y) / line), 0);
    // With room for 5 lines, 5 names all fit, while 8 names show 4 and leave the fifth line for
    // "and 4 more". Without room for a single line neither entries nor count are drawn.
    const int shown = names.size() <= room ? int(names.size()) : std::max(room - 1, 0);
    // y moves along with the entries and is used after the loop, so the count lands right below
    // the last one.
    for (int i = 0; i < shown; ++i, y += line) {
        const QRectF swatchRect(target.left() + Padding, y + (line - SwatchSize) / 2, SwatchSize,
                                SwatchSize);
        painter->drawPixmap(swatchRect.topLeft(), swatch(colors.value(i), hidden.value(i)));
        painter->setPen(Qt::black);
        painter->drawText(QRectF(textLeft, y, textWidth, line), Qt::AlignVCenter,
                          metrics.elidedText(names.at(i), Qt::ElideRight, textWidth));
    }
    painter->setPen(Qt::darkGray);
    if (shown < names.size() && room > 0) {
        QString more = tr("and %1 more").arg(names.size() - shown);
        // The short form needs no translation and fits where the sentence would be cut.
        if (metrics.horizontalAdvance(more) > textWidth)
            more = QStringLiteral("+%1").arg(names.size() - shown);
        painter->drawText(QRectF(textLeft, y, textWidth, line), Qt::AlignVCenter, more);
    }
    painter->drawText(QRectF(target.left() + Padding, bottom, noteWidth, noteHeight),
                      Qt::AlignVCenter | Qt::TextWordWrap, note->text());
    painter->restore();
}

qreal MapLegend::paintedWidth(const QFont &font) const
{
    const QFontMetricsF metrics(font);
    // The note starts at the left padding, below the swatches, and not in the text column, so the
    // width of swatch and gap is taken off before it is compared with the names. A note 150 wide
    // counts as 132, and the sum below gives 162: the note and its two paddings.
    qreal widest = metrics.horizontalAdvance(note->text()) - SwatchSize - Padding;
    for (const QString &name : names)
        widest = std::max(widest, metrics.horizontalAdvance(name));
    return Padding + SwatchSize + Padding + widest + Padding;
}

void MapLegend::itemClicked(QListWidgetItem *item)
{
    emit emotionClicked(item->data(Qt::UserRole).toString());
}
