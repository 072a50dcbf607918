#ifndef STUDY_H
#define STUDY_H

#include <QList>
#include <QString>
#include <QStringList>

// A set of runs grouped into conditions, found from a folder or a manifest:
//  - a folder: each subfolder holding recordings (*.xml) is a condition
//    named after it, in the order of their names; recordings directly in the
//    folder form a condition named after the folder itself, first;
//  - a manifest (a .csv file): a "file" column of paths relative to the
//    manifest, and parameter columns. The columns named in by (all
//    parameter columns when empty) make a condition, named "col=value"
//    joined by ", " with the values as written; conditions come in the
//    order of their first row. Without parameter columns every run is one
//    condition named after the manifest.
// Runs keep their order within a condition: by name in a folder, by row in
// a manifest.
class Study
{
public:
    struct Condition
    {
        QString name;
        // Absolute paths.
        QStringList files;
    };

    // An invalid study, without an error.
    Study() = default;
    // A folder or a manifest, as the path names one. An invalid study with
    // a one-line reason naming what is wrong (the empty folder, the missing
    // column or file, the file given twice, the unknown column).
    static Study open(const QString &path, const QStringList &by = {});
    static Study fromFolder(const QString &folder);
    static Study fromManifest(const QString &manifest, const QStringList &by = {});

    bool isValid() const { return error.isEmpty() && !conditions.isEmpty(); }
    QString getError() const { return error; }
    // The folder's or the manifest's name without its suffix.
    QString getName() const { return name; }
    const QList<Condition> &getConditions() const { return conditions; }
    // Every run's file, condition after condition.
    QStringList files() const;
    // The condition of every run in the order of files().
    QList<int> conditionOfRuns() const;
    qsizetype runCount() const;

private:
    static Study failed(const QString &error);

    QString name;
    QList<Condition> conditions;
    QString error;
};

#endif
