#ifndef TIMESLIDERSTYLE_H
#define TIMESLIDERSTYLE_H

#include <QProxyStyle>

// The time slider's style: a left click on the groove puts the handle where
// it was clicked, as in media players, instead of moving it by a page. Keys
// keep their steps. While a recording loads, the share of the groove its
// frames read so far cover (the slider's loadedProperty, 0 to 1) is lighter.
class TimeSliderStyle : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr const char *loadedProperty = "loadedShare";

    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

#endif
