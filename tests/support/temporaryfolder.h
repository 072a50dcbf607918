#ifndef TEMPORARYFOLDER_H
#define TEMPORARYFOLDER_H

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh, empty folder that is the working directory while it lives, where
// the window looks for its default file; the previous working directory
// comes back when it goes, and the folder with everything in it is removed.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    // Writes a file into the folder (and the subfolders its name holds)
    // and returns its absolute path; a test
    // cannot go on without its fixture, so a failure ends the run.
    QString write(const QString &name, const QByteArray &content) const;
    // Adds to the end of a file, as a program that writes it bit by bit.
    void append(const QString &name, const QByteArray &content) const;
    // Where a file of that name lies in the folder, whether it exists or not.
    QString path(const QString &name) const;

private:
    QTemporaryDir dir;
    QString previous;
};

#endif
