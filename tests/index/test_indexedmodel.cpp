/*
 * Holds a model built from an index against the model loaded from the XML of the same recording.
 * One fixture yields both: it writes the sample, loads it and makes the index content, which
 * IndexedModel::model turns into the compact model. Getters of the two are then compared pairwise,
 * with the loaded model as the reference. The frames of the compact model have no agents, so its
 * sums and arrays cannot be counted anew from them.
 */
#include "emotionpalette.h"
#include "frame.h"
#include "indexedmodel.h"
#include "indexfixture.h"
#include "mappingrawdata.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include <QTest>

#include <cmath>

// A model opened from an index draws and counts as the model read whole.
class TestIndexedModel : public QObject
{
    Q_OBJECT

private slots:
    void holdsWhatTheViewsRead()
    {
        TemporaryFolder files;
        const IndexedRecording recording = IndexedRecording::write(
            files.path(QStringLiteral("a.xml")), IndexedRecording::sample());
        const MappingRawData &whole = *recording.loaded.model;
        const std::unique_ptr<MappingRawData> compact = IndexedModel::model(recording.content);

        QVERIFY(compact->isCompact());
        QVERIFY(!whole.isCompact());
        QCOMPARE(compact->getLowerLeft(), whole.getLowerLeft());
        QCOMPARE(compact->getUpperRight(), whole.getUpperRight());
        QCOMPARE(compact->getBackgroundImage(), whole.getBackgroundImage());
        QCOMPARE(compact->getAgentEllipseSize(), whole.getAgentEllipseSize());
        QCOMPARE(compact->frameTimes(), whole.frameTimes());

        const EmotionPalette palette = whole.getEmotionPalette();
        QCOMPARE(compact->getEmotionPalette().names(), palette.names());
        for (const QString &name : palette.names())
            QCOMPARE(compact->getEmotionPalette().color(name), palette.color(name));

        const FrameAggregates &sums = whole.getAggregates();
        const FrameAggregates &read = compact->getAggregates();
        // The emotions and the frame count have to agree before the loops, which run to the bounds
        // of the loaded model and use the same indexes on both.
        QCOMPARE(read.emotions(), sums.emotions());
        QCOMPARE(read.frameCount(), sums.frameCount());
        for (qsizetype f = 0; f < sums.frameCount(); ++f) {
            QCOMPARE(read.agents(f), sums.agents(f));
            QCOMPARE(read.withoutEmotion(f), sums.withoutEmotion(f));
            for (qsizetype e = 0; e < sums.emotions().size(); ++e) {
                QCOMPARE(read.strongest(f, e), sums.strongest(f, e));
                QCOMPARE(read.holders(f, e), sums.holders(f, e));
                // NaN is not equal to itself under ==, so both means are first compared on whether
                // they are NaN, and on their value just where there is one.
                QCOMPARE(std::isnan(read.mean(f, e)), std::isnan(sums.mean(f, e)));
                if (!std::isnan(sums.mean(f, e)))
                    QCOMPARE(read.mean(f, e), sums.mean(f, e));
            }
        }
    }

    // Its frames hold no agents to make the arrays of: asking for them
    // again, as a view does for frames changed after they were added, keeps
    // them.
    void keepsItsArrays()
    {
        TemporaryFolder files;
        const IndexedRecording recording = IndexedRecording::write(
            files.path(QStringLiteral("a.xml")), IndexedRecording::sample());
        const std::unique_ptr<MappingRawData> compact = IndexedModel::model(recording.content);
        const std::size_t rows = recording.loaded.model->getFrameArrays().rowCount();
        // With no rows at all, the comparison after the refresh would hold even for arrays that
        // were lost.
        QVERIFY(rows > 0);
        compact->refreshFrameArrays();
        QCOMPARE(compact->getFrameArrays().rowCount(), rows);
        QCOMPARE(compact->getFrameArrays().frameCount(), int(compact->getFrames().size()));
        // Shows that the rows could not have been made again from the agents of this frame.
        QVERIFY(compact->getFrames().first()->getAgents().isEmpty());
    }
};

ORVELLE_TEST_CLASS(TestIndexedModel)

#include "test_indexedmodel.moc"
