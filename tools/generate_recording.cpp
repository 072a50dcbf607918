// Writes emotion-map recordings: with the defaults, the small demo recording
// kept in examples/; with larger parameters, recordings of any size for
// benchmarks. The output depends only on the parameters: the random numbers
// come from our own generator and the simulation uses nothing but
// arithmetic and square roots, which give the same results everywhere.

#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// splitmix64: tiny, fast and defined bit for bit, so a seed gives the same
// sequence on every platform and compiler.
class Random
{
public:
    explicit Random(std::uint64_t seed) : state(seed) {}

    std::uint64_t next()
    {
        // The state moves on by a fixed step and the mixing below works on a copy, so the nth
        // number depends just on the seed and n; the unsigned overflow wraps by definition.
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double between(double low, double high) { return low + (high - low) * uniform(); }

private:
    std::uint64_t state;
};

struct Point
{
    double x = 0;
    double y = 0;
};

double distance(Point a, Point b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

double clamp01(double value)
{
    return value < 0 ? 0 : (value > 1 ? 1 : value);
}

// Rising 0..1 over the first half of the period, falling over the second;
// a periodic wave without trigonometry.
double triangle(double phase)
{
    // Removing the whole part folds the phase into one period, negative ones too: 2.75 becomes
    // 0.75 and gives 2 - 1.5 = 0.5.
    phase -= std::floor(phase);
    return phase < 0.5 ? 2 * phase : 2 - 2 * phase;
}

// The landscape, in area units (the area is 100 x 100, y pointing up).
const double areaSize = 100.0;
const Point lake{25, 72};
const Point orchard{78, 26};
const Point den{80, 82};
const Point cave{16, 18};
const double foodRadius = 7.0;

// The predator rests in its den, then walks past the lake and the orchard
// and back, once a minute.
struct Waypoint
{
    double time;
    Point place;
};
// Times must rise strictly from 0 to predatorPeriod, since predatorAt() divides by their
// differences, and the first and last place must agree or the predator jumps when the cycle
// restarts.
const Waypoint predatorPath[] = {
    {0, den},       {15, den},      {25, {50, 64}}, {33, {30, 66}},
    {43, {52, 42}}, {50, {74, 32}}, {56, {80, 60}}, {60, den},
};
const double predatorPeriod = 60.0;

Point predatorAt(double time)
{
    // Folds the time into one cycle; the loop then interpolates on the first leg that ends at or
    // after it. Time 83 becomes 23, on the leg from 15 to 25, so f is 0.8 and the predator is at
    // (56, 67.6).
    const double t = time - predatorPeriod * std::floor(time / predatorPeriod);
    const int count = sizeof(predatorPath) / sizeof(predatorPath[0]);
    for (int i = 1; i < count; ++i) {
        const Waypoint &from = predatorPath[i - 1];
        const Waypoint &to = predatorPath[i];
        if (t <= to.time) {
            const double f = (t - from.time) / (to.time - from.time);
            return {from.place.x + (to.place.x - from.place.x) * f,
                    from.place.y + (to.place.y - from.place.y) * f};
        }
    }
    return den;
}

bool predatorResting(double time)
{
    const double t = time - predatorPeriod * std::floor(time / predatorPeriod);
    // The 15 repeats the time at which predatorPath leaves the den, so the two must change
    // together.
    return t < 15.0;
}

// Emotions in the order an agent lists them. The first four follow the
// agent's situation smoothly; the others are short reactions to events.
const char *const emotionNames[] = {"happy",    "fear",         "hope",     "unhappy",
                                    "surprise", "disappointed", "relieved", "curious"};
const int namedEmotions = 8;
const int moodEmotions = 4;
// The values index emotionNames and Agent::emotion, so their order must match the names and their
// number namedEmotions; the first four must also match the targets in advanceAgent().
enum Emotion
{
    Happy,
    Fear,
    Hope,
    Unhappy,
    Surprise,
    Disappointed,
    Relieved,
    Curious
};

// Chosen afresh for each agent in every step. Search moves like Explore and differs from it in the
// goal that is written.
enum Mode
{
    Explore,
    Forage,
    Search,
    Flee
};
// The values 0 and 1 index the food and knowsEmpty arrays, and 1 - place gives the other place.
enum FoodPlace
{
    Lake,
    Orchard
};

struct Agent
{
    QByteArray id;
    Point position;
    Point wanderTarget;
    double hunger = 0;
    double hungerRate = 0;
    double curiosity = 0;
    double speed = 0;
    double phase = 0;
    // The place the agent walks to when foraging; it may be wrong, as the agent learns the truth
    // about the food by being there or passing near.
    FoodPlace believedFood = Lake;
    bool knowsEmpty[2] = {false, false};
    bool wasAfraid = false;
    bool eating = false;
    Mode mode = Explore;
    double threat = 0;
    double emotion[namedEmotions] = {};
};

// The defaults also serve as the command line's defaults. 241 frames at 0.5 seconds cover times 0
// to 120, two full cycles of the predator.
struct Options
{
    int frames = 241;
    int agents = 30;
    int emotions = namedEmotions;
    int goals = 2;
    int beliefs = 2;
    std::uint64_t seed = 1;
    double step = 0.5;
    bool dense = false;
    QString output = QStringLiteral("emotional_map.xml");
    QString background = QStringLiteral("background.png");
};

class Simulation
{
public:
    // Keeps a reference to the options, which must outlive the simulation. Agents are set up one
    // after another with ten random numbers each, so the order of the draws below is part of what
    // a seed produces.
    Simulation(const Options &options) : options(options), random(options.seed)
    {
        // Pads the numbers to the width of the largest, so 30 agents run from agent01 to agent30.
        const int digits = QByteArray::number(options.agents).size();
        agents.resize(options.agents);
        for (int i = 0; i < options.agents; ++i) {
            Agent &agent = agents[i];
            agent.id = "agent" + QByteArray::number(i + 1).rightJustified(digits, '0');
            agent.position = {random.between(10, 45), random.between(10, 45)};
            agent.wanderTarget = randomPlace();
            agent.hunger = random.between(0.1, 0.6);
            agent.hungerRate = random.between(0.008, 0.02);
            agent.curiosity = random.uniform();
            agent.speed = random.between(2.5, 4.5);
            agent.phase = random.uniform();
            agent.believedFood = random.uniform() < 0.5 ? Lake : Orchard;
            agent.emotion[Happy] = 0.5 * (1 - agent.hunger);
            agent.emotion[Unhappy] = clamp01((agent.hunger - 0.45) * 1.6);
            agent.emotion[Curious] = 0.2 + 0.6 * agent.curiosity;
        }
    }

    // Moves the state on by dt to the given time. Agents act in list order on shared food, so an
    // earlier one can take what a later one then misses; the food regrows after all have acted.
    void advance(double time, double dt)
    {
        const Point predator = predatorAt(time);
        const bool resting = predatorResting(time);
        for (Agent &agent : agents)
            advanceAgent(agent, predator, resting, dt);
        for (int place = 0; place < 2; ++place) {
            // Regrowth fills an empty place in 50 seconds. One eater takes 0.025 a second against
            // 0.02 regrown, so food shrinks slowly under one agent and faster under more.
            const double regrown = food[place] + 0.02 * dt;
            // Food that comes back surprises the agents that can see it.
            if (food[place] < 0.3 && regrown >= 0.3)
                announceRegrowth(FoodPlace(place));
            food[place] = regrown > 1 ? 1 : regrown;
        }
    }

    void writeFrame(QByteArray &out, double time) const
    {
        out += "  <f t=\"";
        // Twelve significant digits hide the rounding of the product: 3 * 0.1 is written as 0.3.
        out += QByteArray::number(time, 'g', 12);
        out += "\">\n";
        for (const Agent &agent : agents)
            writeAgent(out, agent, time);
        out += "  </f>\n";
    }

private:
    Point randomPlace() { return {random.between(5, 95), random.between(5, 95)}; }

    static Point moveToward(Point from, Point to, double length)
    {
        // Returns the target itself when it is within reach, so a step never overshoots and a zero
        // distance never divides. From (0, 0) toward (30, 40) with length 5, d is 50 and the
        // result (3, 4).
        const double d = distance(from, to);
        if (d <= length || d == 0)
            return to;
        return {from.x + (to.x - from.x) / d * length, from.y + (to.y - from.y) / d * length};
    }

    // Needed for flight, whose target may lie outside the area; the other moves go toward places
    // inside it.
    static Point keepInside(Point p)
    {
        return {p.x < 0 ? 0 : (p.x > areaSize ? areaSize : p.x),
                p.y < 0 ? 0 : (p.y > areaSize ? areaSize : p.y)};
    }

    static Point placeOf(FoodPlace place) { return place == Lake ? lake : orchard; }

    void announceRegrowth(FoodPlace place)
    {
        for (Agent &agent : agents) {
            if (distance(agent.position, placeOf(place)) < 40) {
                agent.knowsEmpty[place] = false;
                agent.emotion[Surprise] = 0.8;
            }
        }
    }

    // One step of an agent: threat, then hunger and mode, then movement and eating, then emotions.
    // The mode rests on the fear left by the previous step, because the moods are updated at the
    // end.
    void advanceAgent(Agent &agent, Point predator, bool resting, double dt)
    {
        // Exponential smoothing and decay without pow(): stable for any step.
        const double follow = dt / (dt + 0.7);
        // Both factors lie between 0 and 1 for a positive dt. With dt 0.5, follow is 0.42,
        // fastDecay 0.69 and slowDecay 0.89.
        const double fastDecay = 1 / (1 + 0.9 * dt);
        const double slowDecay = 1 / (1 + 0.25 * dt);

        const double previousThreat = agent.threat;
        const double toPredator = distance(agent.position, predator);
        // Rises from 0 at 28 units to 1 at 8 units. A resting predator counts for 0.4 at most,
        // below the 0.45 that starts flight, so an agent near the den isn't driven off by it
        // alone.
        agent.threat = clamp01((28 - toPredator) / 20) * (resting ? 0.4 : 1.0);
        if (agent.threat - previousThreat > 0.12)
            agent.emotion[Surprise] = 0.9;

        agent.hunger = clamp01(agent.hunger + agent.hungerRate * dt);
        const double fear = agent.emotion[Fear];
        agent.mode = fear > 0.45 ? Flee : (agent.hunger > 0.35 ? Forage : Explore);
        if (agent.mode == Forage && agent.knowsEmpty[Lake] && agent.knowsEmpty[Orchard])
            agent.mode = Search;
        agent.eating = false;
        // Passing by a place shows whether it has food again.
        for (int place = 0; place < 2; ++place) {
            // The 0.3 matches the level at which advance() announces regrowth. The mode was chosen
            // above, so a searching agent starts foraging in the next step at the earliest.
            if (agent.knowsEmpty[place] && food[place] > 0.3 &&
                distance(agent.position, placeOf(FoodPlace(place))) < 15) {
                agent.knowsEmpty[place] = false;
                agent.believedFood = FoodPlace(place);
                agent.emotion[Surprise] = 0.8;
            }
        }

        if (agent.mode == Flee) {
            // Away from the predator and on toward the cave.
            Point away{agent.position.x + (agent.position.x - predator.x),
                       agent.position.y + (agent.position.y - predator.y)};
            // The midpoint between the point mirrored away from the predator and the cave. An
            // agent at (5, 5) with the predator at (30, 30) gets (-20, -20), then (-2, -1), and
            // keepInside() limits the position after the move.
            away = {(away.x + cave.x) / 2, (away.y + cave.y) / 2};
            agent.position = keepInside(moveToward(agent.position, away, agent.speed * 1.8 * dt));
        } else if (agent.mode == Forage) {
            FoodPlace target = agent.believedFood;
            if (agent.knowsEmpty[target] && !agent.knowsEmpty[1 - target]) {
                target = FoodPlace(1 - target);
                agent.believedFood = target;
            }
            const Point place = placeOf(target);
            if (distance(agent.position, place) > foodRadius) {
                agent.position = moveToward(agent.position, place, agent.speed * dt);
            } else if (food[target] > 0.05) {
                agent.eating = true;
                agent.hunger = clamp01(agent.hunger - 0.15 * dt);
                // A step above 2 seconds could take more than the 0.05 that is sure to be left, so
                // the result stops at 0.
                food[target] = food[target] - 0.025 * dt < 0 ? 0 : food[target] - 0.025 * dt;
            } else if (!agent.knowsEmpty[target]) {
                // Found out by being there: the place is remembered as empty, and the next hungry
                // step leads to the other place or, if that is known to be empty too, to
                // searching.
                agent.knowsEmpty[target] = true;
                agent.emotion[Disappointed] = 0.85;
            }
        } else {
            if (distance(agent.position, agent.wanderTarget) < 2)
                agent.wanderTarget = randomPlace();
            agent.position = moveToward(agent.position, agent.wanderTarget, agent.speed * 0.6 * dt);
        }

        const Point believedPlace = placeOf(agent.believedFood);
        // In the order of the first four Emotion values. With fear 0 and 40 units to go, hope aims
        // at 0.25 + 0.5 * 0.5 = 0.5; fear lowers happiness and hope, while unhappy grows with
        // hunger above 0.45.
        const double targets[] = {
            // happy: eating, or calm and fed
            (agent.eating ? 0.95 : 0.7 * (1 - agent.hunger)) * (1 - fear),
            // fear: the predator's nearness
            agent.threat,
            // hope: on the way to food believed to be there
            agent.mode == Forage && !agent.knowsEmpty[agent.believedFood]
                ? clamp01(0.25 + 0.5 * (1 - distance(agent.position, believedPlace) / 80)) *
                      (1 - 0.7 * fear)
                : 0.0,
            // unhappy: long hunger, and food that was not there
            clamp01((agent.hunger - 0.45) * 1.6 + 0.5 * agent.emotion[Disappointed]),
        };
        for (int i = 0; i < moodEmotions; ++i)
            agent.emotion[i] += (targets[i] - agent.emotion[i]) * follow;

        // The gap between 0.5 and 0.2 keeps fear that wavers around one limit from causing relief
        // again and again.
        if (agent.wasAfraid && agent.emotion[Fear] < 0.2) {
            agent.emotion[Relieved] = 0.9;
            agent.wasAfraid = false;
        }
        if (agent.emotion[Fear] > 0.5)
            agent.wasAfraid = true;
        // Applied after this step's events, so a surprise of 0.9 is written as 0.62 with dt 0.5;
        // one from announceRegrowth() comes after this and is written in full.
        agent.emotion[Surprise] *= fastDecay;
        agent.emotion[Disappointed] *= slowDecay;
        agent.emotion[Relieved] *= slowDecay;
        const double curious =
            agent.mode == Explore || agent.mode == Search ? 0.2 + 0.6 * agent.curiosity : 0.0;
        agent.emotion[Curious] += (curious - agent.emotion[Curious]) * follow;
    }

    // Intensities are written with two decimals, always within [0, 1].
    static void appendIntensity(QByteArray &out, double value)
    {
        // Rounds to the nearest hundredth: 0.996 gives 100 and is written 1, 0.3 gives 30 and is
        // written 0.3, and 0.05 keeps both digits.
        const int hundredths = static_cast<int>(std::floor(clamp01(value) * 100 + 0.5));
        if (hundredths >= 100) {
            out += '1';
        } else if (hundredths <= 0) {
            out += '0';
        } else {
            out += "0.";
            out += char('0' + hundredths / 10);
            if (hundredths % 10)
                out += char('0' + hundredths % 10);
        }
    }

    static void appendTenths(QByteArray &out, double value)
    {
        // Expects a value of 0 or more, which positions inside the area are: 12.34 gives 123 and
        // is written 12.3, 12.96 gives 130 and is written 13.
        const int tenths = static_cast<int>(std::floor(value * 10 + 0.5));
        out += QByteArray::number(tenths / 10);
        if (tenths % 10) {
            out += '.';
            out += char('0' + tenths % 10);
        }
    }

    double emotionValue(const Agent &agent, int index, double time) const
    {
        // For indexes past the array the value is computed, not stored: index 8 repeats every 76
        // seconds and index 9 every 83, shifted by the agent's phase.
        if (index < namedEmotions)
            return agent.emotion[index];
        // Further emotions, for large recordings only: slow waves, each with
        // its own pace.
        return triangle(time / (20.0 + 7.0 * index) + agent.phase + 0.13 * index);
    }

    // What an agent wants and thinks right now, one or two of each.
    struct Descriptions
    {
        // Callers may add at most two, the size of the array; the texts are string literals, so
        // nothing is owned.
        const char *items[2];
        int count = 0;
        void add(const char *item) { items[count++] = item; }
    };

    static Descriptions goalsOf(const Agent &agent)
    {
        Descriptions goals;
        if (agent.mode == Flee) {
            goals.add("avoid the predator");
            if (agent.emotion[Fear] > 0.6)
                goals.add("reach the cave");
        } else if (agent.mode == Forage) {
            goals.add("find food");
        } else if (agent.mode == Search) {
            goals.add("search for new food");
        } else {
            goals.add("explore the area");
        }
        return goals;
    }

    static Descriptions beliefsOf(const Agent &agent, double time)
    {
        Descriptions beliefs;
        if (agent.knowsEmpty[agent.believedFood])
            beliefs.add(agent.believedFood == Lake ? "the lake has no food left"
                                                   : "the orchard is empty");
        else
            beliefs.add(agent.believedFood == Lake ? "food is near the lake"
                                                   : "food is in the orchard");
        if (agent.threat > 0.3)
            beliefs.add("the predator is near");
        else if (!predatorResting(time))
            beliefs.add("the predator is hunting");
        return beliefs;
    }

    // Writes the current descriptions, at most count of them; with --dense
    // exactly count, filled up with numbered ones.
    void appendDescriptions(QByteArray &out, const char *list, const char *entry,
                            const char *filler, const Descriptions &current, int count) const
    {
        // With count 3 and one current goal, the normal output has that goal alone; dense output
        // adds "goal 2" and "goal 3".
        const int written = options.dense ? count : std::min(count, current.count);
        if (written <= 0)
            return;
        out += '<';
        out += list;
        out += '>';
        for (int i = 0; i < written; ++i) {
            out += '<';
            out += entry;
            out += " d=\"";
            if (i < current.count) {
                out += current.items[i];
            } else {
                out += filler;
                out += ' ';
                out += QByteArray::number(i + 1);
            }
            out += "\"/>";
        }
        out += "</";
        out += list;
        out += '>';
    }

    // Writes one agent on one line. Goals, beliefs and further emotions are worked out here from
    // the current state and time, so writing changes nothing in the simulation.
    void writeAgent(QByteArray &out, const Agent &agent, double time) const
    {
        out += "   <a n=\"";
        out += agent.id;
        out += "\" c=\"";
        appendTenths(out, agent.position.x);
        out += ' ';
        appendTenths(out, agent.position.y);
        out += "\">";
        if (options.emotions > 0) {
            out += "<el>";
            for (int i = 0; i < options.emotions; ++i) {
                const double value = emotionValue(agent, i, time);
                // Emotions that have faded are left out, as a simulation
                // listing only active emotions would do; the first one is
                // always there, so no agent is without an emotion.
                if (!options.dense && i > 0 && value < 0.05)
                    continue;
                out += "<e n=\"";
                // Numbers count from 1, so index 8 is emotion9, the same name that
                // writeRecording() gives a colour.
                out += i < namedEmotions ? QByteArray(emotionNames[i])
                                         : "emotion" + QByteArray::number(i + 1);
                out += "\" i=\"";
                appendIntensity(out, value);
                out += "\"/>";
            }
            out += "</el>";
        }
        appendDescriptions(out, "gl", "g", "goal", goalsOf(agent), options.goals);
        appendDescriptions(out, "bl", "b", "belief", beliefsOf(agent, time), options.beliefs);
        out += "</a>\n";
    }

    const Options &options;
    Random random;
    std::vector<Agent> agents;
    // Indexed by FoodPlace: the lake starts full and the orchard half full.
    double food[2] = {1.0, 0.5};
};

// Turns y over, since pictures count rows from the top: the lake at (25, 72) in a 400 pixel
// picture lands at (100, 112).
QPointF toPixel(Point p, int size)
{
    return {p.x / areaSize * size, (1 - p.y / areaSize) * size};
}

// A simple landscape with the places of the simulation; drawn without text
// so that no font is needed.
QImage drawBackground(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(196, 222, 160));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double unit = size / areaSize;

    // Paths between the places.
    painter.setPen(QPen(QColor(214, 196, 150), 3 * unit, Qt::SolidLine, Qt::RoundCap));
    QPainterPath paths;
    paths.moveTo(toPixel(cave, size));
    paths.quadTo(toPixel({30, 45}, size), toPixel(lake, size));
    paths.moveTo(toPixel(cave, size));
    paths.quadTo(toPixel({50, 20}, size), toPixel(orchard, size));
    painter.drawPath(paths);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 170, 225));
    painter.drawEllipse(toPixel(lake, size), 14 * unit, 9 * unit);
    painter.setBrush(QColor(160, 200, 240));
    painter.drawEllipse(toPixel({22, 74}, size), 6 * unit, 3 * unit);

    for (int i = 0; i < 9; ++i) {
        // A 3 by 3 grid centred on the orchard, 8 units apart: i = 5 gives column 2 and row 1, the
        // tree at (86, 26).
        const Point tree{orchard.x - 8 + 8 * (i % 3), orchard.y - 8 + 8 * (i / 3)};
        painter.setBrush(QColor(60, 120, 50));
        painter.drawEllipse(toPixel(tree, size), 3 * unit, 3 * unit);
        painter.setBrush(QColor(200, 60, 40));
        painter.drawEllipse(toPixel({tree.x + 1, tree.y + 1}, size), 0.8 * unit, 0.8 * unit);
    }

    painter.setBrush(QColor(110, 100, 95));
    painter.drawEllipse(toPixel(den, size), 10 * unit, 8 * unit);
    painter.setBrush(QColor(50, 40, 38));
    painter.drawEllipse(toPixel(den, size), 4 * unit, 3 * unit);

    painter.setBrush(QColor(150, 140, 130));
    painter.drawEllipse(toPixel(cave, size), 9 * unit, 7 * unit);
    painter.setBrush(QColor(70, 62, 58));
    // Angles are in sixteenths of a degree, so this is the upper half of a circle, 8 units wide
    // and centred on the cave's x.
    painter.drawPie(QRectF(toPixel({cave.x - 4, cave.y + 3}, size), QSizeF(8 * unit, 8 * unit)), 0,
                    180 * 16);
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}

bool writeRecording(const Options &options, QTextStream &err)
{
    QFile file(options.output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        err << "Cannot write " << options.output << ": " << file.errorString() << '\n';
        return false;
    }

    QByteArray out;
    out.reserve(1 << 20);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<orvelle version=\"1.0\">\n";
    out += " <geographic_bonduaries>\n";
    out += "  <type>2d_carthesian</type>\n";
    out += "  <lower_left><x>0</x><y>0</y></lower_left>\n";
    out += "  <upper_right><x>100</x><y>100</y></upper_right>\n";
    if (!options.background.isEmpty())
        out += "  <bg>" + options.background.toHtmlEscaped().toUtf8() + "</bg>\n";
    out += "  <agent_ellipse_size>10</agent_ellipse_size>\n";
    out += "  <agent_colors>\n";
    out += "   <e name=\"curious\" r=\"255\" g=\"140\" b=\"0\"/>\n";
    for (int i = namedEmotions; i < options.emotions; ++i) {
        // Colours follow from the index alone, so they stay the same between runs: index 8 gets
        // 24, 88, 152.
        out += "   <e name=\"emotion" + QByteArray::number(i + 1) + "\" r=\"" +
               QByteArray::number((i * 67) % 256) + "\" g=\"" +
               QByteArray::number((i * 139) % 256) + "\" b=\"" +
               QByteArray::number((i * 211) % 256) + "\"/>\n";
    }
    out += "  </agent_colors>\n";
    out += " </geographic_bonduaries>\n";
    out += " <frame_set time_units=\"seg\" size=\"" + QByteArray::number(options.frames) + "\">\n";

    // Frame by frame, flushing as we go: the file is never held whole.
    Simulation simulation(options);
    for (int frame = 0; frame < options.frames; ++frame) {
        // Multiplied rather than summed, so rounding errors don't build up over many frames. Frame
        // 0 shows the starting state, before any advance.
        const double time = frame * options.step;
        if (frame > 0)
            simulation.advance(time, options.step);
        simulation.writeFrame(out, time);
        if (out.size() > (1 << 20)) {
            if (file.write(out) != out.size())
                break;
            out.clear();
        }
    }
    out += " </frame_set>\n</orvelle>\n";
    // Written data may still sit in QFile's buffer, so flush() is what brings a late error to
    // light.
    if (file.write(out) != out.size() || !file.flush()) {
        err << "Cannot write " << options.output << ": " << file.errorString() << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a simulated emotion-map recording (and its background picture)."));
    parser.addHelpOption();
    const Options defaults;
    // Registers an option and returns it, so that its value can be looked up after parsing. The
    // default values come from Options, which keeps the help text and the struct in agreement.
    auto option = [&](const char *name, const char *help, const QString &value) {
        const QString text = QString::fromLatin1(help) +
                             (value.isEmpty() ? QString() : QStringLiteral(" Default: ") + value);
        QCommandLineOption o(QString::fromLatin1(name), text, QStringLiteral("value"), value);
        parser.addOption(o);
        return o;
    };
    const auto frames = option("frames", "Number of frames.", QString::number(defaults.frames));
    const auto agents = option("agents", "Number of agents.", QString::number(defaults.agents));
    const auto emotions = option("emotions", "Emotions per agent (the first 8 are named).",
                                 QString::number(defaults.emotions));
    const auto goals =
        option("goals", "Goals per agent, at most.", QString::number(defaults.goals));
    const auto beliefs =
        option("beliefs", "Beliefs per agent, at most.", QString::number(defaults.beliefs));
    const auto seed = option("seed", "Random seed.", QString::number(defaults.seed));
    const auto step = option("step", "Seconds between frames.", QString::number(defaults.step));
    const auto output = option("output", "The recording to write.", defaults.output);
    const auto background = option(
        "background", "Picture to write beside the recording and name in it; empty for none.",
        defaults.background);
    const QCommandLineOption dense(
        QStringLiteral("dense"),
        QStringLiteral("List every emotion in every frame, even faded ones, and exactly the "
                       "number of goals and beliefs asked for."));
    parser.addOption(dense);
    // Ends the program itself for --help and for unknown options.
    parser.process(app);

    Options options;
    bool ok = true;
    // Reports a bad value but goes on, so that one run names all the bad options before main
    // returns 2.
    auto number = [&](const QCommandLineOption &o, int minimum) {
        bool valid = false;
        const int value = parser.value(o).toInt(&valid);
        if (!valid || value < minimum) {
            err << "--" << o.names().constFirst() << " needs a whole number of at least " << minimum
                << '\n';
            ok = false;
        }
        return value;
    };
    options.frames = number(frames, 0);
    options.agents = number(agents, 0);
    options.emotions = number(emotions, 0);
    options.goals = number(goals, 0);
    options.beliefs = number(beliefs, 0);
    bool validSeed = false;
    options.seed = parser.value(seed).toULongLong(&validSeed);
    bool validStep = false;
    options.step = parser.value(step).toDouble(&validStep);
    // !(step > 0) also catches NaN, which a plain step <= 0 would let through, and isfinite()
    // rejects infinity.
    if (!validSeed || !validStep || !(options.step > 0) || !std::isfinite(options.step)) {
        err << "--seed needs a whole number and --step a positive number\n";
        ok = false;
    }
    options.output = parser.value(output);
    options.background = parser.value(background);
    options.dense = parser.isSet(dense);
    if (!ok)
        return 2;

    // Exit code 1 means that writing failed, 2 that an option was wrong. The recording goes first,
    // so no picture is drawn when it fails.
    if (!writeRecording(options, err))
        return 1;
    if (!options.background.isEmpty()) {
        // The recording names the picture relative to its own folder.
        const QString path = QFileInfo(options.output).dir().filePath(options.background);
        if (!drawBackground(400).save(path, "PNG")) {
            err << "Cannot write " << path << '\n';
            return 1;
        }
    }
    return 0;
}
