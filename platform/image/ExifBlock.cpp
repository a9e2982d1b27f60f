/*
 * Edits a TIFF-structured Exif block that is held as one byte vector. CTiffView does the reading
 * and yields byte positions; the Put methods then write at those positions in the block's own byte
 * order. Editing counts on a first directory that Parse has found or WithOrientationOnly has laid
 * down, and dereferences it without asking again. A view looks straight into the vector, so
 * positions are looked up before the vector changes size and a new view is made afterwards.
 */
#include "ExifBlock.h"

#include "TiffView.h"

#include <algorithm>
#include <array>

std::optional<CExifBlock> CExifBlock::Parse(std::span<const BYTE> tiff)
{
    const CTiffView view(tiff);
    if (!view.FirstDirectory())
        return std::nullopt;
    // The byte order is stored beside the copy because later writes must match the order the
    // header announces.
    return CExifBlock(std::vector<BYTE>(tiff.begin(), tiff.end()), view.IsBigEndian());
}

CExifBlock CExifBlock::WithOrientationOnly(Orientation orientation)
{
    // The header, then one directory of one entry right after it, and no next directory.
    CExifBlock block({'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0}, false);
    // Ten bytes of header and count, twelve of entry and four of next link make 26. The added
    // zeros already serve as the link and as the unused half of the value.
    block.m_tiff.resize(block.m_tiff.size() + CTiffView::kEntrySize + 4, 0);
    block.Put16(10, exif_tag::kOrientation);
    block.Put16(12, tiff_format::kShort);
    block.Put32(14, 1);
    block.Put16(18, static_cast<std::uint16_t>(orientation.ToExif()));
    return block;
}

Orientation CExifBlock::GetOrientation() const
{
    return CTiffView(m_tiff).GetOrientation();
}

// The comparison is byte for byte, so byte order and layout count as well as content: a big-endian
// block gives false.
bool CExifBlock::HoldsOnlyOrientation() const
{
    return m_tiff == WithOrientationOnly(GetOrientation()).m_tiff;
}

std::span<const BYTE> CExifBlock::Thumbnail() const
{
    return CTiffView(m_tiff).Thumbnail();
}

// Overwrites two existing bytes and never grows the block, so at + 1 must lie inside it. 0x0112
// becomes 01 12 in a big-endian block and 12 01 in a little-endian one.
void CExifBlock::Put16(std::size_t at, std::uint16_t value)
{
    const BYTE high = static_cast<BYTE>(value >> 8);
    const BYTE low = static_cast<BYTE>(value);
    m_tiff[at] = m_bigEndian ? high : low;
    m_tiff[at + 1] = m_bigEndian ? low : high;
}

void CExifBlock::Put32(std::size_t at, std::uint32_t value)
{
    const auto high = static_cast<std::uint16_t>(value >> 16);
    const auto low = static_cast<std::uint16_t>(value);
    Put16(at, m_bigEndian ? high : low);
    Put16(at + 2, m_bigEndian ? low : high);
}

void CExifBlock::PutEntryNumber(std::size_t entry, std::uint32_t value)
{
    // An entry holds its tag at 0, format at 2, count at 4 and value at 8. A SHORT fills just the
    // first two value bytes, so the other two are cleared. 70000 does not fit, and the entry
    // becomes a LONG of count 1 in the same twelve bytes.
    if (CTiffView(m_tiff).U16(entry + 2) == tiff_format::kShort && value <= 0xFFFF) {
        Put16(entry + 8, static_cast<std::uint16_t>(value));
        Put16(entry + 10, 0);
        return;
    }
    Put16(entry + 2, tiff_format::kLong);
    Put32(entry + 4, 1);
    Put32(entry + 8, value);
}

void CExifBlock::SetOrientation(Orientation orientation)
{
    const CTiffView view(m_tiff);
    const std::size_t first = *view.FirstDirectory();
    const auto value = static_cast<std::uint16_t>(orientation.ToExif());
    if (const std::optional<std::size_t> entry = view.FindEntry(first, exif_tag::kOrientation)) {
        PutEntryNumber(*entry, value);
        return;
    }
    // Nothing is to be asked of other readers: a block without the tag already says upright.
    if (!orientation.IsUpright())
        AddToFirstDirectory(exif_tag::kOrientation, value);
}

void CExifBlock::AddToFirstDirectory(std::uint16_t tag, std::uint16_t value)
{
    const CTiffView view(m_tiff);
    const std::size_t first = *view.FirstDirectory();
    const std::uint16_t count = *view.EntryCount(first);
    const std::uint32_t next = *view.U32(*view.NextLinkOf(first));
    // The entries are copied out first because the resizes below may move the vector's memory and
    // leave the view dangling.
    std::vector<std::array<BYTE, CTiffView::kEntrySize>> entries(count);
    for (std::uint16_t i = 0; i < count; ++i)
        std::copy_n(m_tiff.begin() + static_cast<std::ptrdiff_t>(first + 2 + CTiffView::kEntrySize * i),
            CTiffView::kEntrySize, entries[i].begin());
    // Readers expect the entries in the order of their tags.
    const auto place = std::find_if(
        entries.begin(), entries.end(), [&](const auto& entry) { return CTiffView(entry).U16(0) > tag; });
    // With tags 271 and 282 present, tag 274 gets index 1: the loop below copies entry 0, writes
    // the new one, then copies entry 1 into slot 2.
    const std::size_t index = static_cast<std::size_t>(place - entries.begin());

    // Directories start on a word boundary.
    m_tiff.resize(m_tiff.size() + m_tiff.size() % 2, 0);
    const std::size_t directory = m_tiff.size();
    m_tiff.resize(directory + 2 + CTiffView::kEntrySize * (count + 1u) + 4, 0);
    Put16(directory, static_cast<std::uint16_t>(count + 1));
    for (std::size_t i = 0, at = directory + 2; i <= count; ++i, at += CTiffView::kEntrySize) {
        if (i == index) {
            Put16(at, tag);
            Put16(at + 2, tiff_format::kShort);
            Put32(at + 4, 1);
            Put16(at + 8, value);
            continue;
        }
        const auto& entry = entries[i < index ? i : i - 1];
        std::copy(entry.begin(), entry.end(), m_tiff.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // The old next link is carried over, otherwise the thumbnail's directory would be lost.
    Put32(directory + 2 + CTiffView::kEntrySize * (count + 1u), next);
    // The header is pointed at the new directory last; the old one stays behind as bytes that the
    // header no longer leads to.
    Put32(4, static_cast<std::uint32_t>(directory));
}

void CExifBlock::SetPixelSize(int width, int height)
{
    const CTiffView view(m_tiff);
    // A missing directory is treated like a missing tag, and nothing is added. The view stays
    // usable between calls because PutEntryNumber never resizes the block.
    const auto put = [&](std::optional<std::size_t> directory, std::uint16_t tag, int value) {
        if (const std::optional<std::size_t> entry = directory ? view.FindEntry(*directory, tag) : std::nullopt;
            entry && view.EntryNumber(*entry))
            PutEntryNumber(*entry, static_cast<std::uint32_t>(value));
    };
    const std::optional<std::size_t> exif = view.LinkedDirectory(exif_tag::kExifDirectory);
    put(exif, exif_tag::kPixelXDimension, width);
    put(exif, exif_tag::kPixelYDimension, height);
    const std::optional<std::size_t> first = view.FirstDirectory();
    put(first, exif_tag::kImageWidth, width);
    put(first, exif_tag::kImageLength, height);
}

void CExifBlock::CutTrailingThumbnail()
{
    const CTiffView view(m_tiff);
    const std::span<const BYTE> thumbnail = view.Thumbnail();
    if (thumbnail.empty())
        return;
    const std::size_t offset = static_cast<std::size_t>(thumbnail.data() - m_tiff.data());
    // The directories that later changes write into must stay; a block that lays them over the thumbnail's
    // bytes keeps those bytes.
    std::size_t directoriesEnd = 0;
    for (const std::optional<std::size_t> directory :
        {view.FirstDirectory(), view.ThumbnailDirectory(), view.LinkedDirectory(exif_tag::kExifDirectory)}) {
        if (directory)
            directoriesEnd = std::max(directoriesEnd, *view.NextLinkOf(*directory) + 4);
    }
    // With directories ending at 200, a 5000-byte thumbnail at 200 in a block of 5200 is cut; one
    // starting at 190 stays. After a cut the thumbnail's entries point past the end, so the caller
    // must rewrite or unlink them.
    if (offset + thumbnail.size() == m_tiff.size() && offset >= directoriesEnd)
        m_tiff.resize(offset);
}

// The new bytes must not lie inside this block, since the block is cut and grown while they are
// read. An old thumbnail that could not be cut stays as unused bytes.
bool CExifBlock::ReplaceThumbnail(std::span<const BYTE> jpeg)
{
    if (Thumbnail().empty())
        return false;
    CutTrailingThumbnail();
    const CTiffView view(m_tiff);
    const std::size_t directory = *view.ThumbnailDirectory();
    const std::size_t offsetEntry = *view.FindEntry(directory, exif_tag::kThumbnailOffset);
    const std::size_t lengthEntry = *view.FindEntry(directory, exif_tag::kThumbnailLength);
    const std::size_t offset = m_tiff.size();
    m_tiff.insert(m_tiff.end(), jpeg.begin(), jpeg.end());
    PutEntryNumber(offsetEntry, static_cast<std::uint32_t>(offset));
    PutEntryNumber(lengthEntry, static_cast<std::uint32_t>(jpeg.size()));
    return true;
}

void CExifBlock::DropThumbnail()
{
    CutTrailingThumbnail();
    const CTiffView view(m_tiff);
    // A zero link ends the chain after the first directory, so the thumbnail's directory is no
    // longer reached.
    Put32(*view.NextLinkOf(*view.FirstDirectory()), 0);
}
