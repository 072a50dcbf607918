#include "agentpanellayout.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace AgentPanelLayout {

void apply(QGroupBox *panel)
{
    const auto child = [panel](const char *name) {
        return panel->findChild<QWidget *>(QString::fromLatin1(name));
    };
    auto *layout = new QVBoxLayout(panel);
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
    row({child("label_3"), child("emotionsPlotAllPushButton"), child("emotionsPlotPushButton"),
         child("emotionsPlotCheckBox")},
        0);
    layout->addWidget(child("emotionListWidget"), 1);
    row({child("label_4"), child("goalsPlotPushButton"), child("goalPlotCheckBox")}, 0);
    layout->addWidget(child("goalListWidget"), 1);
    row({child("label_6"), child("beliefsPlotPushButton"), child("beliefsPlotCheckBox")}, 0);
    layout->addWidget(child("beliefsListWidget"), 1);

    // The form's fixed sizes were made for one font; the layout sizes them now.
    for (QWidget *widget : panel->findChildren<QWidget *>()) {
        widget->setMinimumSize(0, 0);
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // An explicit minimum overrides what the layout asks for; it must cover it.
    panel->setMinimumWidth(std::max(170, panel->minimumSizeHint().width()));
    auto *coords = panel->findChild<QTextBrowser *>(QStringLiteral("coordsTextBrowser"));
    coords->setMaximumHeight(coords->fontMetrics().height() * 2);
    coords->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace AgentPanelLayout
