#ifndef TEST_GROUPMEMBERS_H
#define TEST_GROUPMEMBERS_H

#include <QObject>

// An expression group's members frame by frame over a recording.
class TestGroupMembers : public QObject
{
    Q_OBJECT

private slots:
    void membersPerFrame_data();
    void membersPerFrame();
    void missingEmotionNames_data();
    void missingEmotionNames();
};

#endif
