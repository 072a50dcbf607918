#ifndef DATABASEMERGE_H
#define DATABASEMERGE_H

#include <QString>
#include <QStringList>

// SQLite databases of many runs joined into one: every table of every input
// with a run column first, the union of the inputs' columns (the frames
// table holds one column per emotion, which runs need not share), and a
// runs table of each run and the file it came from.
class DatabaseMerge
{
public:
    DatabaseMerge(const QStringList &inputs, const QStringList &runs);

    // Writes the database through a part file; false with *error.
    bool write(const QString &output, QString *error) const;

private:
    QStringList inputs;
    QStringList runs;
};

#endif
