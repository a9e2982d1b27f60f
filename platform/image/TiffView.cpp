/*
 * Reads the directories of a classic TIFF block straight from its bytes, in either byte order,
 * without libtiff. Every read goes through U16 and U32, which give nothing outside the data, and
 * the lookups pass that emptiness on. Directories and entries are named by their offsets from the
 * start of the block. The view does not copy the bytes, so they must outlive it and any thumbnail
 * taken from it.
 */
#include "TiffView.h"

#include "ByteStream.h"

#include <cstring>

CTiffView::CTiffView(std::span<const BYTE> tiff) : m_tiff(tiff)
{
    if (tiff.size() < kHeaderSize)
        return;
    if (std::memcmp(tiff.data(), "MM", 2) == 0)
        m_bigEndian = true;
    else if (std::memcmp(tiff.data(), "II", 2) != 0)
        return;
    // The byte order must be settled first, since U16 depends on it: 00 2A is 42 only when read as
    // big-endian.
    m_valid = U16(2) == 42;
}

std::optional<std::uint16_t> CTiffView::U16(std::size_t at) const
{
    // Testing the position first keeps the subtraction from wrapping. In 10 bytes, position 8 can
    // be read and 9 cannot.
    if (at > m_tiff.size() || m_tiff.size() - at < 2)
        return std::nullopt;
    return m_bigEndian ? LoadU16BE(m_tiff.data() + at) : LoadU16LE(m_tiff.data() + at);
}

std::optional<std::uint32_t> CTiffView::U32(std::size_t at) const
{
    if (at > m_tiff.size() || m_tiff.size() - at < 4)
        return std::nullopt;
    return m_bigEndian ? LoadU32BE(m_tiff.data() + at) : LoadU32LE(m_tiff.data() + at);
}

std::optional<std::uint16_t> CTiffView::EntryCount(std::size_t directory) const
{
    const std::optional<std::uint16_t> count = U16(directory);
    // Reading the link behind the last entry proves that all the entries fit too. Three entries of
    // 12 bytes at offset 8 put the link at 46, so the data needs 50 bytes.
    if (!count || !U32(directory + 2 + kEntrySize * *count))
        return std::nullopt;
    return count;
}

std::optional<std::size_t> CTiffView::CheckedDirectory(std::optional<std::uint32_t> offset) const
{
    // Offset 0 is the header, never a directory: it ends a chain of links.
    if (!offset || *offset < kHeaderSize || !EntryCount(*offset))
        return std::nullopt;
    return *offset;
}

std::optional<std::size_t> CTiffView::FirstDirectory() const
{
    return m_valid ? CheckedDirectory(U32(4)) : std::nullopt;
}

// Gives the position of the link, not the offset stored there; callers read that with U32.
std::optional<std::size_t> CTiffView::NextLinkOf(std::size_t directory) const
{
    const std::optional<std::uint16_t> count = EntryCount(directory);
    if (!count)
        return std::nullopt;
    return directory + 2 + kEntrySize * *count;
}

std::optional<std::size_t> CTiffView::ThumbnailDirectory() const
{
    const std::optional<std::size_t> first = FirstDirectory();
    const std::optional<std::size_t> link = first ? NextLinkOf(*first) : std::nullopt;
    const std::optional<std::size_t> second = link ? CheckedDirectory(U32(*link)) : std::nullopt;
    // A first directory that links to itself has no second one. The test also covers both being
    // empty.
    if (second == first)
        return std::nullopt;
    return second;
}

std::optional<std::size_t> CTiffView::LinkedDirectory(std::uint16_t tag) const
{
    const std::optional<std::size_t> first = FirstDirectory();
    const std::optional<std::size_t> entry = first ? FindEntry(*first, tag) : std::nullopt;
    return entry ? CheckedDirectory(EntryNumber(*entry)) : std::nullopt;
}

// Entries are searched in turn, so they need not be sorted, and the first match wins.
std::optional<std::size_t> CTiffView::FindEntry(std::size_t directory, std::uint16_t tag) const
{
    const std::optional<std::uint16_t> count = EntryCount(directory);
    for (std::uint16_t i = 0; count && i < *count; ++i) {
        const std::size_t entry = directory + 2 + kEntrySize * i;
        if (U16(entry) == tag)
            return entry;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> CTiffView::EntryNumber(std::size_t entry) const
{
    // An entry holds its tag at 0, type at 2, count at 4 and value at 8. A short fills only the
    // first two bytes of the value: big-endian 00 06 00 00 is 6, but would be 393216 if read as a
    // long.
    const std::optional<std::uint16_t> format = U16(entry + 2);
    if (format == tiff_format::kShort)
        return U16(entry + 8);
    if (format == tiff_format::kLong)
        return U32(entry + 8);
    return std::nullopt;
}

Orientation CTiffView::GetOrientation() const
{
    const std::optional<std::size_t> first = FirstDirectory();
    const std::optional<std::size_t> entry = first ? FindEntry(*first, exif_tag::kOrientation) : std::nullopt;
    const std::optional<std::uint32_t> value = entry ? EntryNumber(*entry) : std::nullopt;
    return value ? Orientation::FromExif(static_cast<int>(*value)) : Orientation::Upright();
}

std::span<const BYTE> CTiffView::Thumbnail() const
{
    const std::optional<std::size_t> directory = ThumbnailDirectory();
    if (!directory)
        return {};
    const std::optional<std::size_t> offsetEntry = FindEntry(*directory, exif_tag::kThumbnailOffset);
    const std::optional<std::size_t> lengthEntry = FindEntry(*directory, exif_tag::kThumbnailLength);
    const std::optional<std::uint32_t> offset = offsetEntry ? EntryNumber(*offsetEntry) : std::nullopt;
    const std::optional<std::uint32_t> length = lengthEntry ? EntryNumber(*lengthEntry) : std::nullopt;
    // The offset is compared before it is subtracted, so the difference cannot wrap. The minimum
    // length also makes the two bytes tested below readable.
    if (!offset || !length || *offset == 0 || *length < 4 || *offset > m_tiff.size()
        || *length > m_tiff.size() - *offset)
        return {};
    const std::span<const BYTE> thumbnail = m_tiff.subspan(*offset, *length);
    // FF D8 opens a JPEG stream; a thumbnail in another form counts as none.
    if (thumbnail[0] != 0xFF || thumbnail[1] != 0xD8)
        return {};
    return thumbnail;
}
