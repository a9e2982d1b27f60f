// DIB sections: bitmaps whose pixel rows the program holds a pointer to, drawn from those rows.

#include "DC.h"
#include "PictureLimits.h"

#include "impl/DcAccess.h"
#include "impl/GdiData.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

using mlt::gui::impl::DibSection;

namespace {

// The check also keeps biBitCount at or below 32, which the stride sum in CreateDIBSection relies
// on.
bool IsSectionDepth(WORD bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// The colour table's entries: biClrUsed, or all that the bit count can index; none above 8 bits.
DWORD ColourCount(const BITMAPINFOHEADER& header)
{
    // Above 8 bits biClrUsed is ignored, so such a section has an empty table and GetDIBColorTable
    // returns 0 for it.
    if (header.biBitCount > 8)
        return 0;
    // At 4 bits this is 16: a biClrUsed of 0 gives 16 entries, 10 gives 10 and 40 is cut to 16.
    const DWORD all = 1U << header.biBitCount;
    return header.biClrUsed ? std::min(header.biClrUsed, all) : all;
}

} // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, void* mapping, DWORD)
{
    // Cleared before the checks, so a caller that gets a null bitmap also finds a null pointer
    // here.
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || mapping)
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const std::uint64_t width = header.biWidth > 0 ? static_cast<std::uint64_t>(header.biWidth) : 0;
    // Widened to 64 bits before the sign is dropped, because the most negative 32-bit height has
    // no positive counterpart in 32 bits.
    const std::uint64_t height = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(header.biHeight)));
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB || !IsSectionDepth(header.biBitCount)
        || !IsPictureSizeAllowed(width, height))
        return nullptr;
    auto section = std::make_unique<DibSection>();
    section->header = header;
    section->header.biSize = sizeof(BITMAPINFOHEADER);
    section->header.biClrUsed = ColourCount(header);
    // The table starts biSize bytes in, not sizeof(BITMAPINFOHEADER), so the extra fields of a
    // longer header are skipped.
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + header.biSize);
    section->colours.assign(table, table + section->header.biClrUsed);
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
    // 12 bytes.
    const std::uint64_t stride = (width * header.biBitCount + 31) / 32 * 4;
    try {
        section->bits.resize(stride * height);
    } catch (const std::exception&) {
        return nullptr;
    }
    section->header.biSizeImage = static_cast<DWORD>(section->bits.size());
    // Taken before the section moves into the GDI object; moving the unique_ptr leaves the pixel
    // storage where it is, so the pointer stays good.
    BYTE* pixels = section->bits.data();
    auto data = std::make_shared<mlt::gui::impl::GdiData>(mlt::gui::impl::GdiData::Kind::Bitmap);
    data->section = std::move(section);
    if (bits)
        *bits = pixels;
    return reinterpret_cast<HBITMAP>(mlt::gui::impl::RegisterGdiObject(data));
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours)
{
    CDC* source = CDC::FromHandle(dc);
    if (!source || !colours)
        return 0;
    const std::shared_ptr<mlt::gui::impl::GdiData>& bitmap = mlt::gui::impl::DcAccess::State(*source).bitmap;
    const DibSection* section = bitmap ? bitmap->section.get() : nullptr;
    if (!section || start >= section->colours.size())
        return 0;
    // The check above keeps start below the table's size, so the subtraction cannot wrap: 256
    // entries, start 250 and count 10 copy 6.
    const UINT copied = std::min<UINT>(count, static_cast<UINT>(section->colours.size()) - start);
    std::copy_n(section->colours.begin() + start, copied, colours);
    return copied;
}
