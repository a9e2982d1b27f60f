#pragma once
// Builds Exif blocks and the JPEG files around them, byte by byte, in either byte order, including malformed
// ones (links to anywhere, directories that link to themselves), for the tests of the Exif reader.

#include "WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mlt::test {

using Bytes = std::vector<BYTE>;

enum ExifFormat : std::uint16_t {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kUndefined = 7,
    kSignedRational = 10,
    kDouble = 12,
};

class CExifBuilder {
public:
    explicit CExifBuilder(bool bigEndian);

    // Directory 0 (IFD0) exists from the start; others are reached through links.
    int AddDirectory();
    void AddEntry(int directory, std::uint16_t tag, std::uint16_t format, std::uint32_t count, const Bytes& value);
    void AddShort(int directory, std::uint16_t tag, std::uint16_t value);
    void AddLong(int directory, std::uint16_t tag, std::uint32_t value);
    void AddRational(
        int directory, std::uint16_t tag, std::int32_t numerator, std::int32_t denominator, bool isSigned = false);
    // NUL-terminated as Exif texts are.
    void AddAscii(int directory, std::uint16_t tag, const std::string& text);
    void AddUndefined(int directory, std::uint16_t tag, const Bytes& bytes);
    // An entry whose LONG value is the offset of another directory (Exif or interoperability link).
    void AddDirectoryLink(int directory, std::uint16_t tag, int target);
    void LinkNext(int directory, int next);
    void LinkNextRaw(int directory, std::uint32_t offset);
    // Thumbnail offset and length entries in the directory, the bytes after everything else.
    void SetThumbnail(int directory, const Bytes& jpeg);

    // The TIFF block, and the same with "Exif\0\0" in front as an APP1 payload.
    Bytes Tiff() const;
    Bytes ExifPayload() const;
    std::uint32_t DirectoryOffset(int directory) const;

    Bytes Encode16(std::uint32_t value) const;
    Bytes Encode32(std::uint32_t value) const;

private:
    struct Entry {
        std::uint16_t tag = 0;
        std::uint16_t format = 0;
        std::uint32_t count = 0;
        Bytes value;
        int linkedDirectory = -1;
        bool isThumbnailOffset = false;
    };
    struct Directory {
        std::vector<Entry> entries;
        int next = -1;
        std::optional<std::uint32_t> rawNext;
    };

    bool m_bigEndian;
    std::vector<Directory> m_directories;
    Bytes m_thumbnail;
    std::uint32_t m_firstOffset = 8;
};

// A marker segment: 0xFF, the marker, the big-endian length (payload + 2) and the payload.
Bytes Segment(BYTE marker, const Bytes& payload);
// The JPEG file with the segment put right after its start of image, where Exif belongs.
Bytes WithSegmentFirst(const Bytes& jpeg, const Bytes& segment);
// A JPEG file up to its first scan: SOI, the segments, a frame header (SOF0 unless another marker is given),
// a start of scan and a few bytes of "image data" with the end marker.
Bytes JpegFile(const std::vector<Bytes>& segments, int width, int height, int components, BYTE frameMarker = 0xC0);

} // namespace mlt::test
