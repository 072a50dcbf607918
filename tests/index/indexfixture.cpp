/*
 * Writes a recording to disk, loads it and builds index content from the loaded model, then checks
 * such content against a model piece by piece. Two further helpers serve tests that edit encoded
 * bytes: one finds where a section's content starts, the other makes the checksums right again
 * after the edit. Setup failures end the process through qFatal, while a failed comparison records
 * the failure and returns from the comparing function alone, so its caller runs on unless it
 * checks.
 */
#include "indexfixture.h"

#include "emotionpalette.h"
#include "frame.h"
#include "indexformat.h"
#include "mappingrawdata.h"
#include "recordingwriter.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

#include <cmath>
#include <cstring>

namespace {

// Exact, unlike QCOMPARE, which allows doubles a small tolerance; two NaNs count as the same.
bool sameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

quint32 crc(const char *data, qsizetype length)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(data), std::size_t(length)));
}

} // namespace

IndexedRecording IndexedRecording::write(const QString &path, const QByteArray &xml)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(xml) != xml.size())
        qFatal("cannot write %s", qPrintable(path));
    // Closing flushes what is still buffered; the identity and the load below must both see the
    // whole file.
    file.close();
    IndexedRecording recording;
    recording.path = path;
    recording.xml = xml;
    recording.identity = *FileIdentity::of(path);
    recording.loaded = RecordingLoader::loadNow(path);
    if (!recording.loaded.model)
        qFatal("%s does not load", qPrintable(path));
    recording.content =
        IndexContent::of(*recording.loaded.model, path, recording.identity,
                         recording.loaded.frameOffsets, recording.loaded.contentProblems);
    return recording;
}

// Three frames of 3, 3 and 2 agents, eight rows in all. They cover an agent with nothing but its
// name (c at 0), lists repeated from one frame to the next (a at 0 and 0.5), an intensity above 1,
// and a last frame that lacks c and puts b before a.
QByteArray IndexedRecording::sample()
{
    return RecordingWriter::fromFrameLines(
        {"0: a happy=0.2 fear=0.7 +find_food ~lake_is_near | b calm=1 | c",
         "0.5: a happy=0.9 +find_food ~lake_is_near | b calm=1.5 +rest | c fear=0.1",
         "2: b happy=0.5 fear=0.5 +rest ~night_falls | a ~lake_is_near"},
        {"calm=10,20,30"});
}

void compareWithModel(const IndexContent &content, const MappingRawData &model,
                      const QByteArray &xml)
{
    QCOMPARE(content.lowerLeft, model.getLowerLeft());
    QCOMPARE(content.upperRight, model.getUpperRight());
    QCOMPARE(content.backgroundImage, model.getBackgroundImage());
    QCOMPARE(content.agentEllipseSize, model.getAgentEllipseSize());
    QCOMPARE(content.colorTable, model.getEmotionColors());

    const QList<Frame *> &frames = model.getFrames();
    QCOMPARE(content.times.size(), std::size_t(frames.size()));
    QCOMPARE(content.offsets.size(), std::size_t(frames.size()));
    for (qsizetype f = 0; f < frames.size(); ++f) {
        QCOMPARE(content.times[std::size_t(f)], frames.at(f)->getTime());
        // The offset is where the frame's start tag is in the file.
        const qint64 offset = content.offsets[std::size_t(f)];
        // Needs xml to be the very bytes that were loaded, with t as the first attribute of each
        // frame. An offset one byte late would give "f t=" and fail.
        QCOMPARE(xml.mid(offset, 4), QByteArray("<f t"));
    }

    const FrameArrays &arrays = model.getFrameArrays();
    QCOMPARE(content.arrays.emotionNames(), arrays.emotionNames());
    QCOMPARE(content.arrays.frameCount(), arrays.frameCount());
    QCOMPARE(content.arrays.rowCount(), arrays.rowCount());
    for (int f = 0; f < arrays.frameCount(); ++f) {
        const FrameArrays::Rows read = content.arrays.frame(f);
        const FrameArrays::Rows kept = arrays.frame(f);
        // Equal counts keep the loop below inside both sets of rows.
        QCOMPARE(read.count, kept.count);
        for (std::size_t r = 0; r < read.count; ++r) {
            QCOMPARE(read.numbers[r], kept.numbers[r]);
            QCOMPARE(read.x[r], kept.x[r]);
            QCOMPARE(read.y[r], kept.y[r]);
            QCOMPARE(read.emotion[r], kept.emotion[r]);
            QVERIFY(sameNumber(read.intensity[r], kept.intensity[r]));
        }
    }

    const FrameAggregates &aggregates = model.getAggregates();
    QCOMPARE(content.aggregates.emotions(), aggregates.emotions());
    QCOMPARE(content.aggregates.frameCount(), aggregates.frameCount());
    const EmotionPalette palette = model.getEmotionPalette();
    QCOMPARE(content.emotionColors.size(), aggregates.emotions().size());
    // Colours are stored by the position of their emotion in the aggregates. Comparing rgba64
    // values looks at the channels alone, where QColor's == also compares the colour spec.
    for (qsizetype e = 0; e < aggregates.emotions().size(); ++e)
        QCOMPARE(content.emotionColors.at(e).rgba64(),
                 palette.color(aggregates.emotions().at(e)).rgba64());
    for (qsizetype f = 0; f < aggregates.frameCount(); ++f) {
        QCOMPARE(content.aggregates.agents(f), aggregates.agents(f));
        QCOMPARE(content.aggregates.withoutEmotion(f), aggregates.withoutEmotion(f));
        for (qsizetype e = 0; e < aggregates.emotions().size(); ++e) {
            QCOMPARE(content.aggregates.strongest(f, e), aggregates.strongest(f, e));
            QCOMPARE(content.aggregates.holders(f, e), aggregates.holders(f, e));
            QCOMPARE(content.aggregates.count(f, e), aggregates.count(f, e));
            QVERIFY(sameNumber(content.aggregates.sum(f, e), aggregates.sum(f, e)));
        }
    }

    // Every row names its agent's id and holds its goals and beliefs.
    QCOMPARE(content.rowLists.size(), arrays.rowCount());
    // Counts on across frames without restarting: with frames of 3, 3 and 2 agents, the second
    // frame begins at row 3.
    std::size_t row = 0;
    for (const Frame *frame : frames) {
        for (const Agent *agent : frame->getAgents()) {
            QCOMPARE(content.ids.value(agent->getNumber()), agent->getId());
            // Zero means the row has no lists, and other values are positions counted from one, so
            // 1 picks lists.at(0). For zero the agent must have neither goals nor beliefs.
            const std::uint32_t list = content.rowLists[row++];
            const Agent::Lists none;
            const Agent::Lists &lists = list ? content.lists.at(list - 1) : none;
            QCOMPARE(lists.goals, agent->getGoals());
            QCOMPARE(lists.beliefs, agent->getBeliefs());
        }
    }
}

// The order matters: the content's checksum at byte 56 lies within the first 60 bytes, which the
// header's own checksum at 60 covers. The length stored in the header stays as it was. Needs at
// least a whole header; the caller's array is not changed.
QByteArray resealed(QByteArray bytes)
{
    const qsizetype header = IndexFormat::headerSize;
    qToLittleEndian(crc(bytes.constData() + header, bytes.size() - header), bytes.data() + 56);
    qToLittleEndian(crc(bytes.constData(), 60), bytes.data() + 60);
    return bytes;
}

// Steps from section to section by their 12-byte heads, a 4-byte tag and an 8-byte content length,
// both little-endian. A section with 20 bytes of content puts the next head 32 bytes on. Gives the
// offset just past the first matching head, or -1 when no section has the tag.
qsizetype sectionContent(const QByteArray &bytes, quint32 tag)
{
    qsizetype at = IndexFormat::headerSize;
    while (at + 12 <= bytes.size()) {
        const quint32 found = qFromLittleEndian<quint32>(bytes.constData() + at);
        const quint64 length = qFromLittleEndian<quint64>(bytes.constData() + at + 4);
        if (found == tag)
            return at + 12;
        at += 12 + qsizetype(length);
    }
    return -1;
}
