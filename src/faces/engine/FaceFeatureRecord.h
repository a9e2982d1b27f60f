#pragma once
// FaceFeatureRecord: the bytes that describe one face to the web service, built in memory by appending: two
// constant bytes, the camera model and shooting time, the face graph's Gabor jets, three landmarks and the
// colour histogram of the clothing below the face. The catalogue stores the record as it stands and the
// service reads it, so every offset and byte order here is part of a format.

#include <cstdint>
#include <span>

// The counts that the face-graph model must have for a record of kFeatureRecordLength bytes.
constexpr int kRecordVertexCount = 25;
constexpr int kRecordEdgeCount = 39;
constexpr int kRecordJetCount = kRecordVertexCount + kRecordEdgeCount;
constexpr int kRecordJetLength = 40;
constexpr int kRegionHistogramBins = 288;

// Offsets in bytes from the record's first byte.
constexpr int kRecordCameraModelOffset = 2;
constexpr int kRecordExifTextBytes = 20;
constexpr int kRecordDateTimeOffset = kRecordCameraModelOffset + kRecordExifTextBytes;
constexpr int kRecordCountsOffset = kRecordDateTimeOffset + kRecordExifTextBytes;
constexpr int kRecordJetsOffset = kRecordCountsOffset + 3;
// Per jet: its magnitudes, then its phases, two bytes each, low byte first.
constexpr int kRecordJetBytes = 4 * kRecordJetLength;
constexpr int kRecordLandmarkFlagsOffset = kRecordJetsOffset + kRecordJetCount * kRecordJetBytes;
constexpr int kRecordLandmarksOffset = kRecordLandmarkFlagsOffset + 1;
// Per bin two bytes, high byte first.
constexpr int kRecordHistogramOffset = kRecordLandmarksOffset + 6;
constexpr int kRecordHistogramValidOffset = kRecordHistogramOffset + 2 * kRegionHistogramBins;
constexpr int kRecordHistogramDistinctiveOffset = kRecordHistogramValidOffset + 1;
constexpr int kFeatureRecordLength = kRecordHistogramDistinctiveOffset + 1;
// The buffer a record is built in.
constexpr int kFeatureRecordCapacity = 11000;
static_assert(kFeatureRecordLength == 10870 && kRecordHistogramOffset == 10292);

// The write position and buffer of a record under construction; the buffer (kFeatureRecordCapacity bytes)
// belongs to whoever owns the cursor.
struct RecordCursor {
    int length = 0;
    std::uint8_t* buffer = nullptr;
};

// Writes the two constant bytes at offset 0, whatever the cursor's length, and leaves it at 2.
void BeginFeatureRecord(RecordCursor& cursor);
// Appends the first 20 bytes of the camera-model text and the 20 bytes of the shooting date and time, as the
// Exif reader left them in the picture's ExifInfo (zeros when the picture has none).
void AppendExifToFeatureRecord(RecordCursor& cursor, const char (&cameraModel)[40], const char (&dateTime)[20]);

void AppendRecordByte(RecordCursor& cursor, int value);
void AppendRecordLittle16(RecordCursor& cursor, unsigned value);
void AppendRecordBig16(RecordCursor& cursor, unsigned value);

// The stored forms of a jet coefficient's magnitude (truncated m x 8192, low 16 bits) and phase (truncated
// (phase + 4) x 8192), and of a landmark coordinate in the aligned face (truncated 2 v + 0.5, low 8 bits).
unsigned EncodeJetMagnitude(double magnitude);
unsigned EncodeJetPhase(double phase);
int EncodeLandmark(double coordinate);

// The histogram flags of a complete record.
void ClearRecordHistogramFlags(std::span<std::uint8_t> record);
