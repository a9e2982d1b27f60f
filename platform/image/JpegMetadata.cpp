#include "JpegMetadata.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr BYTE kMarkerLead = 0xFF;
constexpr BYTE kStartOfImage = 0xD8;
constexpr BYTE kApp1 = 0xE1;
constexpr BYTE kApp15 = 0xEF;
constexpr BYTE kComment = 0xFE;
constexpr BYTE kStartOfScan = 0xDA;
constexpr std::array<BYTE, 6> kExifSignature{'E', 'x', 'i', 'f', 0, 0};
// A TIFF structure starts with its byte order and the number 42 in that order.
constexpr std::array<BYTE, 4> kTiffLittleEndian{'I', 'I', 42, 0};
constexpr std::array<BYTE, 4> kTiffBigEndian{'M', 'M', 0, 42};

bool StartsJpeg(std::span<const BYTE> bytes)
{
    return bytes.size() >= 4 && bytes[0] == kMarkerLead && bytes[1] == kStartOfImage;
}

// One marker segment of the head: its marker and the bytes it spans, marker and length included.
struct Segment {
    BYTE marker = 0;
    std::size_t offset = 0;
    std::size_t size = 0;
};

// The segment at the offset, or none when the head ends there (a scan, a marker without length, bad bytes).
bool ReadSegment(std::span<const BYTE> bytes, std::size_t offset, Segment& segment)
{
    if (offset + 4 > bytes.size() || bytes[offset] != kMarkerLead)
        return false;
    const BYTE marker = bytes[offset + 1];
    if (marker == kStartOfScan || marker == kMarkerLead || (marker >= 0xD0 && marker <= 0xD9))
        return false;
    const std::size_t length = static_cast<std::size_t>(bytes[offset + 2]) << 8 | bytes[offset + 3];
    if (length < 2 || offset + 2 + length > bytes.size())
        return false;
    segment = {marker, offset, length + 2};
    return true;
}

bool IsMetadata(BYTE marker)
{
    return (marker >= kApp1 && marker <= kApp15) || marker == kComment;
}

} // namespace

std::vector<JpegMarker> JpegMetadataMarkers(std::span<const BYTE> original)
{
    std::vector<JpegMarker> markers;
    if (!StartsJpeg(original))
        return markers;
    Segment segment;
    for (std::size_t offset = 2; ReadSegment(original, offset, segment); offset += segment.size) {
        if (IsMetadata(segment.marker)) {
            const auto data = original.subspan(segment.offset + 4, segment.size - 4);
            markers.push_back({segment.marker, std::vector<BYTE>(data.begin(), data.end())});
        }
    }
    return markers;
}

std::span<const BYTE> ExifTiffOf(std::span<const JpegMarker> metadata)
{
    for (const JpegMarker& marker : metadata) {
        const std::vector<BYTE>& data = marker.data;
        if (marker.code != kApp1 || data.size() < kExifSignature.size() + kTiffLittleEndian.size()
            || !std::equal(kExifSignature.begin(), kExifSignature.end(), data.begin()))
            continue;
        const std::span<const BYTE> tiff = std::span<const BYTE>(data).subspan(kExifSignature.size());
        const auto startsWith
            = [&tiff](const std::array<BYTE, 4>& head) { return std::equal(head.begin(), head.end(), tiff.begin()); };
        // Bytes that are no TIFF structure would make an eXIf chunk that readers refuse.
        return startsWith(kTiffLittleEndian) || startsWith(kTiffBigEndian) ? tiff : std::span<const BYTE>();
    }
    return {};
}
