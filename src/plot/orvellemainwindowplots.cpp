#include "orvellemainwindow.h"

#include "agent.h"
#include "dataplot.h"
#include "emotion.h"
#include "frame.h"
#include "mappingrawdata.h"
#include "spacialandtemporalmapwidget.h"
#include "ui_orvellemainwindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The agent of that number in the frame; frames need not list every agent
// nor keep them in the order of their numbers.
Agent *agentNumbered(const Frame *frame, int number)
{
    if (!frame)
        return nullptr;
    const QList<Agent *> &agents = frame->getAgents();
    const auto found = std::find_if(agents.begin(), agents.end(),
                                    [number](const Agent *a) { return a->getNumber() == number; });
    return found == agents.end() ? nullptr : *found;
}

// The time up to which a new plot is revealed: where playback stands, or
// the whole recording when playback has run to its end (the cursor is back
// on a first frame at time 0 while the slider stays at its end, or is past
// the last frame).
qreal revealTime(const MappingRawData *data, const QSlider *slider)
{
    const Frame *current = data->getCurrentFrame();
    if (!current || (current->getTime() == 0.0 && slider->value() == slider->maximum()))
        return data->getLastFrame()->getTime();
    return current->getTime();
}

// Points collected per name, with the names in the order they were first met
// so that legends and colours come out the same on every run.
struct NamedPoints
{
    NamedPoints() = default;
    Q_DISABLE_COPY_MOVE(NamedPoints)

    QStringList names;
    QHash<QString, QList<QPointF *>> points;

    void add(const QString &name, qreal x, qreal y)
    {
        if (!points.contains(name))
            names.append(name);
        points[name].append(new QPointF(x, y));
    }
    ~NamedPoints()
    {
        for (const QList<QPointF *> &list : std::as_const(points))
            qDeleteAll(list);
    }
};

QString pointerList(const QList<QPointF *> &points)
{
    QStringList addresses;
    for (const QPointF *p : points)
        addresses.append(QStringLiteral("0x%1").arg(quintptr(p), 0, 16));
    return "(" + addresses.join(QStringLiteral(", ")) + ")";
}

// Every plotted name gets a point for each second of the recording, about
// 60 bytes each. A million seconds (eleven and a half days) still opens in
// about a second; beyond that the user is told instead of the memory filling.
constexpr qreal maximumPlotSeconds = 1000000;

bool refuseTooLongRecording(QWidget *parent, const MappingRawData *data)
{
    const qreal last = data->getLastFrame()->getTime();
    if (!(last > maximumPlotSeconds))
        return false;
    QMessageBox::warning(parent, QCoreApplication::translate("OrvelleMainWindow", "Plot"),
                         QCoreApplication::translate("OrvelleMainWindow",
                                                     "This recording is too long to plot: its "
                                                     "last frame is at %1 seconds, and a plot "
                                                     "holds at most %2 seconds.")
                             .arg(QString::number(last, 'g', 6))
                             .arg(QString::number(maximumPlotSeconds, 'g', 6)));
    return true;
}

} // namespace

QList<QPointF *> *OrvelleMainWindow::fillSeries(const QList<QPointF *> &points, int size)
{
    auto *result = new QList<QPointF *>;
    for (int i = 0; i < size; ++i)
        result->append(new QPointF(i, 0.0));
    for (const QPointF *q : points) {
        const qreal x = q->x();
        // A point outside the recording's seconds (times out of order, below
        // 0 or not a number) has no slot; it is reported and the rest used.
        if (!(x >= 0 && x < size)) {
            const QString index = QString::number(std::trunc(x) + 0.0, 'g', 17);
            qDebug().noquote() << "Out of bounds ind " << index << " size " << result->size() << " "
                               << pointerList(points);
            continue;
        }
        *(*result)[int(x)] = *q;
    }
    return result;
}

void OrvelleMainWindow::plotEmotions()
{
    plotAgent(AgentPlotKind::Emotions);
}

void OrvelleMainWindow::plotGoals()
{
    plotAgent(AgentPlotKind::Goals);
}

void OrvelleMainWindow::plotBeliefs()
{
    plotAgent(AgentPlotKind::Beliefs);
}

void OrvelleMainWindow::plotAllEmotions()
{
    if (!rawData || !mapWidget || rawData->getFrames().isEmpty())
        return;
    if (refuseTooLongRecording(this, rawData))
        return;
    auto *plot = new DataPlot(tr("Average Emotional Intensity"), 1.0,
                              rawData->getLastFrame()->getTime(), tr("Intensity"), nullptr);

    NamedPoints averages;
    // A long recording holds millions of emotion entries but only a handful of
    // names, whose texts the loader shares: an entry is matched to its name by
    // the address of the text first, and by the text itself only when that
    // address is new.
    struct Average
    {
        QString name;
        qreal sum;
        int count;
    };
    QList<Average> frameAverages;
    QHash<const QChar *, qsizetype> byAddress;
    QHash<QString, qsizetype> byName;
    for (const Frame *frame : rawData->getFrames()) {
        frameAverages.clear();
        byAddress.clear();
        byName.clear();
        for (const Agent *agent : frame->getAgents()) {
            for (const Emotion *emotion : agent->getEmotions()) {
                const QString &name = emotion->getName();
                qsizetype index = byAddress.value(name.constData(), -1);
                if (index < 0) {
                    index = byName.value(name, -1);
                    if (index < 0) {
                        index = frameAverages.size();
                        byName.insert(name, index);
                        frameAverages.append({name, 0.0, 0});
                    }
                    byAddress.insert(name.constData(), index);
                }
                Average &average = frameAverages[index];
                average.sum += emotion->getIntensity();
                ++average.count;
            }
        }
        for (const Average &average : std::as_const(frameAverages))
            averages.add(average.name, frame->getTime(), average.sum / average.count);
    }

    const int size = truncated(rawData->getLastFrame()->getTime()) + 1;
    for (const QString &name : std::as_const(averages.names))
        plot->addPointSeries(fillSeries(averages.points[name], size), name,
                             mapWidget->getEmotionColor(name), true);

    plotWindows.append(plot);
    plot->show();
    plot->showInd(truncated(revealTime(rawData, ui->mapSlider)));
}

void OrvelleMainWindow::plotAgent(AgentPlotKind kind)
{
    if (!rawData || !mapWidget || rawData->getFrames().isEmpty())
        return;
    const int selected = mapWidget->getSelectedAgent();
    if (selected < 0)
        return;
    if (refuseTooLongRecording(this, rawData))
        return;

    Agent *named = agentNumbered(rawData->getCurrentFrame(), selected);
    for (int i = 0; !named && i < rawData->getFrames().size(); ++i)
        named = agentNumbered(rawData->getFrames().at(i), selected);
    if (!named)
        return;
    const QString id = named->getId();

    QCheckBox *addBox = ui->emotionsPlotCheckBox;
    QString title = tr("Emotions of the agent '") + id + "'";
    QString yAxisLabel = tr("Intensity");
    if (kind == AgentPlotKind::Goals) {
        addBox = ui->goalPlotCheckBox;
        title = tr("Goals of the agent '") + id + "'";
        yAxisLabel.clear();
    } else if (kind == AgentPlotKind::Beliefs) {
        addBox = ui->beliefsPlotCheckBox;
        title = tr("Beliefs of the agent '") + id + "'";
        yAxisLabel.clear();
    }

    DataPlot *plot = nullptr;
    if (addBox->isChecked()) {
        for (auto it = plotWindows.crbegin(); !plot && it != plotWindows.crend(); ++it)
            plot = *it;
        if (plot)
            plot->setTitle(tr("Multiple plot"));
    }
    const bool newWindow = !plot;
    if (newWindow) {
        plot = new DataPlot(title, 1.0, rawData->getLastFrame()->getTime(), yAxisLabel, nullptr);
        // Nothing was open to add to, so the box no longer says what happened.
        addBox->setChecked(false);
    }

    NamedPoints collected;
    QHash<QString, qreal> levels;
    for (const Frame *frame : rawData->getFrames()) {
        const Agent *agent = agentNumbered(frame, selected);
        if (!agent)
            continue;
        if (kind == AgentPlotKind::Emotions) {
            for (const Emotion *emotion : agent->getEmotions())
                collected.add(emotion->getName(), frame->getTime(), emotion->getIntensity());
            continue;
        }
        const QStringList &texts =
            kind == AgentPlotKind::Goals ? agent->getGoals() : agent->getBeliefs();
        for (const QString &text : texts) {
            // Each description keeps one level for the whole plot.
            if (!levels.contains(text))
                levels.insert(text, plot->takeLevel());
            collected.add(text, frame->getTime(), levels.value(text));
        }
    }

    const int size = truncated(rawData->getLastFrame()->getTime()) + 1;
    for (const QString &name : std::as_const(collected.names)) {
        QList<QPointF *> *dense = fillSeries(collected.points[name], size);
        const QString legend = name + ", n='" + id + "'";
        const QColor color = mapWidget->getEmotionColor(name);
        if (kind == AgentPlotKind::Emotions)
            plot->addPointSeries(dense, legend, color, true);
        else
            plot->addLineSeries(dense, legend, color, true);
    }

    if (newWindow) {
        plotWindows.append(plot);
        plot->show();
    } else if (kind == AgentPlotKind::Emotions) {
        plot->addIntensityLabel();
    }
    plot->showInd(truncated(revealTime(rawData, ui->mapSlider)));
}
