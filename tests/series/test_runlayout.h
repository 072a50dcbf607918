#ifndef TEST_RUNLAYOUT_H
#define TEST_RUNLAYOUT_H

#include <QObject>

// Where runs side by side go and what their captions say.
class TestRunLayout : public QObject
{
    Q_OBJECT

private slots:
    void grid_data();
    void grid();
    void captions_data();
    void captions();
};

#endif
