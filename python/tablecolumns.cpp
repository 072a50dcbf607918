/*
 * Builds a recording's tables as columns in memory. One path walks the model's frames and agents
 * twice, first to count the rows and then to fill the columns; the other copies sums already made
 * per frame. Texts are stored as integer codes into a list kept with their column. Whichever path
 * is taken, the columns put into a table must all have one entry per row.
 */
#include "tablecolumns.h"

#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "frameaggregates.h"
#include "mappingrawdata.h"

#include <QHash>

#include <limits>

namespace {

constexpr double missing = std::numeric_limits<double>::quiet_NaN();

// The order must be that of the Kind enum, because kindNamed turns a place in this list straight
// into a Kind: "goals" is at 2, which is Kind::Goals.
const QStringList &kindNameList()
{
    static const QStringList names{QStringLiteral("agents"), QStringLiteral("emotions"),
                                   QStringLiteral("goals"), QStringLiteral("beliefs"),
                                   QStringLiteral("frames")};
    return names;
}

TableColumns::Column column(const QString &name, TableColumns::Column::Type type)
{
    TableColumns::Column made;
    made.name = name;
    made.type = type;
    return made;
}

// Codes for the texts of a column. The model keeps each text once and its
// agents point at it, so a text is found by its address first and by its
// characters only when that address is new.
class TextCodes
{
public:
    explicit TextCodes(QStringList &texts) : texts(texts) {}

    // Codes count up from 0 in the order in which texts first appear: "joy", "fear", "joy" give 0,
    // 1, 0, even when the two "joy" lie at different addresses. The texts must stay alive and
    // unchanged while codes are given, since an address used again for other characters would
    // bring back the old code.
    std::int32_t code(const QString &text)
    {
        const QChar *address = text.constData();
        // The same text several times in a row is answered here without a hash lookup.
        if (address == lastAddress)
            return lastCode;
        auto found = byAddress.constFind(address);
        if (found == byAddress.constEnd()) {
            auto named = byText.constFind(text);
            if (named == byText.constEnd()) {
                // The size of the list before the append is the place the new text is about to
                // take.
                named = byText.insert(text, std::int32_t(texts.size()));
                texts << text;
            }
            // The address is remembered even when the characters were already known, so a further
            // copy of a text is hashed by its characters only once.
            found = byAddress.insert(address, *named);
        }
        lastAddress = address;
        lastCode = *found;
        return lastCode;
    }

private:
    QStringList &texts;
    QHash<const QChar *, std::int32_t> byAddress;
    QHash<QString, std::int32_t> byText;
    const QChar *lastAddress = nullptr;
    std::int32_t lastCode = -1;
};

} // namespace

QStringList TableColumns::kindNames()
{
    return kindNameList();
}

std::optional<TableColumns::Kind> TableColumns::kindNamed(const QString &name)
{
    // The comparison is exact and minds case, so "Agents" finds nothing and gives no kind.
    const qsizetype index = kindNameList().indexOf(name);
    if (index < 0)
        return std::nullopt;
    return Kind(index);
}

TableColumns TableColumns::ofModel(Kind kind, const MappingRawData &model, const QStringList &ids,
                                   qsizetype first, qsizetype last)
{
    using Type = Column::Type;
    const QList<Frame *> &frames = model.getFrames();
    // Any range is brought inside the recording, and last is held against the corrected first.
    // With 10 frames, 8 to 20 becomes 8 to 10, and 7 to 3 becomes 7 to 7, a table without rows.
    first = std::clamp<qsizetype>(first, 0, frames.size());
    last = std::clamp<qsizetype>(last, first, frames.size());

    // Rows counted first, so that no column grows while it is filled.
    std::size_t rows = 0;
    for (qsizetype index = first; index < last; ++index) {
        for (const Agent *agent : frames.at(index)->getAgents()) {
            switch (kind) {
            case Kind::Agents:
                ++rows;
                break;
            case Kind::Emotions:
                rows += std::size_t(agent->getEmotions().size());
                break;
            case Kind::Goals:
                rows += std::size_t(agent->getGoals().size());
                break;
            case Kind::Beliefs:
                rows += std::size_t(agent->getBeliefs().size());
                break;
            // This kind has no rows per agent, so nothing is counted here and nothing is filled
            // below; ofFrames makes that table.
            case Kind::Frames:
                break;
            }
        }
    }

    TableColumns table;
    table.rows = rows;
    Column frameColumn = column(QStringLiteral("frame"), Type::Integer);
    Column timeColumn = column(QStringLiteral("time"), Type::Real);
    Column agentColumn = column(QStringLiteral("agent"), Type::Text);
    frameColumn.integers.reserve(rows);
    timeColumn.reals.reserve(rows);
    agentColumn.codes.reserve(rows);
    // The agents' numbers serve as codes into this list, so ids must be in number order. The whole
    // list is kept, including agents that appear in none of the chosen frames.
    agentColumn.texts = ids;

    Column x = column(QStringLiteral("x"), Type::Real);
    Column y = column(QStringLiteral("y"), Type::Real);
    Column name = column(kind == Kind::Agents     ? QStringLiteral("strongest")
                         : kind == Kind::Emotions ? QStringLiteral("emotion")
                         : kind == Kind::Goals    ? QStringLiteral("goal")
                                                  : QStringLiteral("belief"),
                         Type::Text);
    Column intensity = column(QStringLiteral("intensity"), Type::Real);
    if (kind == Kind::Agents) {
        x.reals.reserve(rows);
        y.reals.reserve(rows);
    }
    if (kind == Kind::Agents || kind == Kind::Emotions)
        intensity.reals.reserve(rows);
    name.codes.reserve(rows);
    // The coder writes into name.texts through a reference, so name may be moved into the table
    // only after the last code is given.
    TextCodes names(name.texts);

    for (qsizetype index = first; index < last; ++index) {
        const Frame *frame = frames.at(index);
        const double time = frame->getTime();
        for (const Agent *agent : frame->getAgents()) {
            // Adds the cells that start every row, and so runs once per row, not once per agent:
            // an agent with three goals gives three rows, one without goals gives none. The frame
            // number is the place in the recording, so a range that begins at frame 5 starts with
            // 5, not 0.
            const auto row = [&] {
                frameColumn.integers.push_back(index);
                timeColumn.reals.push_back(time);
                agentColumn.codes.push_back(agent->getNumber());
            };
            switch (kind) {
            case Kind::Agents: {
                row();
                x.reals.push_back(agent->getPosition().x());
                y.reals.push_back(agent->getPosition().y());
                const Emotion *strongest = agent->getDominantEmotion();
                // An agent without a dominant emotion keeps its row, with code -1 and a NaN
                // intensity, so that the columns stay equally long.
                name.codes.push_back(strongest ? names.code(strongest->getName()) : -1);
                intensity.reals.push_back(strongest ? strongest->getIntensity() : missing);
                break;
            }
            case Kind::Emotions:
                for (const Emotion *emotion : agent->getEmotions()) {
                    row();
                    name.codes.push_back(names.code(emotion->getName()));
                    intensity.reals.push_back(emotion->getIntensity());
                }
                break;
            case Kind::Goals:
            case Kind::Beliefs:
                for (const QString &text :
                     kind == Kind::Goals ? agent->getGoals() : agent->getBeliefs()) {
                    row();
                    name.codes.push_back(names.code(text));
                }
                break;
            case Kind::Frames:
                break;
            }
        }
    }

    table.columns.push_back(std::move(frameColumn));
    table.columns.push_back(std::move(timeColumn));
    table.columns.push_back(std::move(agentColumn));
    // The conditions here and for intensity below must match those under which the columns were
    // filled, or an empty column would stand beside full ones.
    if (kind == Kind::Agents) {
        table.columns.push_back(std::move(x));
        table.columns.push_back(std::move(y));
    }
    table.columns.push_back(std::move(name));
    if (kind == Kind::Agents || kind == Kind::Emotions)
        table.columns.push_back(std::move(intensity));
    return table;
}

TableColumns TableColumns::ofFrames(const std::vector<double> &times, const FrameAggregates &sums)
{
    using Type = Column::Type;
    // The times alone set the number of rows, and sums is asked for every one of those frames, so
    // both must come from the same recording.
    const std::size_t rows = times.size();
    TableColumns table;
    table.rows = rows;
    Column frameColumn = column(QStringLiteral("frame"), Type::Integer);
    Column agents = column(QStringLiteral("agents"), Type::Integer);
    frameColumn.integers.reserve(rows);
    agents.integers.reserve(rows);
    for (std::size_t index = 0; index < rows; ++index) {
        frameColumn.integers.push_back(std::int64_t(index));
        agents.integers.push_back(sums.agents(qsizetype(index)));
    }
    table.columns.push_back(std::move(frameColumn));
    table.columns.push_back(column(QStringLiteral("time"), Type::Real));
    table.columns.back().reals = times;
    table.columns.push_back(std::move(agents));
    // Each emotion adds a pair of columns after the three fixed ones: for joy and fear they are
    // count:joy, mean:joy, count:fear, mean:fear.
    for (qsizetype e = 0; e < sums.emotions().size(); ++e) {
        Column count = column(QStringLiteral("count:") + sums.emotions().at(e), Type::Integer);
        Column mean = column(QStringLiteral("mean:") + sums.emotions().at(e), Type::Real);
        count.integers.reserve(rows);
        mean.reals.reserve(rows);
        for (std::size_t index = 0; index < rows; ++index) {
            count.integers.push_back(sums.strongest(qsizetype(index), e));
            mean.reals.push_back(sums.mean(qsizetype(index), e));
        }
        table.columns.push_back(std::move(count));
        table.columns.push_back(std::move(mean));
    }
    return table;
}
