#include "JpegHead.h"

#include "ByteStream.h"

#include <cstring>

namespace {

constexpr BYTE kMarkerStartOfScan = 0xDA;
constexpr BYTE kMarkerEndOfImage = 0xD9;
constexpr BYTE kMarkerApp1 = 0xE1;
constexpr std::uint16_t kTagThumbnailOffset = 0x201;
constexpr std::uint16_t kTagThumbnailLength = 0x202;
constexpr std::size_t kIfdEntrySize = 12;

bool IsFrameHeader(BYTE marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsStandalone(BYTE marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

class CTiffView {
public:
    CTiffView(std::span<const BYTE> tiff, bool bigEndian) : m_tiff(tiff), m_bigEndian(bigEndian) {}

    bool U16(std::size_t at, std::uint16_t& value) const
    {
        if (at > m_tiff.size() || m_tiff.size() - at < 2)
            return false;
        value = m_bigEndian ? LoadU16BE(m_tiff.data() + at) : LoadU16LE(m_tiff.data() + at);
        return true;
    }
    bool U32(std::size_t at, std::uint32_t& value) const
    {
        if (at > m_tiff.size() || m_tiff.size() - at < 4)
            return false;
        value = m_bigEndian ? LoadU32BE(m_tiff.data() + at) : LoadU32LE(m_tiff.data() + at);
        return true;
    }
    // A SHORT or LONG value held in an entry.
    bool EntryNumber(std::size_t entry, std::uint32_t& value) const
    {
        std::uint16_t format = 0;
        if (!U16(entry + 2, format))
            return false;
        if (format == 3) {
            std::uint16_t shortValue = 0;
            if (!U16(entry + 8, shortValue))
                return false;
            value = shortValue;
            return true;
        }
        return format == 4 && U32(entry + 8, value);
    }
    // Where the link to the next directory stands, after the entries of the directory at `start`.
    bool NextDirectory(std::size_t start, std::uint32_t& next) const
    {
        std::uint16_t count = 0;
        return U16(start, count) && U32(start + 2 + kIfdEntrySize * count, next);
    }

private:
    std::span<const BYTE> m_tiff;
    bool m_bigEndian;
};

} // namespace

std::span<const BYTE> FindExifThumbnail(std::span<const BYTE> tiff)
{
    if (tiff.size() < 8)
        return {};
    bool bigEndian = false;
    if (std::memcmp(tiff.data(), "MM", 2) == 0)
        bigEndian = true;
    else if (std::memcmp(tiff.data(), "II", 2) != 0)
        return {};
    const CTiffView view(tiff, bigEndian);
    std::uint16_t magic = 0;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    if (!view.U16(2, magic) || magic != 42 || !view.U32(4, first) || !view.NextDirectory(first, second) || second == 0
        || second == first)
        return {};
    std::uint16_t count = 0;
    if (!view.U16(second, count))
        return {};
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::size_t entry = second + 2 + kIfdEntrySize * i;
        std::uint16_t tag = 0;
        if (!view.U16(entry, tag))
            return {};
        if (tag == kTagThumbnailOffset && !view.EntryNumber(entry, offset))
            return {};
        if (tag == kTagThumbnailLength && !view.EntryNumber(entry, length))
            return {};
    }
    if (offset == 0 || length < 4 || offset > tiff.size() || length > tiff.size() - offset)
        return {};
    const std::span<const BYTE> thumbnail = tiff.subspan(offset, length);
    if (thumbnail[0] != 0xFF || thumbnail[1] != 0xD8)
        return {};
    return thumbnail;
}

namespace {

// An embedded thumbnail is a JPEG of its own; its head is read without looking into its own Exif block, so
// thumbnails nested in thumbnails cost nothing.
JpegHead ScanHead(std::span<const BYTE> data, bool findThumbnail)
{
    JpegHead head;
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return head;
    std::size_t at = 2;
    while (at + 1 < data.size()) {
        if (data[at] != 0xFF) {
            ++at;
            continue;
        }
        const BYTE marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        at += 2;
        if (marker == kMarkerStartOfScan) {
            head.complete = true;
            break;
        }
        if (marker == kMarkerEndOfImage)
            break;
        if (IsStandalone(marker))
            continue;
        if (at + 2 > data.size())
            break;
        const std::size_t length = LoadU16BE(data.data() + at);
        if (length < 2 || length > data.size() - at)
            break;
        const std::span<const BYTE> segment = data.subspan(at + 2, length - 2);
        if (IsFrameHeader(marker) && head.width == 0 && segment.size() >= 5) {
            head.height = LoadU16BE(segment.data() + 1);
            head.width = LoadU16BE(segment.data() + 3);
        } else if (findThumbnail && marker == kMarkerApp1 && head.exifThumbnail.empty() && segment.size() > 6
            && std::memcmp(segment.data(), "Exif\0\0", 6) == 0) {
            const std::span<const BYTE> thumbnail = FindExifThumbnail(segment.subspan(6));
            if (ScanHead(thumbnail, false).width > 0)
                head.exifThumbnail = thumbnail;
        }
        at += length;
    }
    return head;
}

} // namespace

JpegHead ScanJpegHead(std::span<const BYTE> data)
{
    return ScanHead(data, true);
}
