#include "FaceFeatureRecord.h"

#include "Log.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace {

constexpr double kEncodingScale = 8192;
// Stored magnitudes above this warn that the jet is out of the range the service expects.
constexpr unsigned kMagnitudeWarningLimit = 64000;

std::uint8_t* Reserve(RecordCursor& cursor, int bytes)
{
    // The model reader admits only models whose record fits; a larger one would be a fault of ours.
    assert(cursor.length >= 0 && cursor.length + bytes <= kFeatureRecordCapacity);
    std::uint8_t* at = cursor.buffer + cursor.length;
    cursor.length += bytes;
    return at;
}

// The integer part, as far as a finite double has one that fits.
long long Truncated(double value)
{
    constexpr double kLimit = 9.0e18;
    if (!(std::fabs(value) < kLimit))
        return 0;
    return static_cast<long long>(value);
}

} // namespace

void BeginFeatureRecord(RecordCursor& cursor)
{
    cursor.buffer[0] = 0x00;
    cursor.buffer[1] = 0x04;
    cursor.length = 2;
}

void AppendExifToFeatureRecord(RecordCursor& cursor, const char (&cameraModel)[40], const char (&dateTime)[20])
{
    std::memcpy(Reserve(cursor, kRecordExifTextBytes), cameraModel, kRecordExifTextBytes);
    std::memcpy(Reserve(cursor, kRecordExifTextBytes), dateTime, kRecordExifTextBytes);
}

void AppendRecordByte(RecordCursor& cursor, int value)
{
    *Reserve(cursor, 1) = static_cast<std::uint8_t>(value);
}

void AppendRecordLittle16(RecordCursor& cursor, unsigned value)
{
    std::uint8_t* at = Reserve(cursor, 2);
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void AppendRecordBig16(RecordCursor& cursor, unsigned value)
{
    std::uint8_t* at = Reserve(cursor, 2);
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

unsigned EncodeJetMagnitude(double magnitude)
{
    const auto stored = static_cast<unsigned>(Truncated(magnitude * kEncodingScale) & 0xFFFF);
    if (stored > kMagnitudeWarningLimit)
        LogTrace("d>64000");
    return stored;
}

unsigned EncodeJetPhase(double phase)
{
    return static_cast<unsigned>(Truncated((phase + 4) * kEncodingScale) & 0xFFFF);
}

int EncodeLandmark(double coordinate)
{
    return static_cast<int>(Truncated(2 * coordinate + 0.5) & 0xFF);
}

void ClearRecordHistogramFlags(std::span<std::uint8_t> record)
{
    record[kRecordHistogramValidOffset] = 0;
    record[kRecordHistogramDistinctiveOffset] = 0;
}
