#ifndef WINDOWBENCHRECORDINGS_H
#define WINDOWBENCHRECORDINGS_H

#include <QString>
#include <QTemporaryDir>

// The recordings a benchmark of the window opens, written by the generator
// into a folder of their own: a small one of 45 frames and a large one of the
// given number of frames, both of 100 agents with five emotions.
class WindowBenchRecordings
{
public:
    explicit WindowBenchRecordings(int frames);

    // Whether both were written; when not, standard error has said so.
    bool isValid() const;
    QString small() const;
    QString large() const;
    double largeMegabytes() const;
    // Where another file of that name goes in the same folder.
    QString path(const QString &name) const;

private:
    QTemporaryDir folder;
    bool valid = false;
};

#endif
