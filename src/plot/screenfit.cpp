/*
 * Moves a window into the available area of a screen and repeats this each time the window is
 * resized. keep() creates a filter that is a child of the window, so the two are destroyed
 * together. Its eventFilter() passes resizes to fit(), which gets the target rectangle from
 * inside() and applies it.
 */
#include "screenfit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void ScreenFit::keep(QWidget *window, const QWidget *home, const QPoint &wanted)
{
    auto *fit = new ScreenFit(window, home);
    fit->fit(wanted);
}

QRect ScreenFit::inside(const QRect &frame, const QRect &area)
{
    // With an area 1000 wide from 0, a frame 100 wide at 950 has its right edge pulled from 1049
    // to 999, which puts its left edge at 900.
    QRect placed(frame.topLeft(), frame.size().boundedTo(area.size()));
    // Right and bottom first, so that the left and top edges win.
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    return placed;
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    // The resize() in fit() sends a resize event of its own; without the flag it would start
    // another fit.
    if (watched == window && event->type() == QEvent::Resize && !fitting)
        fit(window->frameGeometry().topLeft());
    return QObject::eventFilter(watched, event);
}

ScreenFit::ScreenFit(QWidget *window, const QWidget *home)
    : QObject(window), window(window), home(home)
{
    window->installEventFilter(this);
}

QRect ScreenFit::area() const
{
    const QScreen *screen = home ? home->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void ScreenFit::fit(const QPoint &wanted)
{
    const QRect available = area();
    if (available.isEmpty())
        return;
    // The frame's border and title bar, once the window has one.
    const QRect client = window->geometry();
    const QRect frame = window->frameGeometry();
    // resize() takes the size without the frame, move() the position with it.
    const QSize border = frame.size() - client.size();
    const QRect placed = inside(QRect(wanted, frame.size()), available);
    fitting = true;
    // A window is never made smaller than it can be.
    const QSize size = (placed.size() - border).expandedTo(window->minimumSize());
    if (size != client.size())
        window->resize(size);
    window->move(placed.topLeft());
    fitting = false;
}
