// Plot windows kept on the screen: where a window is moved to, and a window
// that grows past the edge of the screen.
#include "screenfit.h"
#include "testclasses.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

class TestScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void inside_data();
    void inside();
    void growingWindowStaysOnScreen();
};

void TestScreenFit::inside_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("placed");
    // The area is 1000 x 600 from (100, 50).
    QTest::newRow("inside stays") << QRect(200, 100, 300, 200) << QRect(200, 100, 300, 200);
    QTest::newRow("past the right edge") << QRect(900, 100, 300, 200) << QRect(800, 100, 300, 200);
    QTest::newRow("past the bottom right corner")
        << QRect(1050, 600, 300, 200) << QRect(800, 450, 300, 200);
    QTest::newRow("left of and above the area")
        << QRect(-500, -20, 300, 200) << QRect(100, 50, 300, 200);
    QTest::newRow("on another screen to the right")
        << QRect(3000, 100, 300, 200) << QRect(800, 100, 300, 200);
    QTest::newRow("wider than the area")
        << QRect(400, 100, 1500, 200) << QRect(100, 100, 1000, 200);
    QTest::newRow("larger than the area, far off")
        << QRect(-4000, 4000, 2000, 900) << QRect(100, 50, 1000, 600);
}

void TestScreenFit::inside()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, placed);
    QCOMPARE(ScreenFit::inside(frame, QRect(100, 50, 1000, 600)), placed);
}

void TestScreenFit::growingWindowStaysOnScreen()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget home;
    home.resize(200, 100);
    home.move(area.topLeft());
    QWidget window;
    window.resize(area.width() / 2, area.height() / 2);
    ScreenFit::keep(&window, &home, area.bottomRight() - QPoint(10, 10));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(area.contains(window.frameGeometry()), qPrintable(QString("%1,%2 %3x%4")
                                                                   .arg(window.x())
                                                                   .arg(window.y())
                                                                   .arg(window.width())
                                                                   .arg(window.height())));
    // Grown past the right and bottom edges, as a plot whose legend fills.
    window.resize(area.width() * 3 / 4, area.height() * 3 / 4);
    QTRY_VERIFY(area.contains(window.frameGeometry()));
    // Its least size beyond the screen: the corner with the title stays on it.
    window.setMinimumSize(area.size() + QSize(50, 50));
    QTRY_COMPARE(window.frameGeometry().topLeft(), area.topLeft());
}

ORVELLE_TEST_CLASS(TestScreenFit)

#include "test_screenfit.moc"
