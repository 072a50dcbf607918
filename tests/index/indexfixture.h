#ifndef INDEXFIXTURE_H
#define INDEXFIXTURE_H

#include "fileidentity.h"
#include "indexcontent.h"
#include "recordingloader.h"

#include <QByteArray>
#include <QString>

class MappingRawData;

// A recording written to a file and loaded as the window loads it, with the
// identity of its file before the load and the index made of it.
struct IndexedRecording
{
    QString path;
    QByteArray xml;
    FileIdentity identity;
    LoadResult loaded;
    IndexContent content;

    // A test cannot go on without its fixture: a recording that does not
    // load ends the run.
    static IndexedRecording write(const QString &path, const QByteArray &xml);
    // Agents with several emotions, goals and beliefs that come and go, an
    // emotion of the file's colour table, an intensity out of bounds (a
    // content problem) and one without any emotion.
    static QByteArray sample();
};

// Checks, as QCOMPARE does, that an index holds what the model does.
void compareWithModel(const IndexContent &content, const MappingRawData &model,
                      const QByteArray &xml);

// The bytes with both checksums made right again, as a writer would have
// made them.
QByteArray resealed(QByteArray bytes);
// Where the content of the section with that tag starts, after its tag and
// length; -1 when there is none.
qsizetype sectionContent(const QByteArray &bytes, quint32 tag);

#endif
