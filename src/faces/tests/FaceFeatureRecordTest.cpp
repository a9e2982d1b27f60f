/*
 * Pins the byte layout of the feature record and the number formats in it. One helper builds a
 * whole record in the order the code needs: the model is loaded, the record begun, the texts
 * appended, and the graph fitted to a synthetic face, which also writes the jets, landmarks and
 * histogram. A cursor holding a length and a buffer pointer passes through these steps, and each
 * one writes where the last stopped. Other tests call the encoders and the jet serialiser
 * directly, where exact results can be worked out by hand.
 */
#include "FaceFeatureRecord.h"
#include "FaceGraphFit.h"
#include "FaceGraphModel.h"
#include "Log.h"
#include "TestFaceModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace faces_test;

namespace {

std::vector<std::uint8_t> BytesAt(const std::vector<std::uint8_t>& record, int offset, int size)
{
    return std::vector<std::uint8_t>(record.begin() + offset, record.begin() + offset + size);
}

// A record of the standard model built the way a face's is, with texts and a histogram that show where they
// went.
std::vector<std::uint8_t> BuildRecord(const char* cameraModel, const char* dateTime)
{
    // Must come first, because the template, model and filter bank globals are dereferenced below.
    LoadFaceModel();
    // The filler 0xEE is not zero, so bytes that should be zero have to be written to pass.
    std::vector<std::uint8_t> buffer(kFeatureRecordCapacity, 0xEE);
    // The cursor starts at 7 on purpose: beginning a record has to set it back, or the final
    // length would be off.
    RecordCursor cursor{7, buffer.data()};
    BeginFeatureRecord(cursor);
    char model[40] = {};
    char date[20] = {};
    std::strncpy(model, cameraModel, sizeof model - 1);
    std::strncpy(date, dateTime, sizeof date - 1);
    AppendExifToFeatureRecord(cursor, model, date);
    DoubleMatrix face(128, 128);
    // A checkerboard of 8 pixel squares, ten times fainter down to row 40, gives the filters some
    // structure to respond to.
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x)
            face(x, y) = ((x / 8 + y / 8) % 2 ? 1.0 : -1.0) * (y > 40 ? 1 : 0.1);
    }
    // The first and last of the 288 bins get values whose two bytes differ, which shows both the
    // byte order and where the histogram ends.
    RegionHistogram histogram;
    histogram.bins[0] = 0x1234;
    histogram.bins[287] = 32768;
    histogram.valid = 1;
    EXPECT_EQ(
        FitFaceGraph(face, *g_faceGraphTemplate, *g_faceGraphModel, *g_gaborFilterBank, cursor, {63, 88}, histogram),
        0);
    EXPECT_EQ(cursor.length, kFeatureRecordLength);
    buffer.resize(cursor.length);
    return buffer;
}

// The offsets add up: 45 bytes of head, 64 jets of 160 bytes to 10285, one flag byte, six landmark
// bytes to 10292, 576 histogram bytes to 10868 and two flags make 10870. Each is checked as a
// constant and as a literal, so moving a constant fails here even if writer and constant still
// agree.
TEST(FaceFeatureRecord, LayoutOfTheStandardModelsRecord)
{
    const std::vector<std::uint8_t> record = BuildRecord("A camera model of more than twenty", "2009:06:01 12:34:56");
    ASSERT_EQ(record.size(), 10870u);
    const std::string model = "A camera model of mo";
    const std::string date = std::string("2009:06:01 12:34:56") + '\0';
    struct Field {
        const char* name;
        int offset;
        int expectedOffset;
        std::vector<std::uint8_t> bytes;
    };
    const Field fields[] = {
        {"first constant", 0, 0, {0x00}},
        {"second constant", 1, 1, {0x04}},
        {"camera model, cut without NUL", kRecordCameraModelOffset, 2, {model.begin(), model.end()}},
        {"shooting time with its NUL", kRecordDateTimeOffset, 22, {date.begin(), date.end()}},
        {"vertex count", kRecordCountsOffset, 42, {25}},
        {"jet count", kRecordCountsOffset + 1, 43, {64}},
        {"jet length", kRecordCountsOffset + 2, 44, {40}},
        {"first histogram bin, high byte first", kRecordHistogramOffset, 10292, {0x12, 0x34}},
        {"last histogram bin", kRecordHistogramOffset + 2 * 287, 10866, {0x80, 0x00}},
        {"histogram valid", kRecordHistogramValidOffset, 10868, {1}},
        {"histogram distinctive", kRecordHistogramDistinctiveOffset, 10869, {1}},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(f.offset, f.expectedOffset) << f.name;
        EXPECT_EQ(BytesAt(record, f.expectedOffset, static_cast<int>(f.bytes.size())), f.bytes) << f.name;
    }
    EXPECT_EQ(kRecordJetsOffset, 45);
    EXPECT_EQ(kRecordLandmarkFlagsOffset, 10285);
    EXPECT_EQ(kRecordLandmarksOffset, 10286);
    EXPECT_LE(record[kRecordLandmarkFlagsOffset], 7);
    // Every jet's second half, its phases, lies in the range the encoding of -pi..pi gives.
    for (int jet = 0; jet < 64; ++jet) {
        for (int i = 0; i < 40; ++i) {
            // A jet is 80 bytes of magnitudes followed by 80 of phases, two bytes each. The low
            // byte comes first here, while the histogram has its high byte first. The last phase
            // sits at 45 + 10080 + 80 + 78 = 10283.
            const int at = 45 + 160 * jet + 80 + 2 * i;
            const int phase = record[at] | (record[at + 1] << 8);
            ASSERT_GE(phase, 7032) << jet << "/" << i;
            ASSERT_LE(phase, 58503) << jet << "/" << i;
        }
    }
}

TEST(FaceFeatureRecord, PictureWithoutExifTextsHasFortyZeroBytes)
{
    const std::vector<std::uint8_t> record = BuildRecord("", "");
    EXPECT_EQ(BytesAt(record, 2, 40), std::vector<std::uint8_t>(40, 0));
    EXPECT_EQ(record.size(), 10870u);
}

TEST(FaceFeatureRecord, EncodingsOfPhasesMagnitudesAndLandmarks)
{
    struct Case {
        double value;
        unsigned expected;
    };
    // Phases are scaled by 8192 around 32768 and cut: pi gives 25735.9, hence 7032 and 58503.
    for (const Case& c : {Case{-3.141592654, 7032}, Case{3.141592654, 58503}, Case{0, 32768}})
        EXPECT_EQ(EncodeJetPhase(c.value), c.expected) << c.value;
    // Magnitudes use the factor 8192 too and keep 16 bits: 1.5 gives 12288, 8 gives 65536 and
    // wraps to 0, and 8.5 wraps to 4096.
    for (const Case& c : {Case{1.5, 12288}, Case{0.0001, 0}, Case{8, 0}, Case{8.5, 4096}})
        EXPECT_EQ(EncodeJetMagnitude(c.value), c.expected) << c.value;
    // A magnitude near the top of the range is noted in the trace.
    SetLogTrace(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(EncodeJetMagnitude(7.9), 64716u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(" trace: d>64000\n"), std::string::npos);
    SetLogTrace(false);
    // Landmarks are stored in half pixels, rounded into one byte: 48.2 gives 96, while 127.9 gives
    // 255.8, rounds to 256 and wraps to 0.
    for (const Case& c : {Case{63.5, 127}, Case{1, 2}, Case{127.9, 0}, Case{48.2, 96}})
        EXPECT_EQ(static_cast<unsigned>(EncodeLandmark(c.value)), c.expected) << c.value;
}

TEST(FaceFeatureRecord, LandmarkThatWasNotFoundKeepsItsFlagClearAndPositionTwoTwo)
{
    LoadFaceModel();
    PlacedFaceGraph graph;
    graph.vertices = g_faceGraphTemplate->vertices;
    graph.vertices[kForeheadLandmark] = Vert{63.5, 40};
    graph.vertices[kLeftLandmark] = Vert{1, 1};
    graph.vertices[kRightLandmark] = Vert{79, 52.6};
    graph.found18 = false;
    const DoubleMatrix flat(128, 128);
    const std::vector<GaborJet> jets(64, ExtractGaborJet(64, 64, flat, *g_gaborFilterBank));
    std::vector<std::uint8_t> buffer(kFeatureRecordCapacity);
    // Starts at the counts, as though the head and the texts had already been written; the
    // serialiser must then end exactly where the histogram begins.
    RecordCursor cursor{kRecordCountsOffset, buffer.data()};
    SerializeFaceGraphJets(cursor, jets, graph);
    EXPECT_EQ(cursor.length, kRecordHistogramOffset);
    // Two of the three landmarks count as found, so two bits are set. The missing one at (1, 1)
    // doubles to 2, 2.
    EXPECT_EQ(buffer[kRecordLandmarkFlagsOffset], 3);
    EXPECT_EQ(BytesAt(buffer, kRecordLandmarksOffset, 6), (std::vector<std::uint8_t>{127, 80, 2, 2, 158, 105}));
}

} // namespace
