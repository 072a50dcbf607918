#include "emotionaverages.h"

#include "seriesoperations.h"

#include <QThread>

#include <memory>

EmotionAverages::EmotionAverages(const MappingRawData *data, QObject *parent) : QObject(parent)
{
    // Built here, on this object's thread: it takes the model's colours.
    auto operations = std::make_shared<SeriesOperations>(data);
    thread =
        QThread::create([this, operations] { computed = operations->averageEmotions(&cancelled); });
    connect(thread, &QThread::finished, this, [this] {
        series = std::move(computed);
        ready = true;
        emit finished();
    });
    thread->setParent(this);
    thread->start(QThread::LowPriority);
}

EmotionAverages::~EmotionAverages()
{
    cancelled = true;
    thread->wait();
}
