// Lets the end-to-end run see the viewer as a user does: where its controls
// lie on the screen and what the screen shows.
//
// e2e_probe layout WIDTH HEIGHT
//     Run in the folder of the recording, on the viewer's display. Builds the
//     viewer's window off screen at the given size and prints, in window
//     coordinates, "NAME X Y" for the centre of each control the run clicks
//     and "map X Y W H" for the visible area of the map.
//     It also prints "mapSlider X Y W" (left end, middle and width of the time
//     slider), "legendEntry X Y" (centre of the legend's first emotion) and
//     "legendHue H" (that emotion's hue).
// e2e_probe panels WIDTH HEIGHT
//     Opens the heat map's settings and the groups off screen and prints
//     "NAME X Y" for their controls, in their own windows' coordinates.
// e2e_probe grab FILE [X Y W H]
//     Saves the whole screen, or that part of it, as a picture.
// e2e_probe circles BEFORE AFTER X Y W H
//     Compares two screen pictures inside the rectangle and prints
//     "background N" (pixels of a coloured picture in BEFORE),
//     "emotion-pixels N" (pixels that changed to a strong colour),
//     "hues N" (how many distinct colour families those pixels fall in) and
//     "circle X Y" (a screen point well inside one of the new circles, or
//     "circle none").
// e2e_probe diff BEFORE AFTER X Y W H
//     Prints "changed-pixels N": pixels inside the rectangle that differ.
// e2e_probe hue FILE HUE X Y W H
//     Prints "hue-pixels N": coloured pixels inside the rectangle of that hue.

#include "orvellemainwindow.h"
#include "spacialandtemporalmapwidget.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTextStream>

#include <cstdlib>

namespace {

QTextStream out(stdout);
QTextStream err(stderr);

int usage()
{
    err << "usage: e2e_probe layout WIDTH HEIGHT\n"
           "       e2e_probe grab FILE [X Y W H]\n"
           "       e2e_probe circles BEFORE AFTER X Y W H\n"
           "       e2e_probe diff BEFORE AFTER X Y W H\n"
           "       e2e_probe hue FILE HUE X Y W H\n";
    return 2;
}

bool toInts(const QStringList &texts, QList<int> &values)
{
    for (const QString &text : texts) {
        bool ok = false;
        values.append(text.toInt(&ok));
        if (!ok)
            return false;
    }
    return true;
}

// The window on the recording in the working folder, laid out at size
// exactly as on screen without appearing there; false, after saying why,
// when the recording did not load.
bool layOut(OrvelleMainWindow &window, const QList<int> &size)
{
    if (window.startOutcome().failed) {
        err << "the recording in the working folder did not load\n";
        return false;
    }
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(size.at(0), size.at(1));
    window.show();
    return true;
}

int layout(int argc, char **argv, const QList<int> &size)
{
    QApplication app(argc, argv);
    OrvelleMainWindow window;
    if (!layOut(window, size))
        return 1;

    for (const char *name :
         {"playPauseButton", "stopButton", "emotionsPlotPushButton", "emotionsPlotAllPushButton"}) {
        auto *button = window.findChild<QPushButton *>(name);
        if (!button) {
            err << "no control " << name << "\n";
            return 1;
        }
        const QPoint centre = button->mapTo(&window, button->rect().center());
        out << name << ' ' << centre.x() << ' ' << centre.y() << '\n';
    }
    auto *view = window.findChild<QGraphicsView *>();
    if (!view) {
        err << "no map view\n";
        return 1;
    }
    const QWidget *viewport = view->viewport();
    const QPoint corner = viewport->mapTo(&window, QPoint(0, 0));
    out << "map " << corner.x() << ' ' << corner.y() << ' ' << viewport->width() << ' '
        << viewport->height() << '\n';

    auto *slider = window.findChild<QSlider *>(QStringLiteral("mapSlider"));
    auto *legend = window.findChild<QListWidget *>(QStringLiteral("legendList"));
    auto *map = window.findChild<SpacialAndTemporalMapWidget *>();
    if (slider) {
        const QPoint left = slider->mapTo(&window, QPoint(0, slider->height() / 2));
        out << "mapSlider " << left.x() << ' ' << left.y() << ' ' << slider->width() << '\n';
    }
    if (legend && legend->count() > 0 && map) {
        const QPoint entry =
            legend->viewport()->mapTo(&window, legend->visualItemRect(legend->item(0)).center());
        out << "legendEntry " << entry.x() << ' ' << entry.y() << '\n'
            << "legendHue " << map->getEmotionColor(legend->item(0)->text()).hsvHue() << '\n';
    }
    return 0;
}

int panels(int argc, char **argv, const QList<int> &size)
{
    QApplication app(argc, argv);
    OrvelleMainWindow window;
    if (!layOut(window, size))
        return 1;
    for (const char *name : {"heatMapPanel", "groupPanel"})
        window.findChild<QWidget *>(name)->setAttribute(Qt::WA_DontShowOnScreen);
    for (const char *name : {"heatMapSettingsAction", "groupsAction"})
        window.findChild<QAction *>(name)->trigger();
    for (const char *name : {"heatMeasureBox", "heatWindowBox", "heatCellsBox", "groupField"}) {
        auto *control = window.findChild<QWidget *>(name);
        if (!control || !control->isVisible()) {
            err << "no control " << name << "\n";
            return 1;
        }
        const QPoint centre = control->mapTo(control->window(), control->rect().center());
        out << name << ' ' << centre.x() << ' ' << centre.y() << '\n';
    }
    return 0;
}

int grab(int argc, char **argv, const QString &file, const QList<int> &rect)
{
    QApplication app(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        err << "no screen\n";
        return 1;
    }
    QPixmap shot = rect.isEmpty()
                       ? screen->grabWindow(0)
                       : screen->grabWindow(0, rect.at(0), rect.at(1), rect.at(2), rect.at(3));
    if (shot.isNull() || !shot.save(file)) {
        err << "could not save the screen to " << file << "\n";
        return 1;
    }
    return 0;
}

// A strong colour: far enough from grey and from black that neither the
// lightened agent colours nor the picture's soft greens are mistaken for it.
bool strong(QRgb pixel)
{
    const QColor colour(pixel);
    return colour.hsvSaturationF() >= 0.3 && colour.valueF() >= 0.4;
}

bool changed(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b)) >
           60;
}

int circles(const QString &beforeFile, const QString &afterFile, const QList<int> &r)
{
    const QImage before = QImage(beforeFile).convertToFormat(QImage::Format_RGB32);
    const QImage after = QImage(afterFile).convertToFormat(QImage::Format_RGB32);
    if (before.isNull() || after.isNull() || before.size() != after.size()) {
        err << "cannot compare " << beforeFile << " and " << afterFile << "\n";
        return 1;
    }
    const QRect area = QRect(r.at(0), r.at(1), r.at(2), r.at(3)) & before.rect();

    const auto isNewColour = [&](int x, int y) {
        return area.contains(x, y) && changed(before.pixel(x, y), after.pixel(x, y)) &&
               strong(after.pixel(x, y));
    };

    int background = 0;
    int emotionPixels = 0;
    QList<int> perHueFamily(12, 0);
    QPoint circle(-1, -1);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (QColor(before.pixel(x, y)).hsvSaturationF() >= 0.15)
                ++background;
            if (!isNewColour(x, y))
                continue;
            ++emotionPixels;
            perHueFamily[QColor(after.pixel(x, y)).hsvHue() / 30]++;
            if (circle.x() >= 0)
                continue;
            // A point with new colour all around it lies inside a circle,
            // not on an edge that a click could miss.
            bool inside = true;
            for (int dy = -2; inside && dy <= 2; ++dy)
                for (int dx = -2; inside && dx <= 2; ++dx)
                    inside = isNewColour(x + dx, y + dy);
            if (inside)
                circle = QPoint(x, y);
        }
    }
    int hues = 0;
    for (int count : perHueFamily)
        hues += count >= 20 ? 1 : 0;

    out << "background " << background << '\n'
        << "emotion-pixels " << emotionPixels << '\n'
        << "hues " << hues << '\n';
    if (circle.x() >= 0)
        out << "circle " << circle.x() << ' ' << circle.y() << '\n';
    else
        out << "circle none\n";
    return 0;
}

QImage picture(const QString &file)
{
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

int diff(const QString &beforeFile, const QString &afterFile, const QList<int> &r)
{
    const QImage before = picture(beforeFile);
    const QImage after = picture(afterFile);
    if (before.isNull() || before.size() != after.size()) {
        err << "cannot compare " << beforeFile << " and " << afterFile << "\n";
        return 1;
    }
    const QRect area = QRect(r.at(0), r.at(1), r.at(2), r.at(3)) & before.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += changed(before.pixel(x, y), after.pixel(x, y)) ? 1 : 0;
    out << "changed-pixels " << count << '\n';
    return 0;
}

int hue(const QString &file, int wanted, const QList<int> &r)
{
    const QImage shot = picture(file);
    if (shot.isNull()) {
        err << "cannot read " << file << "\n";
        return 1;
    }
    const QRect area = QRect(r.at(0), r.at(1), r.at(2), r.at(3)) & shot.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour(shot.pixel(x, y));
            const int distance = std::abs(colour.hsvHue() - wanted);
            // Lightened agent colours keep their hue; soft picture colours fall out.
            if (colour.hsvSaturationF() >= 0.25 && std::min(distance, 360 - distance) <= 8)
                ++count;
        }
    }
    out << "hue-pixels " << count << '\n';
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.isEmpty())
        return usage();

    const QString command = args.takeFirst();
    QList<int> numbers;
    if (command == QLatin1String("layout") && args.size() == 2 && toInts(args, numbers))
        return layout(argc, argv, numbers);
    if (command == QLatin1String("panels") && args.size() == 2 && toInts(args, numbers))
        return panels(argc, argv, numbers);
    if (command == QLatin1String("grab") && (args.size() == 1 || args.size() == 5) &&
        toInts(args.mid(1), numbers))
        return grab(argc, argv, args.at(0), numbers);
    if (command == QLatin1String("circles") && args.size() == 6 && toInts(args.mid(2), numbers))
        return circles(args.at(0), args.at(1), numbers);
    if (command == QLatin1String("diff") && args.size() == 6 && toInts(args.mid(2), numbers))
        return diff(args.at(0), args.at(1), numbers);
    if (command == QLatin1String("hue") && args.size() == 6 && toInts(args.mid(1), numbers))
        return hue(args.at(0), numbers.takeFirst(), numbers);
    return usage();
}
