// Lets the plot end-to-end run find things on the screen.
//
// e2e_plotprobe point WIDTH HEIGHT TIME VALUE
//     Run in the folder of the recording. Opens the average plot of the
//     recording off screen at the given size and prints "X Y", where the
//     point (TIME, VALUE) lies in window coordinates.
// e2e_plotprobe colour FILE X Y RADIUS R G B
//     Prints "found" when a pixel of nearly that colour lies within RADIUS
//     of (X, Y) in the picture, "missing" otherwise.

#include "dataplot.h"
#include "emotionaverages.h"
#include "orvellemainwindow.h"

#include <QApplication>
#include <QImage>
#include <QTextStream>

#include <cstdlib>

namespace {

QTextStream out(stdout);
QTextStream err(stderr);

int point(int argc, char **argv, int width, int height, double time, double value)
{
    QApplication app(argc, argv);
    OrvelleMainWindow window;
    if (window.startOutcome().failed)
        return 1;
    window.plotAllEmotions();
    // The averages are worked out off the GUI thread.
    while (const auto *averages = window.findChild<EmotionAverages *>()) {
        if (averages->isReady())
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    DataPlot *plot = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        plot = plot ? plot : qobject_cast<DataPlot *>(widget);
    if (!plot)
        return 1;
    plot->hide();
    plot->setAttribute(Qt::WA_DontShowOnScreen);
    plot->resize(width, height);
    plot->show();
    auto *custom = plot->findChild<QCustomPlot *>();
    custom->replot(QCustomPlot::rpImmediateRefresh);
    const QPoint at(qRound(custom->xAxis->coordToPixel(time)),
                    qRound(custom->yAxis->coordToPixel(value)));
    const QPoint inWindow = custom->mapTo(plot, at);
    out << inWindow.x() << ' ' << inWindow.y() << '\n';
    return 0;
}

int colour(const QString &file, const QList<int> &n)
{
    const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull())
        return 1;
    const int radius = n.at(2);
    for (int y = n.at(1) - radius; y <= n.at(1) + radius; ++y) {
        for (int x = n.at(0) - radius; x <= n.at(0) + radius; ++x) {
            if (!picture.rect().contains(x, y))
                continue;
            const QRgb p = picture.pixel(x, y);
            if (std::abs(qRed(p) - n.at(3)) + std::abs(qGreen(p) - n.at(4)) +
                    std::abs(qBlue(p) - n.at(5)) <
                60) {
                out << "found\n";
                return 0;
            }
        }
    }
    out << "missing\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const QString command = args.value(0);
    if (command == QLatin1String("point") && args.size() == 5)
        return point(argc, argv, args.at(1).toInt(), args.at(2).toInt(), args.at(3).toDouble(),
                     args.at(4).toDouble());
    if (command == QLatin1String("colour") && args.size() == 8) {
        QList<int> numbers;
        for (const QString &text : args.mid(2))
            numbers.append(text.toInt());
        return colour(args.at(1), numbers);
    }
    err << "usage: e2e_plotprobe point WIDTH HEIGHT TIME VALUE | colour FILE X Y RADIUS R G B\n";
    return 2;
}
