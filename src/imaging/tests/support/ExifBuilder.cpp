/*
 * Directories and their entries are first collected in memory and turned into bytes only by
 * Tiff(), because an offset is known only once everything before it has been counted. Until then
 * links are kept as directory indexes and the thumbnail offset as a flag. The block is laid out as
 * an 8-byte header, the directories in the order they were added, the values too long for their
 * entries, and the thumbnail. The free functions wrap such a block in a marker segment and put it
 * into a JPEG file, or build a bare JPEG skeleton around given segments.
 */
#include "ExifBuilder.h"

namespace mlt::test {

namespace {

// The two must be different vectors, since a vector cannot insert a range of its own elements.
void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

} // namespace

CExifBuilder::CExifBuilder(bool bigEndian) : m_bigEndian(bigEndian), m_directories(1) {}

// Only the low 16 bits are written: 0x0112 becomes 01 12 in big-endian order and 12 01 in
// little-endian order.
Bytes CExifBuilder::Encode16(std::uint32_t value) const
{
    const BYTE low = static_cast<BYTE>(value);
    const BYTE high = static_cast<BYTE>(value >> 8);
    return m_bigEndian ? Bytes{high, low} : Bytes{low, high};
}

Bytes CExifBuilder::Encode32(std::uint32_t value) const
{
    Bytes low = Encode16(value & 0xFFFF);
    Bytes high = Encode16(value >> 16);
    // After the swap "low" holds the half that comes first in the file, so 0x00010002 is written
    // as 00 01 00 02 in big-endian order.
    if (m_bigEndian)
        std::swap(low, high);
    Append(low, high);
    return low;
}

int CExifBuilder::AddDirectory()
{
    m_directories.emplace_back();
    return static_cast<int>(m_directories.size()) - 1;
}

// Nothing checks that the count and format agree with the value, which is what lets tests build
// malformed entries. The value must already be in the builder's byte order, and entries are
// written in the order they were added, not sorted by tag.
void CExifBuilder::AddEntry(
    int directory, std::uint16_t tag, std::uint16_t format, std::uint32_t count, const Bytes& value)
{
    m_directories[directory].entries.push_back(Entry{tag, format, count, value});
}

void CExifBuilder::AddShort(int directory, std::uint16_t tag, std::uint16_t value)
{
    AddEntry(directory, tag, kShort, 1, Encode16(value));
}

void CExifBuilder::AddLong(int directory, std::uint16_t tag, std::uint32_t value)
{
    AddEntry(directory, tag, kLong, 1, Encode32(value));
}

void CExifBuilder::AddRational(
    int directory, std::uint16_t tag, std::int32_t numerator, std::int32_t denominator, bool isSigned)
{
    // The cast keeps the bit pattern of negative numbers, so -1 is written as FF FF FF FF.
    Bytes value = Encode32(static_cast<std::uint32_t>(numerator));
    Append(value, Encode32(static_cast<std::uint32_t>(denominator)));
    AddEntry(directory, tag, isSigned ? kSignedRational : kRational, 1, value);
}

void CExifBuilder::AddAscii(int directory, std::uint16_t tag, const std::string& text)
{
    Bytes value(text.begin(), text.end());
    // The terminator is part of the count: "Maker Optical" has 13 letters and is stored with a
    // count of 14.
    value.push_back(0);
    AddEntry(directory, tag, kAscii, static_cast<std::uint32_t>(value.size()), value);
}

void CExifBuilder::AddUndefined(int directory, std::uint16_t tag, const Bytes& bytes)
{
    AddEntry(directory, tag, kUndefined, static_cast<std::uint32_t>(bytes.size()), bytes);
}

void CExifBuilder::AddDirectoryLink(int directory, std::uint16_t tag, int target)
{
    // The zero only holds the place; Tiff() writes the target's offset instead. The target may be
    // the directory itself, but it has to exist by the time Tiff() runs.
    Entry entry{tag, kLong, 1, Encode32(0)};
    entry.linkedDirectory = target;
    m_directories[directory].entries.push_back(entry);
}

void CExifBuilder::LinkNext(int directory, int next)
{
    m_directories[directory].next = next;
}

void CExifBuilder::LinkNextRaw(int directory, std::uint32_t offset)
{
    m_directories[directory].rawNext = offset;
}

void CExifBuilder::SetThumbnail(int directory, const Bytes& jpeg)
{
    // The builder holds one thumbnail, so a second call replaces the bytes for both directories.
    m_thumbnail = jpeg;
    Entry offset{0x201, kLong, 1, Encode32(0)};
    offset.isThumbnailOffset = true;
    m_directories[directory].entries.push_back(offset);
    AddLong(directory, 0x202, static_cast<std::uint32_t>(jpeg.size()));
}

// A directory takes 2 bytes for its entry count, 12 for each entry and 4 for the next link. With 3
// entries in directory 0 that is 42 bytes, so directory 1 starts at 8 + 42 = 50. The result
// changes when entries are added to an earlier directory.
std::uint32_t CExifBuilder::DirectoryOffset(int directory) const
{
    std::uint32_t offset = 8;
    for (int i = 0; i < directory; ++i)
        offset += 2 + 12 * static_cast<std::uint32_t>(m_directories[i].entries.size()) + 4;
    return offset;
}

Bytes CExifBuilder::Tiff() const
{
    // An index one past the last directory gives the end of them all.
    const std::uint32_t directoriesEnd = DirectoryOffset(static_cast<int>(m_directories.size()));
    // Values longer than 4 bytes go after the directories, each on an even offset.
    Bytes data;
    std::vector<std::vector<std::uint32_t>> valueOffsets;
    for (const Directory& directory : m_directories) {
        valueOffsets.emplace_back();
        for (const Entry& entry : directory.entries) {
            // An offset is noted for short values too, though it is not used, so that the lists
            // can be indexed by directory and entry below.
            valueOffsets.back().push_back(directoriesEnd + static_cast<std::uint32_t>(data.size()));
            if (entry.value.size() > 4) {
                Append(data, entry.value);
                if (data.size() % 2 != 0)
                    data.push_back(0);
            }
        }
    }
    const std::uint32_t thumbnailOffset = directoriesEnd + static_cast<std::uint32_t>(data.size());

    Bytes tiff = m_bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
    Append(tiff, Encode16(42));
    Append(tiff, Encode32(m_firstOffset));
    for (std::size_t d = 0; d < m_directories.size(); ++d) {
        const Directory& directory = m_directories[d];
        Append(tiff, Encode16(static_cast<std::uint32_t>(directory.entries.size())));
        for (std::size_t e = 0; e < directory.entries.size(); ++e) {
            const Entry& entry = directory.entries[e];
            Append(tiff, Encode16(entry.tag));
            Append(tiff, Encode16(entry.format));
            Append(tiff, Encode32(entry.count));
            // A link or thumbnail offset takes precedence over the stored value, which is only a
            // placeholder there.
            Bytes field = entry.value;
            if (entry.linkedDirectory >= 0)
                field = Encode32(DirectoryOffset(entry.linkedDirectory));
            else if (entry.isThumbnailOffset)
                field = Encode32(thumbnailOffset);
            else if (field.size() > 4)
                field = Encode32(valueOffsets[d][e]);
            // Short values sit at the front of the four bytes in both byte orders: a big-endian
            // SHORT of 6 becomes 00 06 00 00.
            field.resize(4, 0);
            Append(tiff, field);
        }
        // A raw offset wins over a linked directory, even an offset that leads nowhere. With
        // neither set, 0 ends the chain.
        const std::uint32_t next
            = directory.rawNext.value_or(directory.next >= 0 ? DirectoryOffset(directory.next) : 0);
        Append(tiff, Encode32(next));
    }
    Append(tiff, data);
    Append(tiff, m_thumbnail);
    return tiff;
}

Bytes CExifBuilder::ExifPayload() const
{
    // Offsets inside the block count from its own start, so these six bytes do not shift them.
    Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
    Append(payload, Tiff());
    return payload;
}

Bytes Segment(BYTE marker, const Bytes& payload)
{
    // The length includes its own two bytes: a payload of 300 gives 302, written as 01 2E. It has
    // 16 bits, so a payload over 65533 bytes would be given a wrong length.
    const std::size_t length = payload.size() + 2;
    Bytes segment = {0xFF, marker, static_cast<BYTE>(length >> 8), static_cast<BYTE>(length)};
    Append(segment, payload);
    return segment;
}

Bytes WithSegmentFirst(const Bytes& jpeg, const Bytes& segment)
{
    Bytes file = {0xFF, 0xD8};
    Append(file, segment);
    // The picture's own start marker is skipped, as it has just been written above. The picture
    // therefore needs at least two bytes.
    file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
    return file;
}

Bytes JpegFile(const std::vector<Bytes>& segments, int width, int height, int components, BYTE frameMarker)
{
    Bytes file = {0xFF, 0xD8};
    for (const Bytes& segment : segments)
        Append(file, segment);
    // The frame header gives the sample precision of 8 bits first, then the height before the
    // width.
    Bytes frame = {8, static_cast<BYTE>(height >> 8), static_cast<BYTE>(height), static_cast<BYTE>(width >> 8),
        static_cast<BYTE>(width), static_cast<BYTE>(components)};
    for (int c = 0; c < components; ++c)
        Append(frame, {static_cast<BYTE>(c + 1), 0x11, 0});
    Append(file, Segment(frameMarker, frame));
    // The scan names the same component numbers as the frame, counted from 1, and covers all
    // coefficients from 0 to 63.
    Bytes scan = {static_cast<BYTE>(components)};
    for (int c = 0; c < components; ++c)
        Append(scan, {static_cast<BYTE>(c + 1), 0});
    Append(scan, {0, 63, 0});
    Append(file, Segment(0xDA, scan));
    Append(file, {0x12, 0x34, 0x56, 0xFF, 0xD9});
    return file;
}

} // namespace mlt::test
