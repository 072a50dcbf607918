// Heat-map costs as ratios from one run:
//   a heat-map step (10,000 agents, 200 × 200 cells) against a bare loop
//   that bins the same positions into an array and fills a QImage;
//   a whole-recording heat map against the recording's load.
// Usage: heatmap_bench [--whole FRAMES AGENTS]

#include "agent.h"
#include "emotion.h"
#include "frame.h"
#include "heatgrid.h"
#include "heatmaplayer.h"
#include "mappingrawdata.h"
#include "recordingloader.h"
#include "viridiscolormap.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Agents = 10000;
constexpr int Cells = 200;
constexpr int Frames = 8;
// With 8 frames, 200 steps pass over each frame 25 times per round.
constexpr int Steps = 200;

std::unique_ptr<MappingRawData> crowd()
{
    // These bounds are repeated as the literal 0 and 100 in benchStep's bare loop; changing them
    // here alone would make the two sides bin different areas.
    auto data = std::make_unique<MappingRawData>(QPointF(0, 0), QPointF(100, 100));
    // The fixed seed gives the same positions and intensities in each run.
    QRandomGenerator random(7);
    for (int f = 0; f < Frames; ++f) {
        auto *frame = new Frame(f);
        frame->reserveAgents(Agents);
        for (int a = 0; a < Agents; ++a) {
            auto *agent = new Agent(a, QPointF(random.bounded(100.0), random.bounded(100.0)),
                                    QStringLiteral("a%1").arg(a));
            agent->addEmotion(new Emotion(QStringLiteral("fear"), random.bounded(1.0)));
            frame->addAgent(agent);
        }
        data->addFrame(frame);
    }
    return data;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count this is the upper of the two middle values; the 5 rounds of timeSteps have
    // a true middle at index 2. An empty list is not allowed.
    return values[values.size() / 2];
}

// Nanoseconds per call of step, the median of a few rounds.
template <typename Step> double timeSteps(Step step)
{
    std::vector<double> rounds;
    // One clock reading spans 200 calls, which keeps the cost of reading the clock out of the
    // figure; the median then drops a round that was disturbed.
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Steps; ++i)
            step(i);
        rounds.push_back(double(timer.nsecsElapsed()) / Steps);
    }
    return medianOf(rounds);
}

void benchStep()
{
    const std::unique_ptr<MappingRawData> data = crowd();
    // The layer holds a pointer to the model, so data has to outlive it.
    HeatMapLayer layer(data.get(), QRectF(0, 0, 500, 500));
    HeatMapLayer::Settings settings;
    settings.cells = Cells;
    layer.setSettings(settings);
    // Settings and visibility are in place before timing begins, so that only showFrame() is
    // measured.
    layer.setVisible(true);
    // Consecutive calls ask for different frames, also across rounds: step 199 shows frame 7 and
    // the next round starts at frame 0.
    const double layerNs = timeSteps([&](int i) { layer.showFrame(i % Frames); });

    // The same positions as plain arrays, binned and coloured by hand.
    std::vector<std::vector<QPointF>> positions(Frames);
    // Copied out of the model beforehand, so the bare loop walks contiguous points and follows no
    // agent pointers.
    for (int f = 0; f < Frames; ++f) {
        for (const Agent *agent : data->getFrames().at(f)->getAgents())
            positions[std::size_t(f)].push_back(agent->getPosition());
    }
    // Kept outside the loop's body: after the first call assign() refills the same memory instead
    // of allocating 40,000 counters each step.
    std::vector<double> counts;
    QImage image(Cells, Cells, QImage::Format_ARGB32);
    auto bare = [&](const std::vector<QPointF> &frame) {
        counts.assign(std::size_t(Cells) * Cells, 0);
        for (const QPointF &p : frame) {
            // Written as a negated test so that a NaN coordinate is skipped too, since every
            // comparison with NaN is false.
            if (!(p.x() >= 0 && p.x() <= 100 && p.y() >= 0 && p.y() <= 100))
                continue;
            // 37.3 falls in column 74 (74.6 cut down). Exactly 100 would give 200, one past the
            // end, so it is held at 199.
            const int column = std::min(int(p.x() / 100 * Cells), Cells - 1);
            const int row = std::min(int(p.y() / 100 * Cells), Cells - 1);
            // Cells are stored row by row: row 2, column 5 is index 2 * 200 + 5 = 405.
            counts[std::size_t(row) * Cells + column] += 1;
        }
        // At least 1 here, as all generated positions lie inside the bounds; a frame with no
        // counted agent would divide 0 by 0 below.
        const double highest = *std::max_element(counts.begin(), counts.end());
        for (int row = 0; row < Cells; ++row) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(Cells - 1 - row));
            for (int column = 0; column < Cells; ++column)
                line[column] =
                    ViridisColorMap::at(counts[std::size_t(row) * Cells + column] / highest);
        }
    };
    const double bareNs = timeSteps([&](int i) { bare(positions[std::size_t(i % Frames)]); });
    // The bare loop once more over the model's agents, as the layer reads them.
    const double bareModelNs = timeSteps([&](int i) {
        std::vector<QPointF> &frame = positions[std::size_t(i % Frames)];
        // Clearing keeps the capacity, so refilling with the same number of agents does not
        // allocate.
        frame.clear();
        for (const Agent *agent : data->getFrames().at(i % Frames)->getAgents())
            frame.push_back(agent->getPosition());
        bare(frame);
    });
    // Ratios above 1 mean the layer is slower: 3 ms against 2 ms prints 1.50x.
    std::printf("| heat-map step, %d agents, %d x %d cells | %.2f ms | bare loop over an array "
                "%.2f ms: %.2fx (target <= 1.5x); bare loop reading the model's agents %.2f ms: "
                "%.2fx |\n",
                Agents, Cells, Cells, layerNs / 1e6, bareNs / 1e6, layerNs / bareNs,
                bareModelNs / 1e6, layerNs / bareModelNs);
}

void benchWhole(int frames, int agents)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("whole.xml"));
    QProcess generator;
    generator.start(QStringLiteral(ORVELLE_GENERATOR),
                    {"--frames", QString::number(frames), "--agents", QString::number(agents),
                     "--emotions", "5", "--goals", "1", "--beliefs", "1", "--seed", "7", "--dense",
                     "--background", "", "--output", path});
    generator.waitForFinished(-1);
    if (generator.exitCode() != 0) {
        std::fprintf(stderr, "could not generate the recording\n");
        return;
    }
    // Generating the file is over by now and is not part of the load time.
    QElapsedTimer timer;
    timer.start();
    LoadResult loaded = RecordingLoader::loadNow(path);
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;
    if (!loaded.model) {
        std::fprintf(stderr, "could not load the recording\n");
        return;
    }
    HeatGrid::Measure density;
    timer.restart();
    // The last frame index is inclusive, hence size - 1 for the whole recording.
    const HeatGrid grid =
        HeatGrid::compute(*loaded.model, density, 0, int(loaded.model->getFrames().size()) - 1);
    const double heatMs = double(timer.nsecsElapsed()) / 1e6;
    // The ratio is heat map over load: 30 ms after a 300 ms load prints 0.100x. An invalid grid is
    // marked in the row, as its time says nothing.
    std::printf("| whole-recording heat map, %.0f MB (%d frames x %d agents) | %.0f ms | load "
                "%.0f ms: %.3fx (target <= 0.15x)%s |\n",
                QFileInfo(path).size() / 1e6, frames, agents, heatMs, loadMs, heatMs / loadMs,
                grid.isValid() ? "" : " (no grid!)");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    benchStep();
    const qsizetype whole = arguments.indexOf(QStringLiteral("--whole"));
    // Both values must follow the option: with --whole at index 1 and two numbers the list has 4
    // entries, and 1 + 2 < 4 holds. A missing option gives -1 and fails the first test.
    if (whole > 0 && whole + 2 < arguments.size())
        benchWhole(arguments.at(whole + 1).toInt(), arguments.at(whole + 2).toInt());
    return 0;
}
