#ifndef TEST_STUDY_H
#define TEST_STUDY_H

#include <QObject>

// Finding a study's conditions and runs: a folder of subfolders, a
// manifest read as CSV, and the inputs that are refused with their reason.
class TestStudy : public QObject
{
    Q_OBJECT

private slots:
    void csv_data();
    void csv();
    void folder();
    void manifest_data();
    void manifest();
    void refused_data();
    void refused();
};

#endif
