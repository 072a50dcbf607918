#include "timesliderstyle.h"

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
