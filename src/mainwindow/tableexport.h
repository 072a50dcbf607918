#ifndef TABLEEXPORT_H
#define TABLEEXPORT_H

#include "tablewriter.h"

#include <QObject>
#include <QString>

class MappingRawData;
class QWidget;

// The window's Export Table: asks which table of the run and the file (its
// name suggested from the run's and the table's), whose suffix
// picks the format as on the command line (.csv, .csv.gz, or .sqlite, which
// holds every table), and writes a run's tables on a worker thread, so the
// window keeps drawing, behind a progress dialog whose Cancel leaves no
// file. The questions go through the installed prompts; a problem is told
// in a warning box naming the file.
class TableExport : public QObject
{
    Q_OBJECT

public:
    explicit TableExport(QWidget *window);

    // What the kinds are called in the question, in the writer's order.
    static QStringList kindLabels();

public slots:
    // Returns once the table is written, cancelled or refused. The model
    // must not change meanwhile; the progress dialog keeps the window from
    // closing or opening other runs.
    void exportTable(const MappingRawData *model, const QString &recordingFile);

private:
    // Writes behind the progress dialog and tells of a failure.
    void write(TableWriter &writer, TableWriter::Kind kind, const QString &fileName);

    QWidget *window;
};

#endif
