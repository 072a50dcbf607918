// Turns arbitrary bytes into a recording that the loader accepts, opens it in
// the main window and drives the map view and the plots with the remaining
// bytes: play, steps, seeks, clicks, zoom, rate, every plot operation, the
// stepping buttons and keys, loop, trail, legend, hover and the agent finder.
#include "agenthover.h"
#include "dataplot.h"
#include "mapshortcuts.h"
#include "orvellemainwindow.h"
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

class Bytes
{
public:
    Bytes(const uint8_t *data, size_t size) : data(data), size(size) {}
    bool empty() const { return position >= size; }
    unsigned next() { return position < size ? data[position++] : 0; }
    unsigned below(unsigned limit) { return limit ? next() % limit : 0; }

    // Mostly ordinary values, with the extremes a recording can hold.
    double number(double scale)
    {
        switch (below(12)) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return std::numeric_limits<double>::infinity();
        case 2:
            return -std::numeric_limits<double>::infinity();
        case 3:
            return -double(next()) * scale / 16;
        case 4:
            return 1e7 * next();
        case 5:
            return 0;
        default:
            return double((next() << 8) | next()) * scale / 65536;
        }
    }

private:
    const uint8_t *data;
    size_t size;
    size_t position = 0;
};

QString text(double value)
{
    return QString::number(value, 'g', 17);
}

const char *const emotionNames[] = {"happy", "fear", "hope", "curious", "unhappy", "relieved"};
const char *const descriptions[] = {"eat", "flee", "rest", "food is near", "danger", ""};

QByteArray recording(Bytes &bytes)
{
    QString xml;
    QTextStream out(&xml);
    out << "<orvelle version=\"1.0\"><geographic_bonduaries><type>2d_carthesian</type>"
        << "<lower_left><x>" << text(bytes.number(10)) << "</x><y>" << text(bytes.number(10))
        << "</y></lower_left><upper_right><x>" << text(bytes.number(200)) << "</x><y>"
        << text(bytes.number(200)) << "</y></upper_right>";
    if (bytes.below(2))
        out << "<agent_ellipse_size>" << text(1 + bytes.below(30)) << "</agent_ellipse_size>";
    out << "<agent_colors><e name=\"curious\" r=\"" << bytes.next() << "\" g=\"" << bytes.next()
        << "\" b=\"" << bytes.next() << "\"/></agent_colors>";
    out << "</geographic_bonduaries><frame_set time_units=\"seg\">";
    const unsigned frames = 1 + bytes.below(40);
    double time = 0;
    for (unsigned f = 0; f < frames; ++f) {
        time = bytes.below(8) ? time + 0.5 * bytes.below(5) : bytes.number(100);
        out << "<f t=\"" << text(time) << "\">";
        const unsigned agents = bytes.below(8);
        for (unsigned a = 0; a < agents; ++a) {
            out << "<a n=\"" << bytes.below(10) << "\" c=\"" << text(bytes.number(200)) << ' '
                << text(bytes.number(200)) << "\"><el>";
            for (unsigned e = bytes.below(4); e > 0; --e)
                out << "<e n=\"" << emotionNames[bytes.below(6)] << "\" i=\""
                    << text(bytes.below(101) / 100.0) << "\"/>";
            out << "</el><gl>";
            for (unsigned g = bytes.below(3); g > 0; --g)
                out << "<g d=\"" << descriptions[bytes.below(6)] << "\"/>";
            out << "</gl><bl>";
            for (unsigned b = bytes.below(3); b > 0; --b)
                out << "<b d=\"" << descriptions[bytes.below(6)] << "\"/>";
            out << "</bl></a>";
        }
        out << "</f>";
    }
    out << "</frame_set></orvelle>";
    out.flush();
    return xml.toUtf8();
}

QList<DataPlot *> plots()
{
    QList<DataPlot *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *plot = qobject_cast<DataPlot *>(widget))
            found << plot;
    }
    return found;
}

QTemporaryDir *folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    folder = new QTemporaryDir;
    QDir::setCurrent(folder->path());
    // The legend's remembered visibility stays in the run's folder.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder->path());
    // Any box the program opens (a plot it refuses, say) is answered at once.
    auto *answer = new QTimer(&application);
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
        static char *args[] = {name, nullptr};
        static char **argv = args;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    Bytes bytes(data, size);
    {
        QFile file(QStringLiteral("emotional_map.xml"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(recording(bytes));
    }

    auto window = std::make_unique<OrvelleMainWindow>();
    auto *map = window->findChild<SpacialAndTemporalMapWidget *>();
    if (!map)
        abort();
    QGraphicsScene *scene = map->findChild<QGraphicsView *>()->scene();

    for (int action = 0; action < 64 && !bytes.empty(); ++action) {
        switch (bytes.below(18)) {
        case 0:
            map->tooglePlay();
            window->tooglePlayPauseBtn();
            break;
        case 1:
        case 2:
            map->update();
            break;
        case 3:
            map->seek(bytes.below(5) ? bytes.below(101) / 100.0 : bytes.number(2));
            break;
        case 4: {
            const QList<QGraphicsItem *> items = scene->items();
            if (!items.isEmpty())
                map->objectClickedInScene(items.at(bytes.below(unsigned(items.size()))));
            break;
        }
        case 5:
            window->plotEmotions();
            break;
        case 6:
            bytes.below(2) ? window->plotGoals() : window->plotBeliefs();
            break;
        case 7:
            window->plotAllEmotions();
            break;
        case 8:
            for (DataPlot *plot : plots())
                bytes.below(2) ? plot->showAllInds() : plot->showInd(int(bytes.next()) - 8);
            break;
        case 9:
            map->setZoom(int(bytes.below(21)));
            map->setFrameRate(int(bytes.below(402)) - 1);
            break;
        case 10:
            window->mapTicked(bytes.number(100));
            window->sliderModed(int(bytes.below(200)));
            break;
        case 11:
            map->stop();
            window->toPlayBtn();
            break;
        case 12: {
            static const char *const buttons[] = {"firstFrameButton",  "stepBackButton",
                                                  "stepForwardButton", "lastFrameButton",
                                                  "loopButton",        "fitButton"};
            if (auto *button = window->findChild<QToolButton *>(buttons[bytes.below(6)]))
                button->click();
            break;
        }
        case 13: {
            // The map's keys. The File menu's actions open other recordings
            // or dialogs, which is not playback.
            const auto *shortcuts = window->findChild<MapShortcuts *>();
            const QList<QAction *> actions =
                shortcuts ? shortcuts->findChildren<QAction *>() : QList<QAction *>();
            if (!actions.isEmpty())
                actions.at(bytes.below(unsigned(actions.size())))->trigger();
            break;
        }
        case 14: {
            const QStringList names = map->getEmotionNames();
            if (bytes.below(4) == 0)
                map->setLegendVisible(bytes.below(2));
            else if (!names.isEmpty())
                map->toggleEmotion(names.at(bytes.below(unsigned(names.size()))));
            break;
        }
        case 15:
            map->setTrailSeconds(bytes.number(10));
            map->seekTime(bytes.number(100));
            break;
        case 16: {
            const QStringList ids = map->getAgentIds();
            const QString id = ids.isEmpty() || bytes.below(4) == 0
                                   ? QString::number(bytes.next())
                                   : ids.at(bytes.below(unsigned(ids.size())));
            if (auto *finder = window->findChild<QLineEdit *>(QStringLiteral("agentFinder"))) {
                finder->setText(id);
                emit finder->returnPressed();
            }
            break;
        }
        case 17: {
            if (auto *hover = map->findChild<AgentHover *>())
                hover->textAt(QPoint(int(bytes.next()) * 2, int(bytes.next()) * 2));
            QImage picture(int(1 + bytes.below(64)), int(1 + bytes.below(64)),
                           QImage::Format_RGB32);
            QPainter painter(&picture);
            map->paintFrame(&painter, QRectF(picture.rect()), bytes.below(2));
            break;
        }
        }
    }

    for (DataPlot *plot : plots())
        plot->close();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
