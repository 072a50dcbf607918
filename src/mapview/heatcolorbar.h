#ifndef HEATCOLORBAR_H
#define HEATCOLORBAR_H

#include <QString>
#include <QWidget>

class QFont;
class QPainter;

// The key to the heat map: what it measures over an upright bar of the
// viridis scale, with the values at its ends and middle beside it.
class HeatColorBar : public QWidget
{
    Q_OBJECT

public:
    explicit HeatColorBar(QWidget *parent = nullptr);

    void setScale(double low, double high, const QString &label);
    // Draws the bar into target on any paint device.
    void paint(QPainter *painter, const QRectF &target) const;
    // Width the painted bar needs in the given font.
    qreal paintedWidth(const QFont &font) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString numberText(double value) const;

    double low = 0;
    double high = 1;
    QString label;
};

#endif
