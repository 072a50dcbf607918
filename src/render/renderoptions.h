#ifndef RENDEROPTIONS_H
#define RENDEROPTIONS_H

#include "tablewriter.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The command line of orvelle-render, read and checked before any file is
// touched: what to make, from which recording, into which file.
class RenderOptions
{
public:
    enum class Task
    {
        Help,
        Version,
        Check,
        Picture,
        Video,
        Plot,
        Table
    };
    enum class PlotKind
    {
        Emotions,
        Goals,
        Beliefs,
        Average,
        Shares
    };

    // Exit statuses of the program.
    static constexpr int Ok = 0;
    static constexpr int FileProblem = 1;
    static constexpr int UsageError = 2;

    // The arguments after the program's name. On a usage error, error()
    // says what is wrong in one line.
    static RenderOptions parse(const QStringList &arguments);
    static QString usage();

    bool isValid() const { return errorText.isEmpty(); }
    QString error() const { return errorText; }

    Task task = Task::Help;
    QString input;
    // The picture, movie, plot, CSV or table to write.
    QString output;
    qreal time = 0;
    std::optional<qreal> from;
    std::optional<qreal> to;
    int framesPerSecond = 2;
    // Empty when not given: each task has its own default size.
    QSize size;
    bool legend = false;
    QString select;
    PlotKind plot = PlotKind::Emotions;
    QString agent;
    // An expression group for average or shares; empty for all agents.
    QString group;
    // What --table names; All only into a database.
    TableWriter::Kind table = TableWriter::Kind::Agents;

private:
    QString errorText;
};

#endif
