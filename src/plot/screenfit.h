#ifndef SCREENFIT_H
#define SCREENFIT_H

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QWidget;

// Keeps a top-level window on the screen another window is on: it opens at
// the place wanted, moved inside the screen's available area and made no
// larger than that area, and it moves back inside whenever it grows past an
// edge (a plot window grows as its legend and texts need room).
class ScreenFit : public QObject
{
    Q_OBJECT

public:
    // Places window (not shown yet) at wanted, on the screen of home (the
    // primary screen when home is null), and keeps it there as it grows.
    static void keep(QWidget *window, const QWidget *home, const QPoint &wanted);
    // A window's frame moved, and cut to no larger than area, so that it
    // lies inside area; a frame that cannot be cut keeps its top-left corner
    // inside, where the title bar is.
    static QRect inside(const QRect &frame, const QRect &area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScreenFit(QWidget *window, const QWidget *home);
    // The available area of the screen the window belongs on.
    QRect area() const;
    void fit(const QPoint &wanted);

    QWidget *window;
    QPointer<const QWidget> home;
    // Set while the fit itself moves or resizes the window.
    bool fitting = false;
};

#endif
