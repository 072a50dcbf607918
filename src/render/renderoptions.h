#ifndef RENDEROPTIONS_H
#define RENDEROPTIONS_H

#include "tablewriter.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The command line of orvelle-render, read and checked before any file is
// touched: which recordings, and what to make of them into which files.
// Each task takes the options that follow it up to the next task; options
// before the first task apply to every task they fit.
class RenderOptions
{
public:
    enum class Task
    {
        Help,
        Version,
        Check,
        Index,
        Picture,
        Video,
        Plot,
        Table,
        HeatMap
    };
    enum class PlotKind
    {
        Emotions,
        Goals,
        Beliefs,
        Average,
        Shares
    };
    // How several recordings are taken: one alone, side by side on one
    // clock, or each on its own.
    enum class Runs
    {
        Single,
        SideBySide,
        Each
    };

    // One thing to make from the recordings.
    struct Step
    {
        Task task = Task::Picture;
        // The picture, movie, plot, CSV or table to write; may hold {name}
        // and {dir}.
        QString output;
        qreal time = 0;
        std::optional<qreal> from;
        std::optional<qreal> to;
        int framesPerSecond = 2;
        // Empty when not given: each task has its own default size.
        QSize size;
        bool legend = false;
        // A movie's frames show their time.
        bool timeStamp = true;
        QString select;
        PlotKind plot = PlotKind::Emotions;
        QString agent;
        // An expression group for average or shares; empty for all agents.
        QString group;
        // What --table names; All only into a database.
        TableWriter::Kind table = TableWriter::Kind::Agents;
        // What --heatmap measures (density, emotion:NAME, strongest:NAME) and
        // --cells along the area's longer side.
        QString heatMap;
        int cells = 40;
        // Heat maps side by side share one colour scale.
        bool sharedHeatScale = true;
    };

    // Exit statuses of the program.
    static constexpr int Ok = 0;
    static constexpr int FileProblem = 1;
    static constexpr int UsageError = 2;
    static constexpr int mostJobs = 64;

    // The arguments after the program's name. On a usage error, error()
    // says what is wrong in one line.
    static RenderOptions parse(const QStringList &arguments);
    static QString usage();
    // An output name with {name} (the recording's file name without its
    // suffix) and {dir} (its folder) filled in, each once.
    static QString outputFor(const QString &output, const QString &input);

    bool isValid() const { return errorText.isEmpty(); }
    QString error() const { return errorText; }

    // Help, Version, Check, Index, or the first step's task.
    Task task = Task::Help;
    QList<Step> steps;
    QStringList inputs;
    Runs runs = Runs::Single;
    int jobs = 1;
    bool quiet = false;
    // Where indexes are kept; the user's cache when empty.
    QString cacheFolder;
    // Indexes are used and kept; not with --no-cache.
    bool useCache = true;
    // Files still being written give their complete frames.
    bool partial = false;
    // The options and tasks as given, without the recordings and what
    // spreads work over them: a child process's command line for one file.
    QStringList taskArguments;

private:
    // outputFor; *climbs tells whether a {name} made a folder level "..",
    // which would leave the folder the template names.
    static QString expand(const QString &output, const QString &input, bool *climbs);

    QString errorText;
};

#endif
