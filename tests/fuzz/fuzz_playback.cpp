// Turns arbitrary bytes into a recording that the loader accepts, opens it in
// the main window and drives the map view with the remaining bytes: play,
// steps, seeks, clicks, zoom, rate, the stepping buttons and keys, loop,
// trail, legend, hover and the agent finder. The plots have a target of their
// own, which needs no window per input.
#include "agenthover.h"
#include "fuzzrecording.h"
#include "orvellemainwindow.h"
#include "playback.h"
#include "spacialandtemporalmapwidget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

using fuzzrecording::Bytes;

// Created once by LLVMFuzzerInitialize and never deleted. While it is null, LLVMFuzzerTestOneInput
// takes it that the setup has not run yet and runs it itself.
QTemporaryDir *folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is being
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    folder = new QTemporaryDir;
    // The relative name that each input is written under resolves against this folder, so runs
    // leave nothing where the target was started.
    QDir::setCurrent(folder->path());
    // The legend's remembered visibility stays in the run's folder.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // Format and path only reach QSettings objects constructed afterwards, so both are set before
    // the first window exists.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder->path());
    // Any box the program opens (a plot it refuses, say) is answered at once.
    auto *answer = new QTimer(&application);
    // A modal box spins its own event loop inside the call that opened it, and this timer fires in
    // that loop. Without it the call would wait for a user and the run would hang.
    QObject::connect(answer, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    answer->start(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!folder) {
        // Replayed without libFuzzer, which would have called this first. The
        // application keeps a reference to the argument count.
        static int argc = 1;
        static char name[] = "fuzz_playback";
        // These are static because the application lives until exit and keeps using the argument
        // array. The name is a writable array, since Qt may edit the arguments, and the list ends
        // in a null pointer as in main.
        static char *args[] = {name, nullptr};
        static char **argv = args;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    // One cursor serves both halves of the run: the recording takes its bytes first and the
    // actions use what is left, so a long recording can leave no actions at all.
    Bytes bytes(data, size);
    {
        // The inner scope closes the file, which flushes it to disk before the window is built.
        QFile file(QStringLiteral("emotional_map.xml"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(fuzzrecording::recording(bytes));
    }

    auto window = std::make_unique<OrvelleMainWindow>();
    auto *map = window->findChild<SpacialAndTemporalMapWidget *>();
    if (!map)
        abort();
    // Map and scene are borrowed from the window and kept for the whole loop, so no action may
    // replace or destroy them.
    QGraphicsScene *scene = map->findChild<QGraphicsView *>()->scene();

    // The cap bounds the time one input takes. The check for remaining bytes matters as well: an
    // exhausted cursor keeps returning 0, which would repeat case 0 up to the cap.
    for (int action = 0; action < 64 && !bytes.empty(); ++action) {
        switch (bytes.below(14)) {
        case 0:
            map->tooglePlay();
            window->tooglePlayPauseBtn();
            break;
        case 1:
        case 2:
            map->getPlayback()->playStep();
            break;
        case 3:
            // A nonzero first draw seeks to a fraction from 0.00 to 1.00: bytes 3 and 50 give 0.5.
            // A zero draw passes a value that may be negative, above 1, infinite or NaN.
            map->seek(bytes.below(5) ? bytes.below(101) / 100.0 : bytes.number(2));
            break;
        case 4: {
            const QList<QGraphicsItem *> items = scene->items();
            // The list is fetched anew for each click, since earlier actions may have changed the
            // scene. An empty one is skipped, because below(0) returns 0 and at(0) needs an item.
            if (!items.isEmpty())
                map->objectClickedInScene(items.at(bytes.below(unsigned(items.size()))),
                                          QPointF(bytes.below(401), bytes.below(401)));
            break;
        }
        case 5:
            map->setZoom(int(bytes.below(21)));
            // below draws a single byte, so the rate runs from -1 to 254. Taking one off lets zero
            // and a negative rate through.
            map->setFrameRate(int(bytes.below(402)) - 1);
            break;
        case 6:
            window->getPlayback()->seek(bytes.number(100));
            window->sliderModed(int(bytes.below(200)));
            break;
        case 7:
            map->stop();
            window->toPlayBtn();
            break;
        case 8: {
            static const char *const buttons[] = {"firstFrameButton",  "stepBackButton",
                                                  "stepForwardButton", "lastFrameButton",
                                                  "loopButton",        "fitButton"};
            if (auto *button = window->findChild<QToolButton *>(buttons[bytes.below(6)]))
                button->click();
            break;
        }
        case 9: {
            // The map's keys. Opening, reloading and quitting would replace or
            // end the map this run holds.
            static const QList<QKeySequence> mapKeys{QKeySequence(Qt::Key_Space),
                                                     QKeySequence(Qt::Key_Left),
                                                     QKeySequence(Qt::Key_Right),
                                                     QKeySequence(Qt::Key_Home),
                                                     QKeySequence(Qt::Key_End),
                                                     QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                                     QKeySequence(Qt::CTRL | Qt::Key_Minus),
                                                     QKeySequence(Qt::CTRL | Qt::Key_0)};
            QList<QAction *> actions;
            for (QAction *action : window->findChildren<QAction *>()) {
                // Actions are picked by shortcut, so an action whose shortcut is not in the list
                // above is never triggered here.
                if (mapKeys.contains(action->shortcut()))
                    actions << action;
            }
            if (!actions.isEmpty())
                actions.at(bytes.below(unsigned(actions.size())))->trigger();
            break;
        }
        case 10: {
            const QStringList names = map->getEmotionNames();
            // One draw in four, roughly, sets the legend's visibility; the others toggle an
            // emotion, or do nothing when there are no names.
            if (bytes.below(4) == 0)
                map->setLegendVisible(bytes.below(2));
            else if (!names.isEmpty())
                map->toggleEmotion(names.at(bytes.below(unsigned(names.size()))));
            break;
        }
        case 11:
            map->setTrailSeconds(bytes.number(10));
            map->seekTime(bytes.number(100));
            break;
        case 12: {
            const QStringList ids = map->getAgentIds();
            // With no agents, or on a zero draw, the text is a number from 0 to 255 that need not
            // match an agent. Otherwise it is an existing id.
            const QString id = ids.isEmpty() || bytes.below(4) == 0
                                   ? QString::number(bytes.next())
                                   : ids.at(bytes.below(unsigned(ids.size())));
            if (auto *finder = window->findChild<QLineEdit *>(QStringLiteral("agentFinder"))) {
                finder->setText(id);
                // Setting the text does not emit this signal, so it is raised by hand as if Return
                // had been pressed.
                emit finder->returnPressed();
            }
            break;
        }
        case 13: {
            if (auto *hover = map->findChild<AgentHover *>())
                hover->textAt(QPoint(int(bytes.next()) * 2, int(bytes.next()) * 2));
            // Adding 1 keeps both sides between 1 and 64, since a painter cannot begin on an empty
            // image.
            QImage picture(int(1 + bytes.below(64)), int(1 + bytes.below(64)),
                           QImage::Format_RGB32);
            // Declared after the image so that it is destroyed first; a painter must not outlive
            // what it paints on.
            QPainter painter(&picture);
            map->paintFrame(&painter, QRectF(picture.rect()), bytes.below(2));
            break;
        }
        }
    }

    // The window goes first, as its destruction may itself schedule deletions. No event loop runs
    // between inputs, so objects waiting on deleteLater are released explicitly; otherwise they
    // could pile up from input to input.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
