// Turns arbitrary bytes into a recording that the loader accepts and drives a
// plot window with what the plots are built from: an agent's emotions, goals
// and beliefs added to one window or several, the averages over all agents,
// the time line, zoom, fit, hover and clicks, and the exports. One window at a
// time lives per input, and it is never shown, so inputs run quickly.
#include "dataplot.h"
#include "fuzzrecording.h"
#include "mappingrawdata.h"
#include "recordingloader.h"
#include "seriesoperations.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QTemporaryDir *folder;

void sendMouse(QWidget *target, QEvent::Type type, QPointF at)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept to the end of the process and never destroyed: the pointing device
    // the synthetic mouse events bring along must not outlive it at exit.
    static auto *application = new QApplication(*argc, *argv);
    Q_UNUSED(application);
    folder = new QTemporaryDir;
    QDir::setCurrent(folder->path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!folder) {
        // Replayed without libFuzzer, which would have called this first. The
        // application keeps a reference to the argument count.
        static int argc = 1;
        static char name[] = "fuzz_plots";
        static char *args[] = {name, nullptr};
        static char **argv = args;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    fuzzrecording::Bytes bytes(data, size);
    const QString path = folder->filePath(QStringLiteral("plots.xml"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(fuzzrecording::recording(bytes));
    }
    LoadResult loaded = RecordingLoader::loadNow(path);
    if (!loaded.model)
        return 0;
    const SeriesOperations operations(loaded.model.get());

    std::unique_ptr<DataPlot> plot;
    for (int action = 0; action < 48 && !bytes.empty(); ++action) {
        if (!plot || bytes.below(16) == 0)
            plot = std::make_unique<DataPlot>(QStringLiteral("fuzz"));
        plot->resize(int(80 + bytes.below(700)), int(60 + bytes.below(500)));
        switch (bytes.below(9)) {
        case 0: {
            const int agent = int(bytes.below(12)) - 1;
            for (const PlotSeries &series :
                 operations.agentSeries(SeriesOperations::Kind::Emotions, agent))
                plot->addPointSeries(series);
            break;
        }
        case 1: {
            const int agent = int(bytes.below(12)) - 1;
            const auto kind =
                bytes.below(2) ? SeriesOperations::Kind::Goals : SeriesOperations::Kind::Beliefs;
            QList<PlotLevel> levels;
            const QList<PlotSeries> series =
                operations.agentSeries(kind, agent, plot->levelsInUse(), &levels);
            if (levels.size() != series.size())
                abort();
            for (qsizetype i = 0; i < series.size(); ++i)
                plot->addLineSeries(series.at(i), levels.at(i));
            break;
        }
        case 2:
            for (const PlotSeries &series : operations.averageEmotions())
                plot->addPointSeries(series);
            break;
        case 3:
            plot->showInd(bytes.number(100));
            break;
        case 4:
            plot->showAllInds();
            break;
        case 5:
            bytes.below(3) == 0 ? plot->fit() : bytes.below(2) ? plot->zoomIn() : plot->zoomOut();
            break;
        case 6: {
            const QPointF at(bytes.below(800), bytes.below(600));
            QWidget *canvas =
                plot->childAt(at.toPoint()) ? plot->childAt(at.toPoint()) : plot.get();
            sendMouse(canvas, QEvent::MouseMove, canvas->mapFrom(plot.get(), at));
            break;
        }
        case 7: {
            const QPointF at(bytes.below(800), bytes.below(600));
            QWidget *canvas =
                plot->childAt(at.toPoint()) ? plot->childAt(at.toPoint()) : plot.get();
            const QPointF local = canvas->mapFrom(plot.get(), at);
            sendMouse(canvas, QEvent::MouseButtonPress, local);
            sendMouse(canvas, QEvent::MouseButtonRelease, local);
            break;
        }
        case 8: {
            // Exports are slow, so only one try in four writes one.
            static const char *const names[] = {"plot.png", "plot.svg", "plot.pdf", "plot"};
            if (bytes.below(4) == 0 &&
                !plot->saveTo(folder->filePath(QString::fromLatin1(names[bytes.below(4)]))))
                abort();
            break;
        }
        }
    }
    plot.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
