#ifndef TABLECOLUMNS_H
#define TABLECOLUMNS_H

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class FrameAggregates;
class MappingRawData;

// One of a recording's tidy tables as whole columns, ready to become a
// pandas.DataFrame: the rows, columns and values of the table orvelle-render
// --table writes, as pandas reads that CSV back. Every table starts with the
// frame's 0-based index and its time; agents are named by their id. Numbers
// are the model's doubles; a missing value (a number that is not one, an
// agent without emotion) is NaN, and so is an empty text, which the CSV
// cannot tell from a missing one.
class TableColumns
{
public:
    enum class Kind
    {
        Agents,
        Emotions,
        Goals,
        Beliefs,
        Frames
    };

    struct Column
    {
        enum class Type
        {
            Integer,
            Real,
            Text
        };
        QString name;
        Type type = Type::Real;
        std::vector<std::int64_t> integers;
        std::vector<double> reals;
        // A text column: per row an index into texts, -1 for no text.
        std::vector<std::int32_t> codes;
        QStringList texts;
    };

    // agents, emotions, goals, beliefs and frames, as the command line names
    // them.
    static QStringList kindNames();
    static std::optional<Kind> kindNamed(const QString &name);

    // A table of rows per agent (any kind but frames) over the frames from
    // first up to before last; ids are the agents' ids by number.
    static TableColumns ofModel(Kind kind, const MappingRawData &model, const QStringList &ids,
                                qsizetype first, qsizetype last);
    // The frames table: per frame its agents, and per emotion how many hold it
    // as their strongest and the mean of its intensities.
    static TableColumns ofFrames(const std::vector<double> &times, const FrameAggregates &sums);

    std::vector<Column> columns;
    std::size_t rows = 0;
};

#endif
