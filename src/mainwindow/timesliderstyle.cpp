/*
 * Lets a left click set a slider's position directly and tints the loaded share of its groove. The
 * share is read from a widget property at each paint, and the base style does the rest of the
 * drawing.
 */
#include "timesliderstyle.h"

#include <QPainter>
#include <QStyleOptionSlider>
#include <QWidget>

int TimeSliderStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                               QStyleHintReturn *returnData) const
{
    const int base = QProxyStyle::styleHint(hint, option, widget, returnData);
    if (hint == SH_Slider_AbsoluteSetButtons)
        return base | Qt::LeftButton;
    if (hint == SH_Slider_PageSetButtons)
        return base & ~Qt::LeftButton;
    return base;
}

void TimeSliderStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                         QPainter *painter, const QWidget *widget) const
{
    // No widget or an unset property gives 0, which, like 1 or more, leaves the slider drawn
    // plainly.
    const double loaded = widget ? widget->property(loadedProperty).toDouble() : 0;
    if (control != CC_Slider || !(loaded > 0 && loaded < 1)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The groove first, the handle over it.
    QStyleOptionSlider groove(*static_cast<const QStyleOptionSlider *>(option));
    groove.subControls = SC_SliderGroove;
    QProxyStyle::drawComplexControl(control, &groove, painter, widget);
    QRect part = subControlRect(CC_Slider, option, SC_SliderGroove, widget);
    // A groove 200 pixels wide with 0.25 loaded gets a 50 pixel tint from its left edge.
    part.setWidth(int(part.width() * loaded));
    QColor light = option->palette.color(QPalette::Highlight).lighter(160);
    light.setAlpha(150);
    painter->fillRect(part, light);
    QStyleOptionSlider handle(*static_cast<const QStyleOptionSlider *>(option));
    // Drawing the groove again here would paint over the tint; other requested parts, such as tick
    // marks, stay in.
    handle.subControls = option->subControls & ~SC_SliderGroove;
    QProxyStyle::drawComplexControl(control, &handle, painter, widget);
}
