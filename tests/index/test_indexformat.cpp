/*
 * Takes the byte format of the index through encoding and decoding, first with contents that must
 * come back the same, then with bytes that must be refused. Damage is tried on two levels. Cuts
 * and flipped bits leave the checksums wrong, while patched bytes go through resealed(), so that
 * the decoder has to find the misfit behind matching checksums. The tests need no index folder:
 * the fixture's content is encoded in memory, and the temporary folder just holds the recording it
 * is made from.
 */
#include "indexfixture.h"
#include "indexformat.h"
#include "mappingrawdata.h"
#include "recordingwriter.h"
#include "temporaryfolder.h"
#include "testclasses.h"

#include <QTest>
#include <QtEndian>

#include <limits>

namespace {

// The ways in which a content can contradict itself. Some are made by changing the IndexContent
// before it is encoded, the others by overwriting a number in the encoded bytes, since the encoder
// takes its counts and lengths from the content.
enum class Misfit
{
    TimeWithoutOffset,
    OffsetPastTheFile,
    OffsetsOutOfOrder,
    NumberWithoutId,
    RowOfNoList,
    ColourMissing,
    HugeFrameCount,
    HugeRowCount,
    HugeTextLength,
    EmotionPastTheNames,
};

// The frames of the sample with the frame set before the area, which the
// reader reads in a second pass.
QByteArray frameSetFirst()
{
    // Everything from the area's tag up to the frame set's is cut out and put back in front of the
    // closing root tag. The sample must have both tags, the area first, since the length of the
    // cut is the difference of their positions.
    QByteArray xml = IndexedRecording::sample();
    const qsizetype areaStart = xml.indexOf(" <geographic_bonduaries>");
    const qsizetype areaEnd = xml.indexOf(" <frame_set");
    const QByteArray area = xml.mid(areaStart, areaEnd - areaStart);
    xml.remove(areaStart, area.size());
    return xml.insert(xml.indexOf("</orvelle>"), area);
}

} // namespace

// Lets the enum be a column of the test data. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Misfit)

class TestIndexFormat : public QObject
{
    Q_OBJECT

private slots:
    void readsBackWhatTheModelHolds_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("goals, beliefs, problems and colours") << IndexedRecording::sample();
        QTest::newRow("frame set before the area") << frameSetFirst();
        QTest::newRow("many agents, a background missing")
            << RecordingWriter::grid(5, 40, "nowhere.png");
        // The middle frame has no agent, and the last one has an intensity that is not a number.
        QTest::newRow("frames without agents")
            << RecordingWriter::fromFrameLines({"0: a happy=0.5", "1:", "2: a fear=nan"});
    }

    void readsBackWhatTheModelHolds()
    {
        QFETCH(QByteArray, xml);
        TemporaryFolder folder;
        const IndexedRecording recording =
            IndexedRecording::write(folder.path(QStringLiteral("run.xml")), xml);
        const QByteArray bytes = IndexFormat::encode(recording.content);
        QString why;
        const std::optional<IndexContent> read = IndexFormat::decode(bytes, &why);
        QVERIFY2(read, qPrintable(why));
        compareWithModel(*read, *recording.loaded.model, xml);
        // A failed check inside compareWithModel returns from that function alone, so the test has
        // to ask for the failure and stop here.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(read->recording, recording.path);
        QCOMPARE(read->identity, recording.identity);
        // The sizes are compared first because the loop uses one index for both lists.
        QCOMPARE(read->problems.size(), recording.loaded.contentProblems.size());
        for (qsizetype i = 0; i < read->problems.size(); ++i) {
            const ContentProblem &kept = recording.loaded.contentProblems.at(i);
            QCOMPARE(read->problems.at(i).text, kept.text);
            QCOMPARE(read->problems.at(i).agent, kept.agent);
            // For a problem without a time both sides must have NaN, which a plain comparison
            // would call unequal.
            QCOMPARE(std::isnan(read->problems.at(i).time), std::isnan(kept.time));
        }
        // The same content always makes the same bytes.
        QCOMPARE(IndexFormat::encode(*read), bytes);
    }

    void theSampleHasWhatTheTestsNeed()
    {
        TemporaryFolder folder;
        const IndexedRecording recording = IndexedRecording::write(
            folder.path(QStringLiteral("run.xml")), IndexedRecording::sample());
        // Other tests rest on these traits of the sample: without them they would still pass, but
        // would no longer cover problems, lists and the colour table.
        QVERIFY(!recording.content.problems.isEmpty());
        QCOMPARE(recording.content.lists.size(), 4);
        QVERIFY(recording.content.colorTable.contains(QStringLiteral("calm")));
    }

    void everyCutIsRefused()
    {
        TemporaryFolder folder;
        const QByteArray bytes =
            IndexFormat::encode(IndexedRecording::write(folder.path(QStringLiteral("run.xml")),
                                                        IndexedRecording::sample())
                                    .content);
        // Runs over every proper prefix, from no bytes at all to all but the last one. The length
        // is the failure message, so a prefix that is accepted can be found at once.
        for (qsizetype length = 0; length < bytes.size(); ++length)
            QVERIFY2(!IndexFormat::decode(bytes.first(length)),
                     qPrintable(QString::number(length)));
        // The opposite case: the whole index with a single byte too many.
        QVERIFY(!IndexFormat::decode(bytes + '\0'));
    }

    void everyFlippedBitIsRefused()
    {
        TemporaryFolder folder;
        const QByteArray bytes =
            IndexFormat::encode(IndexedRecording::write(folder.path(QStringLiteral("run.xml")),
                                                        IndexedRecording::sample())
                                    .content);
        for (qsizetype at = 0; at < bytes.size(); ++at) {
            // Steps of three give the bits 0, 3 and 6, so each byte is tried with the masks 1, 8
            // and 64 rather than all eight, which keeps the number of decodings down.
            for (int bit = 0; bit < 8; bit += 3) {
                QByteArray damaged = bytes;
                damaged[at] = char(damaged[at] ^ (1 << bit));
                QVERIFY2(!IndexFormat::decode(damaged), qPrintable(QString::number(at)));
            }
        }
    }

    void refusedHeaders_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        TemporaryFolder folder;
        const QByteArray bytes =
            IndexFormat::encode(IndexedRecording::write(folder.path(QStringLiteral("run.xml")),
                                                        IndexedRecording::sample())
                                    .content);
        // The version is a little-endian 32-bit number in the bytes 8 to 11. The checksums are
        // made right afterwards, so that the refusal is for the version and not for a damaged
        // header.
        const auto withVersion = [&bytes](quint32 version) {
            QByteArray other = bytes;
            qToLittleEndian(version, other.data() + 8);
            return resealed(other);
        };
        QTest::newRow("empty") << QByteArray() << "not an index";
        QTest::newRow("a recording") << IndexedRecording::sample() << "not an index";
        QByteArray magic = bytes;
        magic[1] = 'X';
        QTest::newRow("wrong magic") << resealed(magic) << "not an index";
        QTest::newRow("old version")
            << withVersion(IndexFormat::version - 1) << "made by another version";
        QTest::newRow("newer version")
            << withVersion(IndexFormat::version + 1) << "made by another version";
        QByteArray header = bytes;
        // The checksums stay as they were here and for the body below: the mismatch itself is what
        // the decoder must report, and it must tell the two parts apart.
        header[20] = char(header[20] ^ 1);
        QTest::newRow("header damaged") << header << "the header is damaged";
        QByteArray body = bytes;
        body[bytes.size() - 3] = char(body[bytes.size() - 3] ^ 1);
        QTest::newRow("body damaged") << body << "the body is damaged";
        QTest::newRow("cut short") << bytes.first(bytes.size() - 1) << "cut short or too long";
    }

    void refusedHeaders()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        QString found;
        QVERIFY(!IndexFormat::decode(bytes, &found));
        // The exact text is compared, so a refusal for another reason than the intended one fails
        // as well.
        QCOMPARE(found, why);
    }

    // Contents that a writer never makes, with right checksums: the reader
    // must refuse them without trusting a count or an index.
    void contentThatDoesNotFitIsRefused_data()
    {
        QTest::addColumn<Misfit>("misfit");
        QTest::newRow("a time without an offset") << Misfit::TimeWithoutOffset;
        QTest::newRow("an offset past the file") << Misfit::OffsetPastTheFile;
        QTest::newRow("offsets out of order") << Misfit::OffsetsOutOfOrder;
        QTest::newRow("an agent number without id") << Misfit::NumberWithoutId;
        QTest::newRow("a row of a list that is not there") << Misfit::RowOfNoList;
        QTest::newRow("an emotion without colour") << Misfit::ColourMissing;
        QTest::newRow("a frame count past the bytes") << Misfit::HugeFrameCount;
        QTest::newRow("a row count past the bytes") << Misfit::HugeRowCount;
        QTest::newRow("a text longer than the bytes") << Misfit::HugeTextLength;
        QTest::newRow("an emotion past the names") << Misfit::EmotionPastTheNames;
    }

    void contentThatDoesNotFitIsRefused()
    {
        QFETCH(Misfit, misfit);
        TemporaryFolder folder;
        IndexContent content = IndexedRecording::write(folder.path(QStringLiteral("run.xml")),
                                                       IndexedRecording::sample())
                                   .content;
        QByteArray bytes;
        // Encodes the content, overwrites one number at a distance from the start of a section and
        // makes the checksums right again. The type of the value decides how many bytes are
        // replaced: eight for quint64, four for quint32, two for quint16. A cast at the call is
        // therefore part of the format.
        const auto patched = [&](quint32 section, qsizetype at, auto value) {
            bytes = IndexFormat::encode(content);
            const qsizetype start = sectionContent(bytes, section);
            QVERIFY(start > 0);
            qToLittleEndian(value, bytes.data() + start + at);
            bytes = resealed(bytes);
        };
        // This is 2^63 - 1, the largest count that stays positive in a signed 64-bit number, so a
        // check for negative counts alone does not catch it.
        constexpr quint64 huge = std::numeric_limits<quint64>::max() / 2;
        switch (misfit) {
        case Misfit::TimeWithoutOffset:
            content.times.push_back(9);
            break;
        case Misfit::OffsetPastTheFile:
            // Offsets count from zero, so one equal to the size is the first that lies past the
            // last byte.
            content.offsets.back() = content.identity.size;
            break;
        case Misfit::OffsetsOutOfOrder:
            std::swap(content.offsets.front(), content.offsets.back());
            break;
        case Misfit::NumberWithoutId:
            content.ids.removeLast();
            break;
        case Misfit::RowOfNoList:
            // The sample has four lists, which makes this 5.
            content.rowLists.back() = std::uint32_t(content.lists.size() + 1);
            break;
        case Misfit::ColourMissing:
            content.emotionColors.removeLast();
            break;
        case Misfit::HugeFrameCount:
            // The frames' section starts with the count of times.
            patched(2, 0, huge);
            break;
        case Misfit::HugeRowCount: {
            // The arrays' section: the names, the starts, then the rows.
            const FrameArrays &arrays = content.arrays;
            // Four bytes for the count of names, then for each name a four-byte length and its
            // UTF-8 bytes. The names "happy" and "fear" would give 4 + 9 + 8 = 21.
            qsizetype names = 4;
            for (const QString &name : arrays.emotionNames())
                names += 4 + name.toUtf8().size();
            // Past the names come an eight-byte count of starts and eight bytes for each start.
            // With the 21 from above and four starts, the row count is at 21 + 8 + 32 = 61.
            patched(3, names + 8 + 8 * qsizetype(arrays.frameStarts().size()), huge);
            break;
        }
        case Misfit::HugeTextLength:
            // The recording's section starts with its path.
            patched(1, 0, quint32(0xfffffff0));
            break;
        case Misfit::EmotionPastTheNames: {
            const FrameArrays &arrays = content.arrays;
            qsizetype at = 4;
            for (const QString &name : arrays.emotionNames())
                at += 4 + name.toUtf8().size();
            const qsizetype rows = qsizetype(arrays.rowCount());
            at += 8 + 8 * qsizetype(arrays.frameStarts().size());
            // Skips three arrays, each an eight-byte count and four bytes a row, and then the
            // count of the fourth, so that the position is that of its first entry. Ten rows make
            // this 3 * 48 + 8 = 152.
            at += (8 + 4 * rows) * 3 + 8;
            // Indexes of names start at zero, so the number of names is the first index without
            // one. The entries are two bytes wide, hence quint16.
            patched(3, at, quint16(arrays.emotionNames().size()));
            break;
        }
        }
        // Still empty when the case changed the content instead of the bytes; the encoding is then
        // made here, after the change.
        if (bytes.isEmpty())
            bytes = IndexFormat::encode(content);
        QVERIFY(!IndexFormat::decode(bytes));
    }

    // Every byte of the body set to any of a few values, with checksums that
    // match: whatever the reader makes of it, it must not crash, and what it
    // accepts it writes back the same.
    void anyBodyWithRightChecksumsIsSafe()
    {
        TemporaryFolder folder;
        const QByteArray bytes =
            IndexFormat::encode(IndexedRecording::write(folder.path(QStringLiteral("run.xml")),
                                                        IndexedRecording::sample())
                                    .content);
        // Starts behind the header, whose checks would otherwise end the decoding before the body
        // is looked at.
        for (qsizetype at = IndexFormat::headerSize; at < bytes.size(); ++at) {
            for (const char value : {'\0', '\x01', '\x7f', '\xff'}) {
                QByteArray changed = bytes;
                changed[at] = value;
                const std::optional<IndexContent> read = IndexFormat::decode(resealed(changed));
                // Both outcomes are allowed, as some changes still give a content that fits
                // together. What was accepted must then encode to bytes that the decoder accepts
                // too.
                if (read) {
                    const QByteArray again = IndexFormat::encode(*read);
                    QVERIFY(IndexFormat::decode(again));
                }
            }
        }
    }
};

ORVELLE_TEST_CLASS(TestIndexFormat)

#include "test_indexformat.moc"
