#include "agentpanellayout.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace AgentPanelLayout {

void apply(QGroupBox *panel)
{
    const auto child = [panel](const char *name) {
        return panel->findChild<QWidget *>(QString::fromLatin1(name));
    };
    // The form puts the rows into an area that scrolls when the window is
    // too low for them all.
    auto *scroll = panel->findChild<QScrollArea *>(QStringLiteral("agentInfoScrollArea"));
    QWidget *contents = scroll->widget();
    auto *layout = new QVBoxLayout(contents);
    layout->setObjectName(QStringLiteral("agentInfoLayout"));
    const auto row = [layout](const QList<QWidget *> &widgets, int stretchAfter) {
        auto *line = new QHBoxLayout;
        for (int i = 0; i < widgets.size(); ++i) {
            line->addWidget(widgets.at(i), i == stretchAfter ? 1 : 0);
        }
        layout->addLayout(line);
    };
    row({child("label"), child("nAgentLabel")}, 1);
    row({child("label_2"), child("coordsTextBrowser")}, 1);
    // The widest row on one line would make the panel too wide for a small
    // screen: the caption goes above the selected agent's buttons, with the
    // buttons of the whole population beside it.
    row({child("label_3"), child("emotionsPlotAllPushButton"),
         child("emotionsPlotSharesPushButton")},
        0);
    row({child("emotionsPlotPushButton"), child("emotionsPlotCheckBox")}, 1);
    layout->addWidget(child("emotionListWidget"), 1);
    row({child("label_4"), child("goalsPlotPushButton"), child("goalPlotCheckBox")}, 0);
    layout->addWidget(child("goalListWidget"), 1);
    row({child("label_6"), child("beliefsPlotPushButton"), child("beliefsPlotCheckBox")}, 0);
    layout->addWidget(child("beliefsListWidget"), 1);

    // The form's fixed sizes were made for one font; the layout sizes them now.
    for (QWidget *widget : contents->findChildren<QWidget *>()) {
        widget->setMinimumSize(0, 0);
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    auto *coords = contents->findChild<QTextBrowser *>(QStringLiteral("coordsTextBrowser"));
    coords->setMaximumHeight(coords->fontMetrics().height() * 2);
    coords->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Never narrower than the rows, with room for the scroll bar: an explicit
    // minimum overrides what the layout asks for, so it must cover it.
    const int scrollBar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    scroll->setMinimumWidth(contents->minimumSizeHint().width() + scrollBar);
    panel->setMinimumWidth(std::max(170, panel->minimumSizeHint().width()));
}

} // namespace AgentPanelLayout
