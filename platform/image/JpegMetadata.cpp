#include "JpegMetadata.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace {

constexpr BYTE kMarkerLead = 0xFF;
constexpr BYTE kStartOfImage = 0xD8;
constexpr BYTE kApp0 = 0xE0;
constexpr BYTE kApp1 = 0xE1;
constexpr BYTE kApp2 = 0xE2;
constexpr BYTE kApp14 = 0xEE;
constexpr BYTE kApp15 = 0xEF;
constexpr BYTE kComment = 0xFE;
constexpr BYTE kStartOfScan = 0xDA;
constexpr std::array<BYTE, 6> kExifSignature{'E', 'x', 'i', 'f', 0, 0};
constexpr std::array<BYTE, 5> kAdobeSignature{'A', 'd', 'o', 'b', 'e'};
constexpr std::array<BYTE, 4> kMultiPictureSignature{'M', 'P', 'F', 0};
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

bool StartsWith(std::span<const BYTE> data, std::span<const BYTE> signature)
{
    return data.size() >= signature.size() && std::equal(signature.begin(), signature.end(), data.begin());
}

// Segments that describe the original's own encoding rather than the picture, and would be false of a new one: the
// Adobe segment tells how the samples are coded (as red, green and blue, as CMYK, or as brightness and colour
// differences), the multi-picture segment where in the file further pictures lie.
bool DescribesOwnEncoding(std::span<const BYTE> data, BYTE marker)
{
    return (marker == kApp14 && StartsWith(data, kAdobeSignature))
        || (marker == kApp2 && StartsWith(data, kMultiPictureSignature));
}

bool IsExifSegment(std::span<const BYTE> bytes, const Segment& segment)
{
    return segment.marker == kApp1 && segment.size >= 4 + kExifSignature.size()
        && std::equal(kExifSignature.begin(), kExifSignature.end(), bytes.begin() + segment.offset + 4);
}

// Where the Exif segment stands: its offset and size, size 0 (with the offset where one belongs) when there is
// none.
std::optional<Segment> FindExifSegment(std::span<const BYTE> jpeg)
{
    if (!StartsJpeg(jpeg))
        return std::nullopt;
    std::optional<std::size_t> jfifEnd;
    Segment segment;
    for (std::size_t offset = 2; ReadSegment(jpeg, offset, segment); offset += segment.size) {
        if (IsExifSegment(jpeg, segment))
            return segment;
        if (offset == 2 && segment.marker == kApp0)
            jfifEnd = segment.size + 2;
    }
    return Segment{kApp1, jfifEnd.value_or(2), 0};
}

} // namespace

std::vector<JpegMarker> JpegMetadataMarkers(std::span<const BYTE> original)
{
    std::vector<JpegMarker> markers;
    if (!StartsJpeg(original))
        return markers;
    Segment segment;
    for (std::size_t offset = 2; ReadSegment(original, offset, segment); offset += segment.size) {
        const auto data = original.subspan(segment.offset + 4, segment.size - 4);
        if (IsMetadata(segment.marker) && !DescribesOwnEncoding(data, segment.marker))
            markers.push_back({segment.marker, std::vector<BYTE>(data.begin(), data.end())});
    }
    return markers;
}

std::optional<std::size_t> ExifMarkerIndex(std::span<const JpegMarker> metadata)
{
    for (std::size_t i = 0; i < metadata.size(); ++i) {
        if (metadata[i].code == kApp1 && StartsWith(metadata[i].data, kExifSignature))
            return i;
    }
    return std::nullopt;
}

std::span<const BYTE> ExifTiffOf(std::span<const JpegMarker> metadata)
{
    const std::optional<std::size_t> index = ExifMarkerIndex(metadata);
    if (!index)
        return {};
    const std::span<const BYTE> tiff = std::span<const BYTE>(metadata[*index].data).subspan(kExifSignature.size());
    const auto startsWith = [&tiff](const std::array<BYTE, 4>& head) {
        return tiff.size() >= head.size() && std::equal(head.begin(), head.end(), tiff.begin());
    };
    // Bytes that are no TIFF structure would make an eXIf chunk that readers refuse.
    return startsWith(kTiffLittleEndian) || startsWith(kTiffBigEndian) ? tiff : std::span<const BYTE>();
}

JpegMarker ExifMarker(std::span<const BYTE> tiff)
{
    JpegMarker marker{kApp1, std::vector<BYTE>(kExifSignature.begin(), kExifSignature.end())};
    marker.data.insert(marker.data.end(), tiff.begin(), tiff.end());
    return marker;
}

std::optional<std::span<const BYTE>> JpegExifBlock(std::span<const BYTE> jpeg)
{
    const std::optional<Segment> segment = FindExifSegment(jpeg);
    if (!segment)
        return std::nullopt;
    if (segment->size == 0)
        return std::span<const BYTE>();
    const std::size_t header = 4 + kExifSignature.size();
    return jpeg.subspan(segment->offset + header, segment->size - header);
}

bool ReplaceJpegExifBlock(std::span<const BYTE> jpeg, std::span<const BYTE> tiff, EncodedBytes& out)
{
    const std::optional<Segment> segment = FindExifSegment(jpeg);
    if (!segment || tiff.size() > kMaxJpegExifBytes)
        return false;
    const auto place = jpeg.begin() + static_cast<std::ptrdiff_t>(segment->offset);
    out.assign(jpeg.begin(), place);
    if (!tiff.empty()) {
        const std::size_t length = 2 + kExifSignature.size() + tiff.size();
        out.insert(out.end(), {kMarkerLead, kApp1, static_cast<BYTE>(length >> 8), static_cast<BYTE>(length & 0xFF)});
        out.insert(out.end(), kExifSignature.begin(), kExifSignature.end());
        out.insert(out.end(), tiff.begin(), tiff.end());
    }
    out.insert(out.end(), place + static_cast<std::ptrdiff_t>(segment->size), jpeg.end());
    return true;
}
