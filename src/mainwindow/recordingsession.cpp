#include "recordingsession.h"

#include "emotionaverages.h"
#include "mappingrawdata.h"
#include "spacialandtemporalmapwidget.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsView>
#include <QLabel>
#include <QVBoxLayout>

RecordingSession::RecordingSession(std::unique_ptr<MappingRawData> model, const QString &fileName,
                                   Playback *clock, QObject *parent)
    : QObject(parent), data(std::move(model)), frame(std::make_unique<QFrame>()), file(fileName)
{
    frame->setObjectName(QStringLiteral("runView"));
    captionLabel = new QLabel(QFileInfo(fileName).fileName(), frame.get());
    captionLabel->setObjectName(QStringLiteral("runCaption"));
    captionLabel->setAlignment(Qt::AlignCenter);
    captionLabel->hide();
    mapWidget = new SpacialAndTemporalMapWidget(data.get(), 500, 281, clock);
    mapWidget->setParent(frame.get());
    mapWidget->setCaption(captionLabel->text());
    auto *layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(captionLabel);
    layout->addWidget(mapWidget, 1);
    // A press anywhere on the map focuses this run, before the map acts on it.
    if (auto *view = mapWidget->findChild<QGraphicsView *>())
        view->viewport()->installEventFilter(this);
}

RecordingSession::~RecordingSession()
{
    for (const QPointer<QWidget> &plot : std::as_const(plots))
        delete plot.data();
    // Its thread reads the model, so it stops first; then the views go, and
    // the model last.
    delete emotionAverages.data();
    frame.reset();
}

MappingRawData *RecordingSession::model() const
{
    return data.get();
}

SpacialAndTemporalMapWidget *RecordingSession::map() const
{
    return mapWidget;
}

QWidget *RecordingSession::view() const
{
    return frame.get();
}

const QString &RecordingSession::fileName() const
{
    return file;
}

QString RecordingSession::caption() const
{
    return captionLabel->text();
}

void RecordingSession::setCaption(const QString &caption)
{
    captionLabel->setText(caption);
    mapWidget->setCaption(caption);
}

void RecordingSession::setCaptionVisible(bool visible)
{
    captionLabel->setVisible(visible);
}

void RecordingSession::setFocused(bool focused)
{
    QFont font = captionLabel->font();
    font.setBold(focused);
    captionLabel->setFont(font);
}

void RecordingSession::keepPlot(QWidget *plot)
{
    if (plot && !plots.contains(plot))
        plots.append(plot);
}

EmotionAverages *RecordingSession::averages()
{
    if (!emotionAverages && data && !data->getFrames().isEmpty())
        emotionAverages = new EmotionAverages(data.get(), this);
    return emotionAverages;
}

MappingRawData *RecordingSession::leaveModel()
{
    for (const QPointer<QWidget> &plot : std::as_const(plots))
        delete plot.data();
    plots.clear();
    delete emotionAverages.data();
    frame.reset();
    mapWidget = nullptr;
    captionLabel = nullptr;
    return data.release();
}

bool RecordingSession::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        emit focusRequested(this);
    return QObject::eventFilter(watched, event);
}
