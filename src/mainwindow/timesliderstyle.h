#ifndef TIMESLIDERSTYLE_H
#define TIMESLIDERSTYLE_H

#include <QProxyStyle>

// The time slider's style: a left click on the groove puts the handle where
// it was clicked, as in media players, instead of moving it by a page. Keys
// keep their steps.
class TimeSliderStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

#endif
